/*
 * Checks conversion between a set of eight visibility flags and comma text. Writing uses a fixed
 * order from DeveloperAdmin to Service; reading is lenient.
 */
#include "shared/base/visibility.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(Visibility, WritesFlagsInBitOrder) {
  EXPECT_EQ(VisibilityToText(0), "");
  EXPECT_EQ(VisibilityToText(VisibilityBit(wvService) | VisibilityBit(wvDeveloper)),
            "Developer,Service");
  EXPECT_EQ(
      VisibilityToText(0xFF),
      "DeveloperAdmin,Developer,TesterAdmin,Tester,ManagerAdmin,Manager,ServiceAdmin,Service");
}

TEST(Visibility, ReadsCommaTextIgnoringCaseAndUnknownNames) {
  struct Case {
    std::string_view Text;
    TWindowItemVisibility Set;
  };
  // Reading takes commas or blanks as separators and ignores letter case, quotes, empty items and
  // unknown names, but does not strip a wv prefix.
  for (const Case c :
       {Case{"Developer,service,Janitor",
             static_cast<TWindowItemVisibility>(VisibilityBit(wvDeveloper) |
                                                VisibilityBit(wvService))},
        Case{"Tester Manager", static_cast<TWindowItemVisibility>(VisibilityBit(wvTester) |
                                                                  VisibilityBit(wvManager))},
        Case{" \"TesterAdmin\" , ,ServiceAdmin",
             static_cast<TWindowItemVisibility>(VisibilityBit(wvTesterAdmin) |
                                                VisibilityBit(wvServiceAdmin))},
        Case{"wvDeveloper", 0}, Case{"", 0}, Case{"\"Developer", VisibilityBit(wvDeveloper)}}) {
    EXPECT_EQ(TextToVisibility(c.Text), c.Set) << c.Text;
  }
  // Every set of the eight flags lies in 0..255, so this loop checks the round trip exhaustively.
  for (unsigned set = 0; set < 256; ++set) {
    const auto v = static_cast<TWindowItemVisibility>(set);
    ASSERT_EQ(TextToVisibility(VisibilityToText(v)), v);
  }
}

}  // namespace
}  // namespace surpio::shared
