/*
 * Tests the update bracket of TBaseObject. Outside a bracket, each Changed call reaches DoChanged
 * at once. Inside a bracket, a change is recorded and delivered once, when the outermost EndUpdate
 * closes. The cases show more rules: BeginUpdate drops a change recorded earlier, EndUpdate on an
 * open object keeps the depth at 0, and EndUpdate(false) closes without delivering. Each case is a
 * string of steps replayed on a TCounting object.
 */
#include "runtime/model/base_object.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace surpio::runtime {
namespace {

class TCounting : public TBaseObject {
 public:
  // Counts DoChanged calls, meaning the changes that were actually delivered.
  int Calls = 0;

 protected:
  void DoChanged() override { ++Calls; }
};

// Steps: B BeginUpdate, E EndUpdate, e EndUpdate(false), C Changed.
struct BracketCase {
  std::string_view Name;
  std::string_view Steps;
  int Calls;
  bool Modified;
  int Depth;
};

void PrintTo(const BracketCase& c, std::ostream* os) { *os << c.Steps; }

class UpdateBracket : public ::testing::TestWithParam<BracketCase> {};

TEST_P(UpdateBracket, DeliversRecordedChangesOnce) {
  const auto& c = GetParam();
  TCounting object;
  for (const char step : c.Steps) {
    switch (step) {
      case 'B': object.BeginUpdate(); break;
      case 'E': object.EndUpdate(); break;
      case 'e': object.EndUpdate(false); break;
      case 'C': object.Changed(); break;
      default: FAIL() << "bad step " << step;
    }
  }
  EXPECT_EQ(object.Calls, c.Calls);
  EXPECT_EQ(object.Modified(), c.Modified);
  EXPECT_EQ(object.UpdateCount(), c.Depth);
  // NotUpdating must agree with the depth; for example "BBCE" leaves the depth at 1, so
  // NotUpdating is false there.
  EXPECT_EQ(object.NotUpdating(), c.Depth == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, UpdateBracket,
    ::testing::Values(
        BracketCase{"ChangeOutside", "C", 1, false, 0},
        BracketCase{"TwoChangesOutside", "CC", 2, false, 0},
        BracketCase{"TwoChangesInside", "BCCE", 1, true, 0},
        BracketCase{"InnerEndIsQuiet", "BBCE", 0, true, 1},
        BracketCase{"OuterEndDelivers", "BBCEE", 1, true, 0},
        BracketCase{"NestedBeginForgets", "BCBEE", 0, false, 0},
        BracketCase{"BeginForgetsEarlierChange", "BCBCEE", 1, true, 0},
        BracketCase{"EmptyBracket", "BE", 0, false, 0},
        BracketCase{"EndOnFresh", "E", 0, false, 0},
        BracketCase{"UnbalancedEndThenBracket", "EEBCE", 1, true, 0},
        BracketCase{"SecondBracketAfterDelivery", "BCEBE", 1, false, 0},
        BracketCase{"NoNotify", "BCe", 0, true, 0},
        BracketCase{"ReopenedAfterInnerEnd", "BBCEBCEE", 1, true, 0},
        BracketCase{"ChangeAfterBracket", "BCEC", 2, true, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Two changes inside the failing callback are delivered as one call, and the bracket is closed
// before the exception leaves WithUpdate.
TEST(WithUpdate, ClosesBracketOnException) {
  TCounting object;
  EXPECT_THROW(object.WithUpdate([&] {
    object.Changed();
    object.Changed();
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  EXPECT_TRUE(object.NotUpdating());
  EXPECT_EQ(object.Calls, 1);

  // After the exception the object works normally: a new bracket delivers its change at once.
  object.WithUpdate([&] { object.Changed(); });
  EXPECT_EQ(object.Calls, 2);
}

}  // namespace
}  // namespace surpio::runtime
