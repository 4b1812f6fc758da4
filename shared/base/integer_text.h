#pragma once
// The one integer text rule that settings, addresses and item texts share.

#include <cstdint>
#include <optional>
#include <string_view>

namespace surpio::shared {

// A 32-bit signed integer from text: optional leading blanks and TABs, an
// optional sign, then decimal digits, or hex digits after "$", "0x", "0X", "x"
// or "X", or binary digits after "%", or octal digits after "&". A non-decimal
// text may use all 32 bits and then reads as the signed value of that bit
// pattern. Nothing may follow the number. nullopt when the text does not convert.
[[nodiscard]] std::optional<std::int32_t> TextToInt32(std::string_view text) noexcept;

}  // namespace surpio::shared
