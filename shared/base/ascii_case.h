#pragma once
// Letter case of ASCII text. Names in XML and settings compare without
// regard to the case of A to Z only: other bytes (UTF-8 included) count as
// they are, whatever the locale.

#include <string>
#include <string_view>

namespace surpio::shared {

[[nodiscard]] constexpr char LowerAscii(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with A..Z lower-cased.
[[nodiscard]] inline std::string LowerAsciiText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// True when both texts are equal once A..Z are lower-cased.
[[nodiscard]] constexpr bool SameTextIgnoreAsciiCase(std::string_view a,
                                                     std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace surpio::shared
