#pragma once
// Bit fields on raw target bytes.
//
// The container (the larger of the given size and BitFieldByteSize) is always
// taken in little-endian order; a big-endian target only moves the field:
// shift = position (little-endian) or container bits - position - width
// (big-endian). Container bytes beyond the caller's span read as 0 and are
// never written.

#include <cstddef>
#include <cstdint>
#include <span>

namespace surpio::shared {

// 1 when position + width < 8, else 2 when < 16, 4 when < 32, else 8. A field
// ending exactly at bit 8, 16 or 32 takes the next larger size.
[[nodiscard]] std::size_t BitFieldByteSize(std::uint32_t bitPos, std::uint32_t bitWidth) noexcept;

// The field's bits (low 32 bits of the masked value) as a signed 32-bit value.
// A field that does not lie inside the container reads as 0.
[[nodiscard]] std::int32_t GetBitField(std::span<const std::uint8_t> buffer, std::size_t size,
                                       std::uint32_t bitPos, std::uint32_t bitWidth,
                                       bool bigEndian) noexcept;

// Stores value (sign-extended, masked) into the field; every other bit stays.
void SetBitField(std::int32_t value, std::size_t size, std::uint32_t bitPos, std::uint32_t bitWidth,
                 bool bigEndian, std::span<std::uint8_t> buffer) noexcept;

// SetBitField of the target with GetBitField of the source.
void CopyBitField(std::span<const std::uint8_t> source, std::size_t size, std::uint32_t bitPos,
                  std::uint32_t bitWidth, bool bigEndian, std::span<std::uint8_t> target) noexcept;

}  // namespace surpio::shared
