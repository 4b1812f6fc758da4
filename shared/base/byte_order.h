#pragma once
// Byte order of raw values: the one place that turns bytes into numbers and
// back. The host is little-endian; a flag tells whether the target (or the
// format) is big-endian.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace surpio::shared {

[[nodiscard]] std::uint16_t ByteOrder16(std::uint16_t value, bool bigEndian) noexcept;
// Only the low three bytes count; with the flag the first and third swap. The
// top byte of the result is always 0.
[[nodiscard]] std::uint32_t ByteOrder24(std::uint32_t value, bool bigEndian) noexcept;
[[nodiscard]] std::uint32_t ByteOrder32(std::uint32_t value, bool bigEndian) noexcept;
[[nodiscard]] std::uint64_t ByteOrder64(std::uint64_t value, bool bigEndian) noexcept;

// An unsigned number of count bytes (at most 8) at the start of bytes: byte i
// is worth 256^i, or 256^(count-1-i) for bigEndian. Bytes the span does not
// have read as 0: nothing outside the span is touched.
[[nodiscard]] constexpr std::uint64_t LoadUnsigned(std::span<const std::uint8_t> bytes,
                                                   std::size_t count, bool bigEndian) noexcept {
  const std::size_t n = std::min<std::size_t>(count, 8);
  const std::size_t available = std::min(n, bytes.size());
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < available; ++i)
    value |= static_cast<std::uint64_t>(bytes[i]) << (8 * (bigEndian ? n - 1 - i : i));
  return value;
}

// The reverse of LoadUnsigned: bytes that do not fit into the span are not written.
constexpr void StoreUnsigned(std::uint64_t value, std::size_t count, bool bigEndian,
                             std::span<std::uint8_t> bytes) noexcept {
  const std::size_t n = std::min<std::size_t>(count, 8);
  const std::size_t available = std::min(n, bytes.size());
  for (std::size_t i = 0; i < available; ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * (bigEndian ? n - 1 - i : i)));
}

// Little-endian forms, the order of every file and wire format here.
[[nodiscard]] constexpr std::uint64_t LoadLe(std::span<const std::uint8_t> bytes,
                                             std::size_t count) noexcept {
  return LoadUnsigned(bytes, count, false);
}
constexpr void StoreLe(std::uint64_t value, std::size_t count,
                       std::span<std::uint8_t> bytes) noexcept {
  StoreUnsigned(value, count, false, bytes);
}
// The low count bytes of value (at most 8), least significant first, added to out.
void AppendLe(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t count);

// Reads an ordinal of 2, 4 or 8 bytes (any other size reads 1 byte) from the
// start of buffer, reversing the bytes for a big-endian target. Bytes the buffer
// does not have read as 0: nothing outside the span is touched.
[[nodiscard]] std::uint64_t ReadOrdinal(std::span<const std::uint8_t> buffer, std::size_t size,
                                        bool bigEndian) noexcept;

// The reverse of ReadOrdinal with the same size rule; bytes that do not fit into
// the span are not written.
void WriteOrdinal(std::uint64_t value, std::size_t size, bool bigEndian,
                  std::span<std::uint8_t> buffer) noexcept;

}  // namespace surpio::shared
