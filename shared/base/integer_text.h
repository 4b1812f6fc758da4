#pragma once
// The one integer text rule that settings, addresses and item texts share.

#include <cstdint>
#include <optional>
#include <string_view>

namespace surpio::shared {

// An integer text taken apart: its sign, base and magnitude. The magnitude
// saturates at 2^64 - 1, so a caller's range check sees any overflow.
struct TIntegerText {
  bool Negative = false;
  unsigned Base = 10;
  std::uint64_t Magnitude = 0;
};

// The integer rule: optional leading blanks and TABs, an optional sign, then
// decimal digits, or hex digits after "$", "0x", "0X", "x" or "X", or binary
// digits after "%", or octal digits after "&". Nothing may follow the number.
// nullopt when the text is no integer.
[[nodiscard]] std::optional<TIntegerText> ReadIntegerText(std::string_view text) noexcept;

// The value of one digit in bases up to 16, or -1.
[[nodiscard]] constexpr int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A 32-bit signed integer by the integer rule. A decimal text keeps to the
// signed range; a non-decimal text may use all 32 bits and then reads as the
// signed value of that bit pattern. nullopt when the text does not convert.
[[nodiscard]] std::optional<std::int32_t> TextToInt32(std::string_view text) noexcept;

}  // namespace surpio::shared
