#pragma once
// A 128-bit value as four 32-bit words, in record order (target information).

#include <cstdint>

namespace surpio::shared {

struct TValue128 {
  std::uint32_t Words[4];
};
static_assert(sizeof(TValue128) == 16);

void Value128Clear(TValue128& value) noexcept;
[[nodiscard]] bool Value128Equal(const TValue128& a, const TValue128& b) noexcept;

}  // namespace surpio::shared
