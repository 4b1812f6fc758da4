/*
 * Converts a visibility bit set to and from comma text, with kFlagNames indexed by bit number.
 * Parsing splits the text with a local comma-text reader. It then compares every item with every
 * name, ignoring ASCII case.
 */
#include "shared/base/visibility.h"

#include <array>
#include <string>
#include <vector>

#include "shared/base/ascii_case.h"

namespace surpio::shared {

namespace {

// The order must match the flag values, because the index here is the bit number.
constexpr std::array<std::string_view, 8> kFlagNames{
    "DeveloperAdmin", "Developer", "TesterAdmin",  "Tester",
    "ManagerAdmin",   "Manager",   "ServiceAdmin", "Service"};

// Outside quotes, the space and every control character separate items.
bool IsSeparatorBlank(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

// Comma text: items separated by commas and blanks; a double-quoted item may
// hold anything, with "" standing for one quote.
std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparatorBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string item;
    // A quoted item ends at a single quote; an unclosed one runs to the end of the text.
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != ',' && !IsSeparatorBlank(text[i])) item += text[i++];
    }
    items.push_back(std::move(item));
    while (i < text.size() && IsSeparatorBlank(text[i])) ++i;
    // At most one comma is consumed per item, so "a,,b" gives "a", "" and "b"; an empty item
    // matches no name.
    if (i < text.size() && text[i] == ',') ++i;
  }
  return items;
}

}  // namespace

std::string VisibilityToText(TWindowItemVisibility set) {
  std::string text;
  for (std::size_t bit = 0; bit < kFlagNames.size(); ++bit) {
    // Bits are visited from low to high, so 0x81 gives "DeveloperAdmin,Service" whatever order the
    // text was read in.
    if ((set & (1u << bit)) == 0) continue;
    if (!text.empty()) text += ',';
    text += kFlagNames[bit];
  }
  return text;
}

TWindowItemVisibility TextToVisibility(std::string_view text) {
  TWindowItemVisibility set = 0;
  for (const std::string& item : SplitCommaText(text)) {
    for (std::size_t bit = 0; bit < kFlagNames.size(); ++bit) {
      const std::string_view name = kFlagNames[bit];
      // A repeated item only sets the same bit again.
      if (SameTextIgnoreAsciiCase(name, item)) {
        set = static_cast<TWindowItemVisibility>(set | (1u << bit));
      }
    }
  }
  return set;
}

}  // namespace surpio::shared
