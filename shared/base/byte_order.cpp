/*
 * Converts values between host order and target byte order, and routes ordinal reads and writes to
 * the shared load and store helpers. A little-endian request returns the value unchanged; a
 * big-endian one is byte-swapped with the compiler builtins.
 */
#include "shared/base/byte_order.h"

namespace surpio::shared {

namespace {

// Bytes the ordinal occupies: 2, 4 or 8, anything else 1.
std::size_t OrdinalBytes(std::size_t size) noexcept {
  // An unknown size such as 3 reads or writes a single byte.
  return size == 2 || size == 4 || size == 8 ? size : 1;
}

}  // namespace

std::uint16_t ByteOrder16(std::uint16_t value, bool bigEndian) noexcept {
  return bigEndian ? __builtin_bswap16(value) : value;
}

std::uint32_t ByteOrder24(std::uint32_t value, bool bigEndian) noexcept {
  // Only the low three bytes count; big-endian swaps the outer two, so 0x123456 becomes 0x563412.
  value &= 0x00FFFFFFu;
  if (!bigEndian) return value;
  return ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
}

std::uint32_t ByteOrder32(std::uint32_t value, bool bigEndian) noexcept {
  return bigEndian ? __builtin_bswap32(value) : value;
}

std::uint64_t ByteOrder64(std::uint64_t value, bool bigEndian) noexcept {
  return bigEndian ? __builtin_bswap64(value) : value;
}

void AppendLe(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t count) {
  // At most 8 bytes are appended, as many as a 64-bit value has; StoreLe writes them into the new
  // tail.
  const std::size_t n = std::min<std::size_t>(count, 8);
  out.resize(out.size() + n);
  StoreLe(value, n, std::span(out).last(n));
}

std::uint64_t ReadOrdinal(std::span<const std::uint8_t> buffer, std::size_t size,
                          bool bigEndian) noexcept {
  return LoadUnsigned(buffer, OrdinalBytes(size), bigEndian);
}

void WriteOrdinal(std::uint64_t value, std::size_t size, bool bigEndian,
                  std::span<std::uint8_t> buffer) noexcept {
  StoreUnsigned(value, OrdinalBytes(size), bigEndian, buffer);
}

}  // namespace surpio::shared
