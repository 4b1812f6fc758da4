/*
 * Turns field texts into numbers and back using integer arithmetic on the digits. A decimal text
 * is split into sign, whole and fraction digits and scaled digit by digit, so no binary fraction
 * error reaches the rounding. A time text is cut at its colons into one- or two-digit fields. The
 * Clamp functions chain a parse, std::clamp and PascalFormat to give a field its new text.
 */
#include "desktop/shell/items/edit_rules.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "desktop/shell/language/message_table.h"
#include "shared/base/integer_text.h"
#include "shared/base/trim.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// A decimal number of the text: sign, whole digits and fraction digits.
struct TDecimal {
  bool Negative = false;
  std::string_view Whole;
  std::string_view Fraction;
};

// Accepts an optional sign, digits, and an optional '.' or ',' with more digits, nothing else:
// ".5" and "5," pass; "-", "5 kW" and "- 5" fail, the last because blanks are trimmed only around
// the whole text.
std::optional<TDecimal> ReadDecimal(std::string_view text) noexcept {
  text = shared::TrimBlanks(text);
  TDecimal number;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    number.Negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t at = 0;
  while (at < text.size() && IsDigit(text[at])) ++at;
  number.Whole = text.substr(0, at);
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    const std::size_t start = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    number.Fraction = text.substr(start, at - start);
  }
  if (at != text.size() || (number.Whole.empty() && number.Fraction.empty())) return std::nullopt;
  return number;
}

// The number times 10^decimals, rounded half to even on the text's digits,
// saturated to the 32-bit range.
std::int32_t ScaledNumber(std::string_view text, std::size_t decimals) noexcept {
  const std::optional<TDecimal> number = ReadDecimal(StripUnit(text));
  if (!number) return 0;
  // Pushing a digit onto a value no greater than kCap stays far below the 64-bit maximum, leaving
  // room for the rounding step; past it, the remaining digits are dropped and the result
  // saturates.
  constexpr std::int64_t kCap = std::numeric_limits<std::int64_t>::max() / 20;
  std::int64_t value = 0;
  bool saturated = false;
  const auto push = [&](char digit) {
    if (value > kCap) {
      saturated = true;
      return;
    }
    value = value * 10 + (digit - '0');
  };
  for (const char c : number->Whole) push(c);
  // Missing fraction digits count as zeros: "1.5" with two decimals pushes 1, 5, 0 and gives 150.
  for (std::size_t i = 0; i < decimals; ++i) {
    push(i < number->Fraction.size() ? number->Fraction[i] : '0');
  }
  // Only the first dropped digit and whether any nonzero digit follows it decide; an exact half
  // rounds the magnitude to even, so "0.135" gives 14 and "-0.135" gives -14.
  if (!saturated && number->Fraction.size() > decimals) {
    const std::string_view rest = number->Fraction.substr(decimals);
    const char first = rest.front();
    const bool beyondHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
    if (first > '5' || (first == '5' && (beyondHalf || value % 2 != 0))) ++value;
  }
  if (saturated) value = std::numeric_limits<std::int64_t>::max();
  // The sign is applied after rounding and saturation, so a huge negative text ends as the 32-bit
  // minimum.
  if (number->Negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::optional<int> TwoDigitField(std::string_view text) noexcept {
  if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), IsDigit)) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

// Drops every trailing non-digit, including a trailing decimal point: "12. kW" gives "12".
std::string_view StripUnit(std::string_view text) noexcept {
  while (!text.empty() && !IsDigit(text.back())) text.remove_suffix(1);
  return text;
}

std::int32_t TextToHundredths(std::string_view text) noexcept { return ScaledNumber(text, 2); }

std::int32_t TextToTenths(std::string_view text) noexcept { return ScaledNumber(text, 1); }

std::int32_t TextToInt(std::string_view text, std::int32_t defaultValue) noexcept {
  return shared::TextToInt32(StripUnit(text)).value_or(defaultValue);
}

// Traces: "7:05" and "7:5:30" both give 425, the seconds being checked but dropped; "24:00",
// ":30", "7:005" and a text without a colon give the default.
std::int32_t TimeTextToMinutes(std::string_view text, std::int32_t defaultMinutes) noexcept {
  text = shared::TrimBlanks(text);
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return defaultMinutes;
  const std::size_t second = text.find(':', first + 1);
  const std::optional<int> hours = TwoDigitField(text.substr(0, first));
  const std::optional<int> minutes = TwoDigitField(text.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
  const std::optional<int> seconds =
      second == std::string_view::npos ? std::optional<int>(0)
                                       : TwoDigitField(text.substr(second + 1));
  if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) {
    return defaultMinutes;
  }
  return *hours * 60 + *minutes;
}

std::string ClampHundredthsText(std::string_view text, std::string_view unit, std::int32_t min,
                                std::int32_t max) {
  // With min 4 and max 10000, "12,345 kW" reads as 1234 (an exact half, and 1234 is even) and is
  // written "12.34 kW"; "0 kW" is raised to "0.04 kW".
  const std::int32_t value = std::clamp(TextToHundredths(text), min, max);
  return shared::PascalFormat("%.2f %s", value / 100.0, unit);
}

std::string ClampTenthsText(std::string_view text, std::int32_t min, std::int32_t max) {
  const std::int32_t value = std::clamp(TextToTenths(text), min, max);
  return shared::PascalFormat("%.1f %s", value / 10.0, Message(TMsg::DegCelsius));
}

std::string ClampIntText(std::string_view text, std::string_view unit, std::int32_t min,
                         std::int32_t max) {
  // A text without a number counts as 0 before clamping, so with min 60 an empty field becomes "60
  // " followed by the unit.
  return shared::PascalFormat("%d %s", std::clamp(TextToInt(text, 0), min, max), unit);
}

std::string NormalizeTimeText(std::string_view text, std::int32_t defaultMinutes) {
  return MinutesToText(TimeTextToMinutes(text, defaultMinutes));
}

std::string MinutesToText(std::int64_t minutes) {
  // Minutes are zero-padded to two digits: 425 gives "7:05", and 1440 gives "0:00".
  if (minutes < 0 || minutes >= 24 * 60) return "0:00";
  return shared::PascalFormat("%d:%.2d", minutes / 60, minutes % 60);
}

}  // namespace surpio::desk
