#pragma once
// A read position in a byte span that can never leave it: the reader of every
// binary format (ELF and DWARF sections, the packed debug-information payload).
// A read that does not fit returns 0 (or an empty view), leaves the position
// where it was and makes the failure sticky, so a run of reads is checked once
// with Ok().

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace surpio::shared {

class TByteCursor {
 public:
  // data must outlive the cursor. bigEndian selects the order of multi-byte
  // fields; LEB128 values have no byte order.
  explicit TByteCursor(std::span<const std::uint8_t> data, bool bigEndian = false,
                       std::size_t position = 0) noexcept;

  [[nodiscard]] bool Ok() const noexcept { return !FFailed; }
  // The position of the first read that failed (the current one while Ok()).
  [[nodiscard]] std::size_t FailedAt() const noexcept { return FFailed ? FFailedAt : FPosition; }
  [[nodiscard]] std::size_t Position() const noexcept { return FPosition; }
  [[nodiscard]] std::size_t Size() const noexcept { return FData.size(); }
  [[nodiscard]] std::size_t Remaining() const noexcept { return FData.size() - FPosition; }
  [[nodiscard]] bool AtEnd() const noexcept { return FPosition >= FData.size(); }
  [[nodiscard]] bool BigEndian() const noexcept { return FBigEndian; }
  [[nodiscard]] std::span<const std::uint8_t> Data() const noexcept { return FData; }

  // Moves to position; a position beyond the end fails.
  void Seek(std::size_t position) noexcept;
  void Skip(std::size_t count) noexcept;

  [[nodiscard]] std::uint8_t U8() noexcept;
  [[nodiscard]] std::uint16_t U16() noexcept;
  [[nodiscard]] std::uint32_t U32() noexcept;
  [[nodiscard]] std::uint64_t U64() noexcept;
  // An unsigned value of size bytes: 1, 2, 3, 4 or 8. Any other size skips
  // that many bytes and gives 0.
  [[nodiscard]] std::uint64_t UInt(std::size_t size) noexcept;
  // Bits beyond 64 are dropped; the value ends at the first byte below 0x80.
  [[nodiscard]] std::uint64_t ULeb128() noexcept;
  [[nodiscard]] std::int64_t SLeb128() noexcept;
  // The text up to a 0 byte (which is consumed); fails without one.
  [[nodiscard]] std::string_view CString() noexcept;
  // The next count bytes.
  [[nodiscard]] std::span<const std::uint8_t> Take(std::size_t count) noexcept;

 private:
  void Fail() noexcept;
  // A LEB128 value; signExtend copies the last byte's sign bit upwards.
  [[nodiscard]] std::uint64_t Leb128(bool signExtend) noexcept;

  std::span<const std::uint8_t> FData;
  std::size_t FPosition;
  std::size_t FFailedAt = 0;
  bool FBigEndian;
  bool FFailed = false;
};

}  // namespace surpio::shared
