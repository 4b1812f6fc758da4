/*
 * Helpers for byte arrays and texts: a prefix comparison, plus copies into storage of their own.
 */
#include "shared/base/bytes.h"

#include <algorithm>

namespace surpio::shared {

bool SameBytes(const TBytes& a, const TBytes& b) noexcept {
  if (&a == &b || (a.empty() && b.empty())) return true;
  // A shorter b fails here, which keeps std::equal inside b; a={1,2} with b={1,2,3} gives true.
  if (a.empty() || b.empty() || b.size() < a.size()) return false;
  return std::equal(a.begin(), a.end(), b.begin());
}

void BytesFromBuffer(TBytes& array, std::span<const std::uint8_t> buffer) {
  array.assign(buffer.begin(), buffer.end());
}

std::string CopyString(std::string_view text) { return std::string{text}; }

}  // namespace surpio::shared
