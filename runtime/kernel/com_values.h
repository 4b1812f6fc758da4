#pragma once
// The lists in which a data item receives the samples of its value from a
// read collection: one byte array per sample and one time stamp per sample.
// Both belong to the data item; nothing here is shared between threads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/base/date_time.h"

namespace surpio::runtime {

class TValues {
 public:
  // Brings the list to count arrays: new arrays of elementSize zero bytes are
  // appended, surplus arrays removed from the end; kept arrays keep their
  // bytes and length. A negative count empties the list.
  void Resize(int count, std::size_t elementSize);

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Entry at index; throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] std::vector<std::uint8_t>& operator[](int index);
  [[nodiscard]] const std::vector<std::uint8_t>& operator[](int index) const;
  void Clear() noexcept { FItems.clear(); }
  // Exchanges the arrays with a data item's own sample list (no copy).
  void Swap(std::vector<std::vector<std::uint8_t>>& items) noexcept { FItems.swap(items); }

 private:
  std::vector<std::vector<std::uint8_t>> FItems;
};

class TTimeStamps {
 public:
  // Appends 0.0 while shorter than count, removes the last value while longer.
  void Resize(int count);

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Value at index; throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] shared::TDateTime& operator[](int index);
  [[nodiscard]] shared::TDateTime operator[](int index) const;
  void Clear() noexcept { FItems.clear(); }
  // Exchanges the values with a data item's own time list (no copy).
  void Swap(std::vector<shared::TDateTime>& items) noexcept { FItems.swap(items); }

 private:
  std::vector<shared::TDateTime> FItems;
};

}  // namespace surpio::runtime
