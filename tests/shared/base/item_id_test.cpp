/*
 * Tests the item id forms. ToItemId lower-cases the text, turns hyphens into underscores and
 * frames the result with one underscore at each end without doubling one already there. Applying
 * it twice changes nothing. ToFileSafeItemId turns every byte other than a digit, letter or
 * underscore into an underscore, and NewItemId gives framed lower-case version-4 GUIDs.
 */
#include "shared/base/item_id.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace surpio::shared {
namespace {

TEST(ItemId, ConvertsToIdentifierForm) {
  struct Case {
    std::string_view In, Out;
  };
  for (const Case c :
       {Case{"", ""}, Case{"abc", "_abc_"}, Case{"_a-b_", "_a_b_"},
        Case{"{0F3A9C2E-5B1D-4E7A-9C0B-1A2B3C4D5E6F}", "_0f3a9c2e_5b1d_4e7a_9c0b_1a2b3c4d5e6f_"},
        Case{"_", "_"}, Case{"-", "_"}, Case{"Ab", "_ab_"}, Case{"x_", "_x_"}}) {
    EXPECT_EQ(ToItemId(c.In), c.Out) << c.In;
  }
  EXPECT_EQ(ToItemId(ToItemId("{ABC-DEF}")), ToItemId("{ABC-DEF}"));
}

TEST(ItemId, FileSafeFormKeepsOnlyDigitsLettersAndUnderscores) {
  struct Case {
    std::string_view In, Out;
  };
  for (const Case c : {Case{"", ""}, Case{"../x", "____x_"}, Case{"A/B", "_a_b_"},
                       Case{"a\\b", "_a_b_"}, Case{"..", "____"}, Case{"x\xc3\xa9", "_x___"},
                       Case{"{0F3A9C2E-5B1D}", "_0f3a9c2e_5b1d_"}}) {
    // Each byte of a multi-byte character becomes its own underscore, so "x" followed by two UTF-8
    // bytes gives "_x___".
    EXPECT_EQ(ToFileSafeItemId(c.In), c.Out) << c.In;
  }
}

TEST(ItemId, NewIdsAreFramedLowerCaseGuids) {
  const std::regex form{"_[0-9a-f]{8}_[0-9a-f]{4}_4[0-9a-f]{3}_[89ab][0-9a-f]{3}_[0-9a-f]{12}_"};
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string id = NewItemId();
    // 38 characters: 32 hex digits, four inner underscores and one at each end.
    ASSERT_EQ(id.size(), 38u);
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    ASSERT_TRUE(seen.insert(id).second);
  }
}

}  // namespace
}  // namespace surpio::shared
