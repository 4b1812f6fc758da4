/*
 * Tests the realtime chart at three levels: the pure rules, a TRealtimeChart wired to hand-built
 * controls and fake page items, and the chart tab installed on a TFrmStat over a fake statistics
 * host. The page items carry the period, each slot's source and divisor, the value rings, the
 * stamp and the ring pointer. BuildChartSeries turns them into series, layout, timer interval and
 * combo lists. DrawChart fills the points, and StoreToItems writes the combos back. SetItems comes
 * first, and StoreToItems writes nothing until BuildChartSeries has filled the combos.
 */
#include "desktop/stats/realtime_chart.h"

#include <gtest/gtest.h>

#include <QBarSet>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "desktop/shell/items/page_seam.h"
#include "desktop/stats/chart_hints.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/realtime_chart_page.h"
#include "desktop/stats/realtime_chart_rules.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_host.h"
#include "desktop/stats/stat_view_rules.h"
#include "desktop/widgets/chart_styles.h"
#include "tests/desktop/pages/fake_page_items.h"
#include "tests/desktop/stats/fake_stat_host.h"

namespace surpio::desk {
namespace {

// Index 0 is 1 s and 8 is 600 s; 9 and -1 lie outside the table and give no seconds. The timer
// runs at 1000 ms for index 0 only and at 2000 ms for every other index, in the table or not.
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

// Point 0 reads the pointer's element and each later point the one before it, wrapping modulo 146:
// pointer 0 gives 0, 145, 144. Divisor 2 means hundredths, so e × 100 reads back as e. X falls by
// the period in milliseconds per point, so point 143 is 143 × 60,000 ms before the newest.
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

// Divisor exactly 1 means tenths, so raw -255 becomes -25.5; every other divisor, 0 included,
// means hundredths and gives -2.55.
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

// Source 0 leaves a slot unassigned (no chart, series -1). Divisor 1 puts a slot on the
// temperatures chart, any other divisor on powers. Series numbers count in slot order per chart:
// powers take slots 0, 3, 6 as 0, 1, 2, and temperatures take slots 2, 4 as 0, 1.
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

// The panel leaves 400 of 500 to share. With nothing assigned the empty powers chart still shows.
// A lone chart starts at 0 and takes all 400, and two charts take 200 each, powers on top. Hidden
// charts' tops and heights go unchecked.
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

// Phase entries join the IL name with the phase text and letter L. An output entry takes its page
// name in brackets when one is set. The local list has 12 entries, and the remote one adds RO1 to
// RO6 at 12 to 17, RO2 taking page name 7.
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

// The stamp packs hour, minute and second into its low three bytes: 23 | 59 << 8 | 58 << 16 is
// 23:59:58. An impossible device date (day 30 of month 2, month 0) is replaced by now's day with
// the stamp's time kept. An impossible time (hour 24, second 60) returns now itself.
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

// A fresh cycle's first tick is not due; Restart makes the next one due and Queued starts
// counting. While reads deliver, the next falls due after a period's worth of ticks: 5 s at 2 s
// ticks rounds up to tick 3, 60 s to tick 30. Without delivery the read is retried at the fifth
// tick whatever the period.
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

// The milliseconds must read, through fromMSecsSinceEpoch's local time, as the same wall clock:
// half a day past the day count is noon.
TEST(ChartRules, AxisTimeIsLocalTime) {
  const double ms = ChartAxisMs(shared::DateToDays(2024, 5, 20) + 0.5);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
  EXPECT_EQ(local.date(), QDate(2024, 5, 20));
  EXPECT_EQ(local.time(), QTime(12, 0));
}

}  // namespace
}  // namespace surpio::desk
// ---- The chart tab over in-memory items ----

namespace surpio::desk::test {
namespace {

// OutputPageName indexes PageNames directly, so i must be 0 to 11; Date is the day the ring stamps
// are placed on.
class TChartHostFake final : public TRealtimeChartHost {
 public:
  [[nodiscard]] bool RemoteOutputs() const override { return Remote; }
  [[nodiscard]] std::string OutputPageName(std::int32_t i) const override {
    return PageNames[static_cast<std::size_t>(i)];
  }
  [[nodiscard]] std::string PowerSumCaption() const override { return "Power sum L1+L2+L3:"; }
  [[nodiscard]] std::array<std::int64_t, 3> DeviceDate() const override { return Date; }

