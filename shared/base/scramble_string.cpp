#include "shared/base/scramble_string.h"

#include <cstdint>

namespace surpio::shared {

// The scramble rotates every visible ASCII character ('!' .. '~', 94 of them)
// within that range by an amount that depends on its position i in the text:
//   out = '!' + (in - '!' + (17 + 31 * i) mod 94) mod 94
// All other bytes (blanks, control characters, UTF-8 sequences) pass through
// unchanged. So the result has the same length, stays valid UTF-8 and gains no
// blanks at either end, which keeps it intact in XML texts and table fields.
// This rule is part of the stored files: changing it makes stored users
// unreadable.

namespace {

constexpr int kFirst = '!';
constexpr int kRange = '~' - '!' + 1;  // 94

int Offset(std::size_t position) noexcept {
  return static_cast<int>((17 + 31 * (position % kRange)) % kRange);
}

std::string Rotate(std::string_view text, int direction) {
  std::string result{text};
  for (std::size_t i = 0; i < result.size(); ++i) {
    const int c = static_cast<unsigned char>(result[i]);
    if (c < kFirst || c >= kFirst + kRange) continue;
    const int rotated = (c - kFirst + direction * Offset(i) + kRange) % kRange;
    result[i] = static_cast<char>(kFirst + rotated);
  }
  return result;
}

}  // namespace

std::string ScrambleString(std::string_view text) { return Rotate(text, 1); }

std::string UnscrambleString(std::string_view text) { return Rotate(text, -1); }

}  // namespace surpio::shared
