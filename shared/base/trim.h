#pragma once
// Trimming of texts: number, name and list texts may carry blanks around them.

#include <string_view>

namespace surpio::shared {

// Blank or TAB.
[[nodiscard]] constexpr bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// text without the characters at either end for which pred(char) is true. The
// result views text.
template <class Pred>
[[nodiscard]] constexpr std::string_view TrimIf(std::string_view text, Pred pred) {
  while (!text.empty() && pred(text.front())) text.remove_prefix(1);
  while (!text.empty() && pred(text.back())) text.remove_suffix(1);
  return text;
}

// text without blanks and TABs at either end; views text.
[[nodiscard]] constexpr std::string_view TrimBlanks(std::string_view text) noexcept {
  return TrimIf(text, IsBlank);
}

}  // namespace surpio::shared
