#include "shared/base/byte_order.h"

#include <algorithm>

namespace surpio::shared {

namespace {

// Bytes the ordinal occupies: 2, 4 or 8, anything else 1.
std::size_t OrdinalBytes(std::size_t size) noexcept {
  return size == 2 || size == 4 || size == 8 ? size : 1;
}

}  // namespace

std::uint16_t ByteOrder16(std::uint16_t value, bool bigEndian) noexcept {
  return bigEndian ? __builtin_bswap16(value) : value;
}

std::uint32_t ByteOrder24(std::uint32_t value, bool bigEndian) noexcept {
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

std::uint64_t ReadOrdinal(std::span<const std::uint8_t> buffer, std::size_t size,
                          bool bigEndian) noexcept {
  const std::size_t n = OrdinalBytes(size);
  const std::size_t available = std::min(n, buffer.size());
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < available; ++i) {
    const std::size_t shiftByte = bigEndian ? n - 1 - i : i;
    value |= static_cast<std::uint64_t>(buffer[i]) << (8 * shiftByte);
  }
  return value;
}

void WriteOrdinal(std::uint64_t value, std::size_t size, bool bigEndian,
                  std::span<std::uint8_t> buffer) noexcept {
  const std::size_t n = OrdinalBytes(size);
  const std::size_t available = std::min(n, buffer.size());
  for (std::size_t i = 0; i < available; ++i) {
    const std::size_t shiftByte = bigEndian ? n - 1 - i : i;
    buffer[i] = static_cast<std::uint8_t>(value >> (8 * shiftByte));
  }
}

}  // namespace surpio::shared