  bool Remote = false;
  std::array<std::string, 12> PageNames{};
  std::array<std::int64_t, 3> Date{2024, 5, 20};
};

class RealtimeChart : public ::testing::Test {
 protected:
  // A 900 × 600 container whose bottom 100 px hold the panel at y 500, leaving 500 px for the
  // charts. SetItems runs only once every item exists.
  void SetUp() override {
    Tab.resize(900, 600);
    Controls.PNChartContainer = new QWidget(&Tab);
    Controls.PNChartContainer->setGeometry(0, 0, 900, 600);
    Controls.CHPowers = new KChartView(Controls.PNChartContainer);
    Controls.CHTemperatures = new KChartView(Controls.PNChartContainer);
    Controls.PNChart = new QWidget(Controls.PNChartContainer);
    Controls.PNChart->setGeometry(0, 500, 900, 100);
    Controls.CoBChartTimeBase = new QComboBox(Controls.PNChart);
    for (int s = 0; s < kChartSlots; ++s) {
      Controls.CoBChartSeries[s] = new QComboBox(Controls.PNChart);
      Controls.LBChartSeries[s] = new QLabel(Controls.PNChart);
    }
    Controls.LBChartPending = new QLabel(Controls.PNChart);
    Controls.TIMain = new QTimer(&Tab);
    Chart = std::make_unique<TRealtimeChart>(Controls, ChartHost);
    // The title doubles as the symbol so Item(title) finds it; value rings get kChartRingLength
    // elements.
    const auto add = [this](const std::string& title, std::int32_t count = 1) {
      return Host.AddDataItem(Page, title, title, 0, 1, 0, 1.0, count, 4);
    };
    Items.Period = add("StatChartPeriod");
    for (int s = 0; s < kChartSlots; ++s) {
      Items.Index[s] = add("StatChartIndex" + std::to_string(s));
      Items.Divisor[s] = add("StatChartDivisor" + std::to_string(s));
      Items.Values[s] = add("StatChartValues" + std::to_string(s), kChartRingLength);
    }
    Items.Modified = add("StatChartModified");
    Items.Stamp = add("StatChartStamp");
    Items.DataPtr = add("StatChartDataPtr");
    Chart->SetItems(Items);
  }
  TFakePageItem& Item(const std::string& title) { return *Host.Item(title); }
  // Slot s shows source with divisor.
  void Assign(int s, std::int64_t source, std::int64_t divisor) {
    Item("StatChartIndex" + std::to_string(s)).Put(source);
    Item("StatChartDivisor" + std::to_string(s)).Put(divisor);
  }
  static std::vector<int> Visible(const std::array<TKFastLineSeries*, kChartSlots>& series) {
    std::vector<int> shown;
    for (int i = 0; i < kChartSlots; ++i)
      if (series[i]->isVisible()) shown.push_back(i);
    return shown;
  }

