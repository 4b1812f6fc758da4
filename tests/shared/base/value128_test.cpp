/*
 * Checks that Value128Equal looks at all four 32-bit words, by flipping the top bit of each in
 * turn, and that Value128Clear zeros them.
 */
#include "shared/base/value128.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(Value128, ClearAndCompareEveryWord) {
  TValue128 a{{1, 2, 3, 4}};
  TValue128 b = a;
  EXPECT_TRUE(Value128Equal(a, b));
  for (int i = 0; i < 4; ++i) {
    TValue128 c = a;
    c.Words[i] ^= 0x80000000u;
    EXPECT_FALSE(Value128Equal(a, c)) << i;
  }
  Value128Clear(b);
  EXPECT_TRUE(Value128Equal(b, TValue128{{0, 0, 0, 0}}));
}

}  // namespace
}  // namespace surpio::shared
