#pragma once
// A firmware variable in the simulated device's memory: where it lies and how
// its number is stored (little-endian, as on the model's target), so
// behaviours can read and change it by value.

#include <cstdint>

namespace surpio::devsim {

class TSimMemory;

struct TSimVariable {
  std::uint32_t Address = 0;
  std::uint32_t ElementSize = 0;  // bytes of one element; a bit field's storage unit
  std::uint32_t Count = 1;        // elements
  std::uint8_t BitPosition = 0;
  std::uint8_t BitWidth = 0;  // 0 for a whole number, else the field's width
  bool Signed = false;

  // Bytes from Address that the variable covers.
  [[nodiscard]] std::uint32_t ByteSize() const noexcept { return ElementSize * Count; }
  // True when [address, address + length) shares a byte with the variable.
  [[nodiscard]] bool Overlaps(std::uint32_t address, std::uint64_t length) const noexcept;

  // Element index as a number (sign-extended when Signed); 0 for memory that
  // is not mapped or an index beyond Count.
  [[nodiscard]] std::int64_t Get(const TSimMemory& memory, std::uint32_t index = 0) const;
  // Stores the low bits of value into element index (a bit field keeps its
  // neighbours); does nothing where Get reads 0 for want of memory.
  void Set(TSimMemory& memory, std::int64_t value, std::uint32_t index = 0) const;
};

}  // namespace surpio::devsim
