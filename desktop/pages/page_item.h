#pragma once
// TPageItem: how a device page reaches one of its data items. Exactly what a
// page may do with an item: read and set its raw values, set its text, queue
// a single immediate write, have it report its value again, mark it for
// reading and switch its usage. The window serves it over TQVDataItem
// (TQVPageItem); the page tests serve it from memory. GUI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace surpio::desk {

class TPageItem {
 public:
  virtual ~TPageItem() = default;

  // The runtime handle that item updates carry.
  [[nodiscard]] virtual const void* Handle() const noexcept = 0;

  // Raw values, before the multiplier (an item in hundredths takes hundredths).
  [[nodiscard]] virtual std::int64_t GetValueAsInt() = 0;
  virtual void SetValueAsInt(std::int64_t value) = 0;
  // The shown value (multiplier and digits applied).
  [[nodiscard]] virtual std::string GetValueAsText() = 0;
  // Element index of an array item.
  [[nodiscard]] virtual std::int64_t GetValuesAsInt(std::int32_t index) = 0;
  virtual void SetValuesAsInt(std::int32_t index, std::int64_t value) = 0;
  // Every element at once (text items).
  [[nodiscard]] virtual std::string GetAllValuesAsText() = 0;
  virtual void SetAllValuesAsText(const std::string& text) = 0;
  // An immediate single write of a value item.
  virtual void SetValueToWriteAsInt(std::int64_t value) = 0;
  // The item reports its value again (an update follows).
  virtual void ForceUpdate() = 0;
  // Marked for the next read.
  virtual void TriggerRead() = 0;
  // 1 = parameter, 0 = value.
  virtual void SetUsage(std::int32_t usage) = 0;
};

// Text items: blanks trimmed, characters outside US-ASCII as "?".
[[nodiscard]] std::string GetItemText(TPageItem& item);
void SetItemText(TPageItem& item, std::string_view text);

// The position of the item with that runtime handle; -1 when none has it.
[[nodiscard]] int IndexOfHandle(std::span<TPageItem* const> items, const void* handle);

}  // namespace surpio::desk
