/*
 * Parses integer text into a sign, a base and a saturating magnitude. TextToInt32 then applies a
 * range that depends on the base and turns the magnitude into a two's-complement 32-bit value.
 */
#include "shared/base/integer_text.h"

#include <limits>

#include "shared/base/trim.h"

namespace surpio::shared {

std::optional<TIntegerText> ReadIntegerText(std::string_view text) noexcept {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  TIntegerText result;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    result.Negative = text[i] == '-';
    ++i;
  }
  const std::string_view rest = text.substr(i);
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    result.Base = 16;
    i += 2;
  } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    result.Base = 16;
    ++i;
  } else if (!rest.empty() && rest[0] == '%') {
    result.Base = 2;
    ++i;
  } else if (!rest.empty() && rest[0] == '&') {
    result.Base = 8;
    ++i;
  }
  // An empty text, a lone sign, or a prefix with no digits after it ends here with nullopt.
  if (i >= text.size()) return std::nullopt;
  for (; i < text.size(); ++i) {
    const int digit = HexDigitValue(text[i]);
    // A digit at or above the base is refused, such as "9" after "&" or "a" in decimal; a trailing
    // blank fails here too.
    if (digit < 0 || static_cast<unsigned>(digit) >= result.Base) return std::nullopt;
    const auto d = static_cast<std::uint64_t>(digit);
    // Once another digit would pass 2^64 - 1, the magnitude stays at that maximum.
    result.Magnitude =
        result.Magnitude > (kMax - d) / result.Base ? kMax : result.Magnitude * result.Base + d;
  }
  return result;
}

std::optional<std::int32_t> TextToInt32(std::string_view text) noexcept {
  const auto read = ReadIntegerText(text);
  if (!read) return std::nullopt;
  // Decimal keeps to the signed range; other bases may fill all 32 bits.
  const std::uint64_t limit =
      read->Base == 10 ? (read->Negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
  if (read->Magnitude > limit) return std::nullopt;
  auto bits = static_cast<std::uint32_t>(read->Magnitude);
  // Negation wraps in unsigned arithmetic: "-2147483648" gives 0x80000000 and so INT32_MIN,
  // "$FFFFFFFF" gives -1, and "-$FF" gives -255.
  if (read->Negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace surpio::shared
