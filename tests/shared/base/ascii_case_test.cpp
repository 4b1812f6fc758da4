#include "shared/base/ascii_case.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(AsciiCase, FoldsOnlyAToZ) {
  EXPECT_TRUE(SameTextIgnoreAsciiCase("Value_Alias0", "vALUE_aLIAS0"));
  EXPECT_TRUE(SameTextIgnoreAsciiCase("", ""));
  EXPECT_FALSE(SameTextIgnoreAsciiCase("abc", "abcd"));
  EXPECT_FALSE(SameTextIgnoreAsciiCase("[", "{"));  // 0x5B and 0x7B differ by the case bit
  EXPECT_FALSE(SameTextIgnoreAsciiCase("\xC3\x84", "\xC3\xA4"));  // UTF-8 letters stay as they are
  EXPECT_EQ(LowerAsciiText("A-Z_{}\xC3\x84"), "a-z_{}\xC3\x84");
}

}  // namespace
}  // namespace surpio::shared
