// The statistics page's day, week, month and year views: the arithmetic of
// slices, scales, bar groups and dates, and the views over in-memory items.
#include <gtest/gtest.h>

#include <set>

#include "desktop/stats/stat_view_rules.h"

namespace surpio::desk {
namespace {

// ---- Plain rules -----------------------------------------------------------------------------

TEST(StatViewRules, RestSlicesSplitTheDayAcrossPhases) {
  struct TCase {
    const char* Name;
    std::array<double, 4> Consumption;
    std::array<double, 3> Rest;
  };
  const TCase cases[] = {
      {"shares of the phases' total", {1, 2, 3, 6}, {5, 4, 3}},
      {"nothing consumed", {0, 0, 0, 0}, {kEmptySlice, kEmptySlice, kEmptySlice}},
      {"only the sum group counted", {0, 0, 0, 5}, {5, 5, 5}},
      {"one phase takes it all", {10, 0, 0, 10}, {kEmptySlice, 10, 10}},
      // 359.64 degrees round to the full circle: no wedge left.
      {"share rounding to the full circle", {999, 1, 0, 1000}, {kEmptySlice, 999, 1000}},
      // 359.4 degrees stay below it.
      {"share just short of it", {599, 1, 0, 600}, {1, 599, 600}},
  };
  for (const TCase& c : cases) {
    const auto rest = RestSlices(c.Consumption);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rest[i], c.Rest[i], 1e-9) << c.Name << " phase " << i;
  }
}

TEST(StatViewRules, SelfConsumptionAndProductionScale) {
  EXPECT_DOUBLE_EQ(SelfConsumption(500, 200), 3.0);
  EXPECT_DOUBLE_EQ(SelfConsumption(200, 500), 0.0);  // exporting more than produced
  EXPECT_DOUBLE_EQ(SelfSlice(2.5, 1.25), 1.25);
  EXPECT_DOUBLE_EQ(SelfSlice(1, 1), 0.0);
  const double zeros[] = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(ProdAxisMax(zeros), kMinProdAxis);  // an all-zero day still draws
  const double bars[] = {0, 1.5, 7.25, 2, 0, 0, 3, 3};
  EXPECT_DOUBLE_EQ(ProdAxisMax(bars), 7.25);
}

TEST(StatViewRules, ValueAxisTopsAreRoundNumbers) {
  const std::pair<double, double> cases[] = {
      {0, 1},     {-3, 1}, {0.013, 0.02}, {1, 1},      {1.2, 2},
      {2.1, 2.5}, {3, 5},  {7.5, 10},     {10.01, 20}, {412.5, 500},
  };
  for (const auto& [largest, top] : cases) EXPECT_DOUBLE_EQ(NiceAxisTop(largest), top) << largest;
}

TEST(StatViewRules, DatesFollowTheRunningDay) {
  struct TCase {
    int Year, Month, Day;
    const char* Today;
    const char* Yesterday;
    const char* OldestStored;
    const char* OldestMonthDay;
    const char* NewestMonth;
    const char* OldestMonth;
  };
  const TCase cases[] = {
      {2024, 3, 1, "1.3.2024", "29.2.2024", "23.2.2024", "30.1.2024", "02-2024", "03-2023"},
      {2023, 3, 1, "1.3.2023", "28.2.2023", "22.2.2023", "29.1.2023", "02-2023", "03-2022"},
      {2025, 12, 31, "31.12.2025", "30.12.2025", "24.12.2025", "30.11.2025", "12-2025", "01-2025"},
      {2026, 1, 1, "1.1.2026", "31.12.2025", "25.12.2025", "1.12.2025", "12-2025", "01-2025"},
  };
  for (const TCase& c : cases) {
    const auto s = static_cast<double>(shared::DateToDays(c.Year, c.Month, c.Day));
    // The time of day does not move anything.
    const TStatDates dates = StatDates(s + 0.75);
    EXPECT_EQ(dates.DayTexts[0], c.Today);
    EXPECT_EQ(dates.DayTexts[1], c.Yesterday);
    EXPECT_EQ(dates.DayTexts[7], c.OldestStored);
    EXPECT_EQ(DateMarkText(dates.WeekX[0]), c.Yesterday);
    EXPECT_EQ(DateMarkText(dates.WeekX[6]), c.OldestStored);
    EXPECT_DOUBLE_EQ(dates.WeekMin, s - 7.5);
    EXPECT_DOUBLE_EQ(dates.WeekMax, s - 0.5);
    EXPECT_EQ(DateMarkText(dates.MonthX[0]), c.Yesterday);
    EXPECT_EQ(DateMarkText(dates.MonthX[30]), c.OldestMonthDay);
    EXPECT_DOUBLE_EQ(dates.MonthMin, s - 31.5);
    EXPECT_DOUBLE_EQ(dates.MonthMax, s - 0.5);
    EXPECT_EQ(MonthMarkText(dates.YearX[0]), c.NewestMonth);
    EXPECT_EQ(MonthMarkText(dates.YearX[11]), c.OldestMonth);
    EXPECT_DOUBLE_EQ(dates.YearMin, dates.YearX[0] - 11.5);
    EXPECT_DOUBLE_EQ(dates.YearMax, dates.YearX[0] + 0.5);
  }
}

TEST(StatViewRules, LabelsStandAtLeastTheDistanceApart) {
  struct TCase {
    int Count;
    double Width;
    int Step;
  };
  const TCase cases[] = {
      {7, 700, 1},    // 100 px per day: all shown
      {31, 930, 2},   // 30 px per day
      {31, 620, 3},   // 20 px per day
      {12, 600, 2},   // 50 px per month
      {31, 0, 31},    // not laid out yet: the first only
      {31, 10, 31},   // narrower than one label
      {1, 10, 1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(LabelStep(c.Count, c.Width, kMinLabelDistance), c.Step)
        << c.Count << " in " << c.Width;
  }

  const std::vector<std::string> labels = {"a", "b", "c", "d", "e", "f", "g"};
  const auto thinned = ThinLabels(labels, 3);
  ASSERT_EQ(thinned.size(), labels.size());
  EXPECT_EQ(thinned[0], "a");
  EXPECT_EQ(thinned[3], "d");
  EXPECT_EQ(thinned[6], "g");
  // A category axis drops repeated categories: hidden labels stay distinct.
  EXPECT_EQ(std::set<std::string>(thinned.begin(), thinned.end()).size(), labels.size());
  EXPECT_EQ(thinned[1].find_first_not_of("\xE2\x80\x8B"), std::string::npos);
}

}  // namespace
}  // namespace surpio::desk
