/*
 * Clears and compares TValue128 values word by word; equality needs all four words to match.
 */
#include "shared/base/value128.h"

namespace surpio::shared {

void Value128Clear(TValue128& value) noexcept {
  for (std::uint32_t& word : value.Words) word = 0;
}

bool Value128Equal(const TValue128& a, const TValue128& b) noexcept {
  for (int i = 0; i < 4; ++i) {
    if (a.Words[i] != b.Words[i]) return false;
  }
  return true;
}

}  // namespace surpio::shared
