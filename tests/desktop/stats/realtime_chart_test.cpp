#include <gtest/gtest.h>

#include <QDateTime>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/stats/realtime_chart_rules.h"

namespace surpio::desk {
namespace {

TEST(ChartRules, PeriodTableAndTimerInterval) {
  struct TCase {
    std::int64_t Index;
    std::optional<std::int32_t> Seconds;
    std::int32_t IntervalMs;
  };
  const std::array<TCase, 6> cases = {{{0, 1, 1000},
                                       {1, 2, 2000},
                                       {5, 60, 2000},
                                       {8, 600, 2000},
                                       {9, std::nullopt, 2000},
                                       {-1, std::nullopt, 2000}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(ChartPeriodSeconds(c.Index), c.Seconds);
    EXPECT_EQ(ChartTimerInterval(c.Index), c.IntervalMs);
  }
}

TEST(ChartRules, PointsRunBackFromThePointerAndWrap) {
  // Element e holds e, so each point's y names the element it came from.
  const TChartRingReader ring = [](std::int32_t e) { return std::int64_t{e} * 100; };
  std::array<TChartPoint, kChartPoints> points{};
  FillChartPoints(points, ring, 0, 1'000'000.0, 60, 2);
  EXPECT_EQ(points[0].Y, 0);
  EXPECT_EQ(points[1].Y, 145);
  EXPECT_EQ(points[2].Y, 144);
  EXPECT_EQ(points[143].Y, 3);
  EXPECT_EQ(points[0].X, 1'000'000.0);
  EXPECT_EQ(points[143].X, 1'000'000.0 - 143 * 60'000.0);

  FillChartPoints(points, ring, 145, 0, 1, 2);
  EXPECT_EQ(points[0].Y, 145);
  EXPECT_EQ(points[143].Y, 2);
  // A pointer the device should never send still reads inside the ring.
  FillChartPoints(points, ring, 146 + 10, 0, 1, 2);
  EXPECT_EQ(points[0].Y, 10);
  FillChartPoints(points, ring, -1, 0, 1, 2);
  EXPECT_EQ(points[0].Y, 145);
}

TEST(ChartRules, DivisorOneScalesTenthsElseHundredths) {
  const TChartRingReader ring = [](std::int32_t) { return std::int64_t{-255}; };
  std::array<TChartPoint, kChartPoints> points{};
  FillChartPoints(points, ring, 3, 0, 1, 1);
  EXPECT_DOUBLE_EQ(points[5].Y, -25.5);
  for (const std::int64_t divisor : {0, 2, 10, 100}) {
    FillChartPoints(points, ring, 3, 0, 1, divisor);
    EXPECT_DOUBLE_EQ(points[5].Y, -2.55) << divisor;
  }
}

TEST(ChartRules, SlotsFillTheirChartsSeriesInOrder) {
  const std::array<std::int64_t, kChartSlots> indexes = {3, 0, 7, 12, 1, 0, 5};
  const std::array<std::int64_t, kChartSlots> divisors = {100, 1, 1, 100, 1, 1, 0};
  const TChartSlotPlan plan = PlanChartSlots(indexes, divisors);
  using C = TChartSlotPlan::TChart;
  EXPECT_EQ(plan.Chart, (std::array<C, kChartSlots>{C::Powers, C::None, C::Temperatures,
                                                     C::Powers, C::Temperatures, C::None,
                                                     C::Powers}));
  EXPECT_EQ(plan.Series, (std::array<std::int32_t, kChartSlots>{0, -1, 0, 1, 1, -1, 2}));
  EXPECT_EQ(plan.Powers, 3);
  EXPECT_EQ(plan.Temperatures, 2);
}

TEST(ChartRules, LayoutSharesTheHeight) {
  struct TCase {
    const char* Name;
    std::int32_t Powers, Temperatures;
    TChartLayout Want;
  };
  // Container 500, panel 100: 400 to share.
  const std::array<TCase, 4> cases = {{
      {"nothing assigned: the empty powers chart fills", 0, 0, {true, false, 0, 400, 0, 0, 400}},
      {"powers only", 2, 0, {true, false, 0, 400, 0, 0, 400}},
      {"temperatures only start at the top", 0, 3, {false, true, 0, 400, 0, 400, 400}},
      {"both halve it", 1, 1, {true, true, 0, 200, 200, 200, 400}},
  }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TChartLayout got = LayoutCharts(500, 100, c.Powers, c.Temperatures);
    EXPECT_EQ(got.PowersVisible, c.Want.PowersVisible);
    EXPECT_EQ(got.TemperaturesVisible, c.Want.TemperaturesVisible);
    if (got.PowersVisible) {
      EXPECT_EQ(got.PowersTop, c.Want.PowersTop);
      EXPECT_EQ(got.PowersHeight, c.Want.PowersHeight);
    }
    if (got.TemperaturesVisible) {
      EXPECT_EQ(got.TemperaturesTop, c.Want.TemperaturesTop);
      EXPECT_EQ(got.TemperaturesHeight, c.Want.TemperaturesHeight);
    }
    EXPECT_EQ(got.PanelTop, c.Want.PanelTop);
  }
}

TEST(ChartRules, SourceNames) {
  TChartSourceTexts texts{"Unassigned", "Power on phase", "L", "Power sum L1+L2+L3", {}};
  texts.OutputPageNames[0] = "Boiler";
  texts.OutputPageNames[7] = "Pool";
  const std::vector<std::string> local = BuildChartSourceNames(texts, false);
  const std::vector<std::string> want = {"Unassigned",
                                         "IL1 (Power on phase L1)",
                                         "IL2 (Power on phase L2)",
                                         "IL3 (Power on phase L3)",
                                         "Power sum L1+L2+L3",
                                         "FB",
                                         "SSR 1 (Boiler)",
                                         "SSR 2",
                                         "SSR 3",
                                         "SSR 4",
                                         "Relay 1",
                                         "Relay 2"};
  EXPECT_EQ(local, want);
  const std::vector<std::string> remote = BuildChartSourceNames(texts, true);
  ASSERT_EQ(remote.size(), 18U);
  EXPECT_EQ(remote[12], "RO1");
  EXPECT_EQ(remote[13], "RO2 (Pool)");
  EXPECT_EQ(remote[17], "RO6");
}

TEST(ChartRules, StampTimeTakesTheDeviceDateAndTheStampsTime) {
  const shared::TDateTime now = shared::DateToDays(2024, 5, 20) + 0.75;  // 18:00
  const auto at = [](std::int64_t y, int m, int d, int h, int mi, int s) {
    return shared::DateToDays(y, m, d) + (h * 3600.0 + mi * 60 + s) / 86400.0;
  };
  const std::uint32_t stamp = 23U | (59U << 8) | (58U << 16);
  struct TCase {
    const char* Name;
    std::int64_t Year, Month, Day;
    std::uint32_t Stamp;
    shared::TDateTime Want;
  };
  const std::array<TCase, 5> cases = {{
      {"device date", 2023, 12, 31, stamp, at(2023, 12, 31, 23, 59, 58)},
      {"no date: the PC's", 2023, 2, 30, stamp, at(2024, 5, 20, 23, 59, 58)},
      {"month 0: the PC's", 2023, 0, 1, stamp, at(2024, 5, 20, 23, 59, 58)},
      {"hour 24 is no time: now", 2023, 12, 31, 24U, now},
      {"second 60 is no time: now", 2023, 12, 31, 60U << 16, now},
  }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(ChartStampTime(c.Year, c.Month, c.Day, c.Stamp, now), c.Want, 1e-9);
  }
}

TEST(ChartRules, RingsAreReadAgainOncePerPeriodOrRetriedAfterFiveTicks) {
  struct TCase {
    const char* Name;
    std::int64_t Period;
    bool Delivers;      // the read delivers at the first tick
    int WantDueAtTick;  // first tick after queuing at which a read is due
  };
  const std::array<TCase, 6> cases = {{
      {"1 s: every tick", 0, true, 1},
      {"2 s: every tick", 1, true, 1},
      {"5 s at 2 s ticks: the third", 2, true, 3},
      {"60 s: the thirtieth", 5, true, 30},
      {"no delivery: the fifth", 5, false, 5},
      {"no delivery at 1 s: the fifth", 0, false, 5},
  }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TChartReadCycle cycle;
    EXPECT_FALSE(cycle.Tick(false, c.Period));
    cycle.Restart();
    EXPECT_TRUE(cycle.Tick(false, c.Period));
    cycle.Queued();
    int dueAt = 0;
    for (int tick = 1; tick <= 100 && dueAt == 0; ++tick)
      if (cycle.Tick(c.Delivers, c.Period)) dueAt = tick;
    EXPECT_EQ(dueAt, c.WantDueAtTick);
  }
}

TEST(ChartRules, AxisTimeIsLocalTime) {
  const double ms = ChartAxisMs(shared::DateToDays(2024, 5, 20) + 0.5);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
  EXPECT_EQ(local.date(), QDate(2024, 5, 20));
  EXPECT_EQ(local.time(), QTime(12, 0));
}

}  // namespace
}  // namespace surpio::desk
