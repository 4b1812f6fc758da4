#pragma once
// The unpacked-size header that opens the streams of pack methods 2 and 3:
// two bytes below 0x8000, else four bytes (low 15 bits with the top bit set,
// then the bits from 15 up), all little-endian.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace surpio::shared {

// Largest size the four-byte form holds when written by this module.
inline constexpr std::uint32_t kMaxSizeHeaderValue = (std::uint32_t{1} << 30) - 1;

struct TSizeHeader {
  std::uint32_t Size = 0;  // the unpacked size n
  std::size_t Length = 0;  // header bytes, 2 or 4
};

// Appends the header for size; InvalidArgument above kMaxSizeHeaderValue.
void WriteSizeHeader(std::vector<std::uint8_t>& out, std::uint32_t size);

// Reads the header at the start of packed; FormatError when it is cut short.
// A reader accepts any second word, so Size may reach 2^31 - 1.
[[nodiscard]] TSizeHeader ReadSizeHeader(std::span<const std::uint8_t> packed);

// The unpacked size n that a method-2 or method-3 stream announces.
[[nodiscard]] std::uint32_t PackedSize(std::span<const std::uint8_t> packed);

}  // namespace surpio::shared
