/*
 * Tests for TValueAlias and the TValueAliases list: lookups in both directions,
 * position-by-position equality, and how assignment and setters behave. Fill builds a list from a
 * spec of value/text pairs, and the parameterized suites run each case against a fresh list filled
 * from kModes. Per the expected results, ValueToText gives the text of the first alias with that
 * value, or the number in parentheses. TextToValue gives the value of the first alias whose text
 * matches exactly, or zero.
 */
#include "runtime/model/value_alias.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace surpio::runtime {
namespace {

using AliasSpec = std::vector<std::pair<std::int32_t, std::string>>;

void Fill(TValueAliases& list, const AliasSpec& spec) {
  // Aliases are appended in spec order, so list positions match spec positions; the IsEqual cases
  // rely on that.
  for (const auto& [value, text] : spec) list.Add(std::make_unique<TValueAlias>(value, text));
}

// Repeated values and texts: the first alias wins in both directions.
const AliasSpec kModes = {{1, "Off"}, {2, "On"}, {2, "Also"}, {3, "On"}, {-1, "Neg"}};

struct ValueCase {
  std::int32_t Value;
  std::string_view Text;
};

class ValueToText : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueToText, FirstAliasOrValueInParentheses) {
  TValueAliases list;
  Fill(list, kModes);
  EXPECT_EQ(list.ValueToText(GetParam().Value), GetParam().Text);
}

// Value 2 yields "On", not "Also", because the first alias wins. Values with no alias fall back to
// the signed decimal in parentheses, down to INT32_MIN.
INSTANTIATE_TEST_SUITE_P(Modes, ValueToText,
                         ::testing::Values(ValueCase{1, "Off"}, ValueCase{2, "On"},
                                           ValueCase{-1, "Neg"}, ValueCase{5, "(5)"},
                                           ValueCase{-2, "(-2)"}, ValueCase{0, "(0)"},
                                           ValueCase{INT32_MIN, "(-2147483648)"}));

class TextToValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TextToValue, FirstExactMatchOrZero) {
  TValueAliases list;
  Fill(list, kModes);
  EXPECT_EQ(list.TextToValue(GetParam().Text), GetParam().Value);
}

// "Also" still finds 2, and "On" finds 2 rather than 3. Different case, a trailing space, the
// empty text or a parenthesized number all miss and give 0. A miss therefore cannot be told apart
// from an alias whose value is 0.
INSTANTIATE_TEST_SUITE_P(Modes, TextToValue,
                         ::testing::Values(ValueCase{2, "On"}, ValueCase{2, "Also"},
                                           ValueCase{-1, "Neg"}, ValueCase{0, "on"},
                                           ValueCase{0, "On "}, ValueCase{0, "(5)"},
                                           ValueCase{0, ""}));

// The list is const, so both lookups must be callable on a const object.
TEST(ValueAliases, EmptyListLooksUpNothing) {
  const TValueAliases list;
  EXPECT_EQ(list.ValueToText(-1), "(-1)");
  EXPECT_EQ(list.TextToValue("Off"), 0);
}

struct EqualCase {
  std::string_view Name;
  AliasSpec A;
  AliasSpec B;
  bool Equal;
};

class IsEqual : public ::testing::TestWithParam<EqualCase> {};

TEST_P(IsEqual, ComparesPositionByPosition) {
  const auto& c = GetParam();
  TValueAliases a;
  TValueAliases b;
  Fill(a, c.A);
  Fill(b, c.B);
  // Both directions are checked, so a length mismatch must fail whichever list is the receiver.
  EXPECT_EQ(a.IsEqual(b), c.Equal);
  EXPECT_EQ(b.IsEqual(a), c.Equal);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, IsEqual,
    ::testing::Values(EqualCase{"BothEmpty", {}, {}, true},
                      EqualCase{"Same", {{1, "A"}, {2, "B"}}, {{1, "A"}, {2, "B"}}, true},
                      EqualCase{"OtherOrder", {{1, "A"}, {2, "B"}}, {{2, "B"}, {1, "A"}}, false},
                      EqualCase{"OtherCase", {{1, "A"}}, {{1, "a"}}, false},
                      EqualCase{"OtherValue", {{1, "A"}}, {{3, "A"}}, false},
                      EqualCase{"Shorter", {{1, "A"}, {2, "B"}}, {{1, "A"}}, false},
                      EqualCase{"OneEmpty", {}, {{0, ""}}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A TBaseObject that is not a TValueAlias, used to show that Assign leaves the alias unchanged for
// such a source.
class TOther : public TBaseObject {
 protected:
  void DoChanged() override {}
};

TEST(ValueAlias, AssignCopiesOnlyFromAnAlias) {
  TValueAlias alias(4, "Four");
  alias.Assign(TOther{});
  EXPECT_EQ(alias.Value(), 4);
  EXPECT_EQ(alias.Text(), "Four");

  alias.Assign(TValueAlias(7, "Seven"));
  EXPECT_EQ(alias.Value(), 7);
  EXPECT_EQ(alias.Text(), "Seven");
  // Assignment must not leave the alias inside an update bracket.
  EXPECT_TRUE(alias.NotUpdating());
}

TEST(ValueAlias, SettersCompareFirst) {
  TValueAlias alias(4, "Four");
  alias.BeginUpdate();
  // Setting the same value and text inside the bracket must not mark the alias modified; a text
  // differing only in case must.
  alias.SetValue(4);
  alias.SetText("Four");
  EXPECT_FALSE(alias.Modified());
  alias.SetText("four");
  EXPECT_TRUE(alias.Modified());
  alias.EndUpdate();
  EXPECT_EQ(alias.Text(), "four");
}

TEST(ValueAliases, AssignMakesIndependentCopies) {
  TValueAliases source;
  Fill(source, kModes);
  TValueAliases copy;
  Fill(copy, {{9, "Old"}});
  // Assign replaces the old {9, "Old"} entry rather than appending to it; otherwise the length
  // check in IsEqual would fail.
  copy.Assign(source);
  ASSERT_TRUE(copy.IsEqual(source));
  // Different addresses show the copy holds new aliases, and the next two lines show that editing
  // the source leaves the copy's text alone.
  EXPECT_NE(&copy[0], &source[0]);
  source[0].SetText("Changed");
  EXPECT_EQ(copy[0].Text(), "Off");
}

}  // namespace
}  // namespace surpio::runtime
