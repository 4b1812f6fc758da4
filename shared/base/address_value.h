#pragma once
// The address value of a data item: a target address with an optional bit
// field, packed into one 64-bit word, and its text form.
//
//   bits  0..31  target address
//   bits 32..39  bit position of a bit field (0..63)
//   bits 40..47  bit width of a bit field; 0 for a plain byte address
//   bits 48..63  zero

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::shared {

using TAddressValue = std::uint64_t;

// Packs the three parts; the top 16 bits are zero.
[[nodiscard]] constexpr TAddressValue MakeAddress(std::uint32_t address, std::uint8_t bitPos,
                                                  std::uint8_t bitWidth) noexcept {
  return static_cast<TAddressValue>(address) | (static_cast<TAddressValue>(bitPos) << 32) |
         (static_cast<TAddressValue>(bitWidth) << 40);
}

[[nodiscard]] constexpr std::uint32_t AddressOf(TAddressValue value) noexcept {
  return static_cast<std::uint32_t>(value);
}
[[nodiscard]] constexpr std::uint8_t BitPosOf(TAddressValue value) noexcept {
  return static_cast<std::uint8_t>(value >> 32);
}
[[nodiscard]] constexpr std::uint8_t BitWidthOf(TAddressValue value) noexcept {
  return static_cast<std::uint8_t>(value >> 40);
}

// True when address, bit position and bit width agree; the top 16 bits are ignored.
[[nodiscard]] constexpr bool SameAddress(TAddressValue a, TAddressValue b) noexcept {
  constexpr TAddressValue kUsedBits = 0x0000FFFFFFFFFFFFull;
  return (a & kUsedBits) == (b & kUsedBits);
}

// "0x" + eight upper-case hex digits; with the bit part, ".pos" when the width
// is 0 or 1 and ".pos:width" otherwise.
[[nodiscard]] std::string AddressToText(TAddressValue value, bool withBitPart);

// Reads "addr", "addr.pos" or "addr.pos:width"; every part is an integer text
// (decimal, or hex after "0x", "$" or "x", ...). A part that does not convert
// counts as 0; never throws. With a "." the position is clamped to 0..63 and the
// width to 1..64-position; without one both are 0.
[[nodiscard]] TAddressValue TextToAddress(std::string_view text) noexcept;

}  // namespace surpio::shared
