#include "shared/base/trim.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(Trim, BlanksAndTabsGoFromBothEndsOnly) {
  EXPECT_EQ(TrimBlanks(" \t1,5 \t"), "1,5");
  EXPECT_EQ(TrimBlanks("a b"), "a b");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  EXPECT_EQ(TrimBlanks("\n1\r"), "\n1\r");  // line ends are no blanks
  EXPECT_EQ(TrimIf("xxaxx", [](char c) { return c == 'x'; }), "a");
}

}  // namespace
}  // namespace surpio::shared