  class TNoPage final : public TPageSeam {};
  TNoPage Page;
  TFakePageHost Host;
  TChartHostFake ChartHost;
  QWidget Tab;
  TRealtimeChart::TControls Controls;
  TRealtimeChart::TItems Items;
  std::unique_ptr<TRealtimeChart> Chart;
};

// The cases run in turn on one chart, so each rebuild must drop the previous plan. In "both",
// slots 3 and 4 are unassigned; slots 0, 1 and 5 become power series 0 to 2, and slots 2 and 6
// temperature series 0 and 1.
TEST_F(RealtimeChart, BuildLaysOutTheChartsTheSlotsNeed) {
  struct TCase {
    const char* Name;
    std::array<std::int64_t, kChartSlots> Sources, Divisors;
    bool Powers, Temperatures;
    std::vector<int> PowerSeries, TemperatureSeries;
  };
  const std::array<TCase, 3> cases = {{
      {"nothing assigned: one empty powers chart", {}, {}, true, false, {}, {}},
      {"temperatures only",
       {0, 3, 0, 0, 0, 7, 0},
       {100, 1, 100, 100, 100, 1, 100},
       false,
       true,
       {},
       {0, 1}},
      {"both", {1, 2, 3, 0, 0, 4, 5}, {100, 100, 1, 1, 1, 100, 1}, true, true, {0, 1, 2}, {0, 1}},
  }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int s = 0; s < kChartSlots; ++s) Assign(s, c.Sources[s], c.Divisors[s]);
    Chart->BuildChartSeries();
    EXPECT_EQ(!Controls.CHPowers->isHidden(), c.Powers);
    EXPECT_EQ(!Controls.CHTemperatures->isHidden(), c.Temperatures);
    const int height = 600 - 100;
    if (c.Powers && !c.Temperatures) {
      EXPECT_EQ(Controls.CHPowers->geometry(), QRect(0, 0, 900, height));
    }
    if (c.Temperatures && !c.Powers) {
      EXPECT_EQ(Controls.CHTemperatures->geometry(), QRect(0, 0, 900, height));
    }
    if (c.Powers && c.Temperatures) {
      EXPECT_EQ(Controls.CHPowers->geometry(), QRect(0, 0, 900, height / 2));
      EXPECT_EQ(Controls.CHTemperatures->geometry(), QRect(0, height / 2, 900, height / 2));
    }
    EXPECT_EQ(Controls.PNChart->y(), height);
    EXPECT_EQ(Visible(Chart->PowerSeries()), c.PowerSeries);
    EXPECT_EQ(Visible(Chart->TemperatureSeries()), c.TemperatureSeries);
  }
  // Each series carries its slot's colour and its source.
  const auto& colors = Helpers::RealtimeSeriesColors();
  // Temperature series 1 is slot 6 and power series 2 is slot 5, so colour follows the slot, not
  // the series number.
  EXPECT_EQ(Chart->TemperatureSeries()[1]->pen().color(), colors[6]);
  EXPECT_EQ(ChartSeriesSource(*Chart->TemperatureSeries()[1]), 5);
  EXPECT_EQ(ChartSeriesSource(*Chart->PowerSeries()[2]), 4);
  EXPECT_EQ(Chart->PowerSeries()[2]->pen().color(), colors[5]);
}

TEST_F(RealtimeChart, TimerFollowsThePeriod) {
  for (const auto& [period, interval] :
       std::vector<std::pair<std::int64_t, int>>{{0, 1000}, {1, 2000}, {8, 2000}, {9, 2000}}) {
    Item("StatChartPeriod").Put(period);
    Chart->BuildChartSeries();
    EXPECT_EQ(Controls.TIMain->interval(), interval) << period;
  }
}

// The remote list has 18 entries, so source 15 is RO4. Switching to the local list of 12 keeps
// choice 6, now read as SSR 1 with the new page name. Slot 1's 15 no longer exists and falls back
// to 0.
TEST_F(RealtimeChart, CombosKeepTheirChoiceWhileItLastsElseUnassigned) {
  ChartHost.Remote = true;
  ChartHost.PageNames[0] = "Boiler";
  Assign(0, 2, 100);
  Assign(1, 15, 100);
  // The first list takes what the read brought.
  Chart->BuildChartSeries();
  EXPECT_EQ(Controls.CoBChartSeries[0]->count(), 18);
  EXPECT_EQ(Controls.CoBChartSeries[0]->currentIndex(), 2);
  EXPECT_EQ(Controls.CoBChartSeries[1]->currentIndex(), 15);
  EXPECT_EQ(Controls.CoBChartSeries[2]->currentIndex(), 0);
  EXPECT_EQ(Controls.CoBChartSeries[1]->currentText().toStdString(), "RO4");
  // The user's choice stays over a rebuild with the same list ...
  Controls.CoBChartSeries[0]->setCurrentIndex(6);
  Chart->BuildChartSeries();
  EXPECT_EQ(Controls.CoBChartSeries[0]->currentIndex(), 6);
  // ... and over a new list that still holds it; one beyond it falls back.
  ChartHost.Remote = false;
  ChartHost.PageNames[0] = "Heater";
  Chart->BuildChartSeries();
  EXPECT_EQ(Controls.CoBChartSeries[0]->count(), 12);
  EXPECT_EQ(Controls.CoBChartSeries[0]->currentText().toStdString(), "SSR 1 (Heater)");
  EXPECT_EQ(Controls.CoBChartSeries[1]->currentIndex(), 0);
}

// Slot 2 becomes power series 0 and slot 4 temperature series 0. With the pointer at 0, power
// point 1 reads element 145: 1450 / 100 = 14.5. The newest x is the stamp 12:30:15 on the host's
// day, and point 143 is 143 × 10 s = 1430 s older.
TEST_F(RealtimeChart, DrawPutsTheRingsIntoTheirCharts) {
  Assign(2, 1, 100);
  Assign(4, 9, 1);
  Item("StatChartPeriod").Put(3);  // 10 s
  Item("StatChartDataPtr").Put(0);
  Item("StatChartStamp").Put(12 | (30 << 8) | (15 << 16));
  for (int e = 0; e < kChartRingLength; ++e) {
    Item("StatChartValues2").SetValuesAsInt(e, e * 10);
    Item("StatChartValues4").SetValuesAsInt(e, -e);
  }
  Chart->BuildChartSeries();
  Chart->DrawChart();
  const QList<QPointF> power = Chart->PowerSeries()[0]->points();
  const QList<QPointF> temperature = Chart->TemperatureSeries()[0]->points();
  ASSERT_EQ(power.size(), kChartPoints);
  ASSERT_EQ(temperature.size(), kChartPoints);
  const std::vector<std::pair<int, int>> elements = {{0, 0}, {1, 145}, {2, 144}, {143, 3}};
  for (const auto& [point, element] : elements) {
    EXPECT_DOUBLE_EQ(power[point].y(), element * 10 / 100.0) << point;
    EXPECT_DOUBLE_EQ(temperature[point].y(), -element / 10.0) << point;
  }
  const QDateTime newest(QDate(2024, 5, 20), QTime(12, 30, 15));
  EXPECT_EQ(power[0].x(), static_cast<double>(newest.toMSecsSinceEpoch()));
  EXPECT_EQ(power[143].x(), static_cast<double>(newest.addSecs(-1430).toMSecsSinceEpoch()));

  // A period outside the table draws nothing: the points stay.
  Item("StatChartPeriod").Put(9);
  // The pointer moves too, so unchanged points show that nothing was redrawn.
  Item("StatChartDataPtr").Put(50);
  Chart->DrawChart();
  EXPECT_EQ(Chart->PowerSeries()[0]->points(), power);
}

// Once the combos match the items (slot 0 on source 1, time base 5), storing writes nothing. A
// combo change shows the pending note at once. The next store writes the new source, puts 1 into
// Modified, sets the flag and hides the note.
TEST_F(RealtimeChart, StoreMarksTheConfigurationModifiedOnlyOnAChange) {
  Assign(0, 1, 100);
  Item("StatChartPeriod").Put(5);
  Controls.CoBChartTimeBase->setCurrentIndex(5);
  // Before the first read the source combos have no list: their items stay.
  bool early = false;
  Chart->StoreToItems(early);
  EXPECT_FALSE(early);
  EXPECT_EQ(Item("StatChartIndex0").GetValueAsInt(), 1);
  EXPECT_TRUE(Item("StatChartIndex0").Calls.empty());
  Chart->BuildChartSeries();
  bool modified = false;
  Chart->StoreToItems(modified);
  EXPECT_FALSE(modified);
  EXPECT_TRUE(Item("StatChartModified").Calls.empty());
  EXPECT_TRUE(Controls.LBChartPending->isHidden());

  Controls.CoBChartSeries[3]->setCurrentIndex(4);
  EXPECT_FALSE(Controls.LBChartPending->isHidden());
  Chart->StoreToItems(modified);
  EXPECT_TRUE(modified);
  EXPECT_EQ(Item("StatChartIndex3").GetValueAsInt(), 4);
  EXPECT_EQ(Item("StatChartModified").GetValueAsInt(), 1);
  EXPECT_TRUE(Controls.LBChartPending->isHidden());
}

// Slots 0 to 2 default to sources 1 to 3 and the rest to 0; a second SetDefaults finds nothing to
// change and leaves the flag false.
TEST_F(RealtimeChart, DefaultsArePeriodFiveAndTheThreePhases) {
  bool modified = false;
  Chart->SetDefaults(modified);
  EXPECT_TRUE(modified);
  EXPECT_EQ(Item("StatChartPeriod").GetValueAsInt(), kDefaultChartPeriodIndex);
  for (int s = 0; s < kChartSlots; ++s)
    EXPECT_EQ(Item("StatChartIndex" + std::to_string(s)).GetValueAsInt(), s < 3 ? s + 1 : 0);
  modified = false;
  Chart->SetDefaults(modified);
  EXPECT_FALSE(modified);
}

// Every element is 123 with divisor 100, so the line is flat at 1.23, shown with the source's name
// and kW. Hints show only after ChartMouseEnter, and BuildSourceNames runs first because the names
// are handed to TChartHints when it is made.
TEST_F(RealtimeChart, HintsShowTheValueUnderTheMouse) {
  Assign(0, 1, 100);
  Item("StatChartPeriod").Put(0);
  for (int e = 0; e < kChartRingLength; ++e) Item("StatChartValues0").SetValuesAsInt(e, 123);
  Tab.show();
  Chart->BuildChartSeries();
  Chart->DrawChart();
  QCoreApplication::processEvents();
  Chart->BuildSourceNames();
  TChartHints hints(Chart->SourceNames(), Controls.CHTemperatures);
  KChartView& view = *Controls.CHPowers;
  TKFastLineSeries& line = *Chart->PowerSeries()[0];
  const QPointF point = view.Chart()->mapToPosition(line.at(10), &line);

  // Not over a chart yet: nothing.
  hints.ChartMouseMove(view, point);
  EXPECT_EQ(hints.Hint(), nullptr);
  hints.ChartMouseEnter();
  hints.ChartMouseMove(view, point + QPointF(-1, -1));
  ASSERT_NE(hints.Hint(), nullptr);
  EXPECT_TRUE(hints.Hint()->isVisible());
  EXPECT_EQ(hints.Hint()->text().toStdString(), "IL1 (Power on phase L1) 1.23 kW");
  EXPECT_EQ(hints.HintIndex(), 10);
  // The same point again leaves the hint where it is.
  const QPoint shownAt = hints.Hint()->pos();
  hints.ChartMouseMove(view, point + QPointF(-1, 1));
  EXPECT_EQ(hints.Hint()->pos(), shownAt);
  // Three pixels off the line is no hit.
  hints.ChartMouseMove(view, point + QPointF(0, -3));
  EXPECT_FALSE(hints.Hint()->isVisible());
  EXPECT_EQ(hints.HintIndex(), -1);
  hints.ChartMouseMove(view, point);
  EXPECT_TRUE(hints.Hint()->isVisible());
  hints.ChartMouseLeave();
  EXPECT_FALSE(hints.Hint()->isVisible());
  EXPECT_FALSE(hints.HintActive());

  // A bar names its statistic kind.
  KChartView week(&Tab);
  week.setGeometry(0, 0, 600, 400);
  auto* bars = new TKBarSeries(week.Chart());
  auto* set = new QBarSet(QStringLiteral("ignored"));
  // The kind property makes the hint name the statistic kind, not the set's label; bar 1 holds
  // 2.25, shown in kWh.
  set->setProperty(kBarSetKindProperty, 0);
  *set << 1.5 << 2.25;
  bars->append(set);
  week.Chart()->addSeries(bars);
  week.Chart()->createDefaultAxes();
  week.show();
  QCoreApplication::processEvents();
  hints.ChartMouseEnter();
  hints.ChartMouseMove(week, kchart::BarRect(*bars, 0, 1).center());
  EXPECT_TRUE(hints.Hint()->isVisible());
  EXPECT_EQ(hints.Hint()->text().toStdString(), Helpers::StatKindNames()[0] + " 2.25 kWh");
  EXPECT_EQ(hints.HintIndex(), 1);
}

// ---- The chart on the statistics page ----

TEST(RealtimeChartPage, RingIsReadOncePerPeriodAfterItDelivered) {
  TFakePageHost host;
  TFakeStatHost stat(host);
  TFrmStat page(host, stat, nullptr);
  auto chartHost = std::make_unique<TChartHostFake>();
  InstallRealtimeChart(page, std::move(chartHost));
  page.Init(0);
  page.PCStat->setCurrentIndex(TFrmStat::kChartTab);
  struct TCase {
    std::int64_t Period;
    int Ticks;
    int Reads;  // after the first
  };
  // 60 s at 2 s ticks: one read per 30 ticks, not one per tick; 1 s: each tick.
  for (const TCase& c : {TCase{5, 60, 2}, TCase{0, 10, 10}}) {
    host.Item("StatChartPeriod")->Put(c.Period);
    // ResetOnRead plus one tick starts the first read; later reads are counted from there. At
    // period 5 (60 s) with 2 s ticks, 60 ticks give 2 reads, while period 0 reads on each of 10
    // ticks.
    page.ResetOnRead();
    page.TIMainTimer();
    const int first = stat.List->Reads;
    for (int tick = 0; tick < c.Ticks; ++tick) {
      stat.List->Received = true;  // each read delivers at once
      page.TIMainTimer();
    }
    EXPECT_EQ(stat.List->Reads - first, c.Reads) << c.Period;
  }
}

// On the real page the powers chart and the panel must show, wider than half the tab and not left
// of its edge.
TEST(RealtimeChartPage, ChartsAndControlsSpanTheShownTab) {
  TFakePageHost host;
  TFakeStatHost stat(host);
  TFrmStat page(host, stat, nullptr);
  InstallRealtimeChart(page, std::make_unique<TChartHostFake>());
  page.Init(0);
  page.resize(1000, 540);
  page.PCStat->setCurrentIndex(TFrmStat::kChartTab);
  page.show();
  QCoreApplication::processEvents();
  const int tabWidth = page.TSChart->contentsRect().width();
  for (QWidget* widget : std::initializer_list<QWidget*>{page.CHPowers, page.PNChart}) {
    EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    EXPECT_GT(widget->width(), tabWidth / 2) << widget->objectName().toStdString();
    EXPECT_GE(widget->mapTo(page.TSChart, QPoint(0, 0)).x(), 0);
  }
}

TEST(RealtimeChartPage, PendingNoteFollowsTheCombosAndTheDevice) {
  TFakePageHost host;
  TFakeStatHost stat(host);
  TFrmStat page(host, stat, nullptr);
  InstallRealtimeChart(page, std::make_unique<TChartHostFake>());
  page.Init(0);
  auto* note = page.findChild<QLabel*>(QStringLiteral("LBChartPending"));
  ASSERT_NE(note, nullptr);
  // The device reports source 2 for slot 0 and ReloadChart copies it into the combo, so nothing is
  // pending.
  host.Update("StatChartIndex0", 2);
  page.ReloadChart();
  EXPECT_EQ(page.CoBChartSeries[0]->currentIndex(), 2);
  EXPECT_TRUE(note->isHidden());
  page.CoBChartSeries[0]->setCurrentIndex(3);
  EXPECT_FALSE(note->isHidden());
  EXPECT_EQ(note->text().toStdString(), "Chart settings take effect after the next write.");
  // The device takes the choice (a write and a read later).
  host.Update("StatChartIndex0", 3);
  EXPECT_TRUE(note->isHidden());
}

}  // namespace
}  // namespace surpio::desk::test
