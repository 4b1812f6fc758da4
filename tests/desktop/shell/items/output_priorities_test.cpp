/*
 * Tests OutputPrioritiesValid against a table of output selections, each a priority and a phase,
 * and OutputSelections, which builds that list from page slots. The cases expect priority 0 to
 * mean an unused output. Without the sum flag, the used priorities on each phase must run from 1
 * upward with no gap and no repeat. With the sum flag, phases are ignored and all outputs must
 * form that single run.
 */
#include "desktop/shell/items/output_priorities.h"

#include <gtest/gtest.h>

#include <vector>

namespace surpio::desk {
namespace {

// One table row: Name becomes the test's name suffix, SumOfPhases picks the rule, and Valid is the
// expected verdict.
struct TPriorityCase {
  const char* Name;
  std::vector<TOutputSelection> Outputs;  // {priority, phase}
  bool SumOfPhases;
  bool Valid;
};

class OutputPriorities : public ::testing::TestWithParam<TPriorityCase> {};

TEST_P(OutputPriorities, Checks) {
  const TPriorityCase& c = GetParam();
  EXPECT_EQ(OutputPrioritiesValid(c.Outputs, c.SumOfPhases), c.Valid);
}

// The generator turns each Name into the test's suffix, so every Name must be unique and made only
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPriorities,
    ::testing::Values(TPriorityCase{"None", {}, false, true},
                      TPriorityCase{"OneTwoThree", {{1, 0}, {3, 0}, {2, 0}}, false, true},
                      TPriorityCase{"OneTwoFour", {{1, 0}, {2, 0}, {4, 0}}, false, false},
                      TPriorityCase{"TwoUnused", {{0, 0}, {0, 0}, {1, 0}}, false, true},
                      TPriorityCase{"SecondWithoutFirst", {{2, 1}}, false, false},
                      TPriorityCase{"FirstTwice", {{1, 0}, {1, 0}}, false, false},
                      TPriorityCase{
                          "FirstOnEachPhase", {{1, 0}, {1, 1}, {1, 2}, {2, 2}}, false, true},
                      TPriorityCase{"GapOnOnePhase", {{1, 0}, {1, 1}, {3, 1}}, false, false},
                      // On the sum of all phases the phase selections do not count.
                      TPriorityCase{"SumFirstOnEachPhase", {{1, 0}, {1, 1}, {1, 2}}, true, false},
                      TPriorityCase{"SumSpreadOverPhases", {{1, 0}, {2, 1}, {3, 2}}, true, true},
                      TPriorityCase{"SpreadOverPhases", {{1, 0}, {2, 1}, {3, 2}}, false, false},
                      // Beyond twelve too: the thirteenth alone is a gap.
                      TPriorityCase{"ThirteenthAlone", {{13, 0}}, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// One page in slot 4 reports priority 2 on phase 1, and every other slot is empty and reads as
// priority 0.
TEST(OutputSelections, ReadsThePagesAndCountsEmptySlotsAsUnused) {
  struct TPage final : TPageSeam {
    std::int32_t PriorityIndex() const override { return 2; }
    std::int32_t PhaseIndex() const override { return 1; }
  } page;
  TPageSlots pages;
  pages.Outputs[4] = &page;
  const auto selections = OutputSelections(pages);
  EXPECT_EQ(selections[4].Priority, 2);
  EXPECT_EQ(selections[4].Phase, 1);
  EXPECT_EQ(selections[0].Priority, 0);
  // Phase 1 has a 2 but no 1, so the list has a gap and is refused.
  EXPECT_FALSE(OutputPrioritiesValid(selections, false));
}

}  // namespace
}  // namespace surpio::desk
