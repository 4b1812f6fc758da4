// The statistics page's day, week, month and year views: the arithmetic of
// slices, scales, bar groups and dates, and the views over in-memory items.
#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QTabWidget>
#include <map>
#include <memory>

#include "desktop/stats/day_chart_frame.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_view_rules.h"
#include "desktop/widgets/chart_styles.h"
#include "tests/desktop/pages/fake_page_items.h"
#include "tests/desktop/stats/fake_stat_host.h"

namespace surpio::desk {
namespace {

// ---- Plain rules -----------------------------------------------------------------------------

TEST(StatViewRules, RestSlicesSplitTheDayAcrossPhases) {
  struct TCase {
    const char* Name;
    std::array<double, 4> Consumption;
    std::array<double, 3> Rest;
  };
  // Each phase's rest is the fourth (sum) entry minus that phase's own consumption: 6 - 1 = 5, 6 -
  // 2 = 4 and 6 - 3 = 3. A rest of zero, or one whose share rounds away, becomes kEmptySlice.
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
  // Self-consumption is production minus surplus, scaled by 0.01: (500 - 200) * 0.01 = 3. It is
  // clamped at zero.
  EXPECT_DOUBLE_EQ(SelfConsumption(500, 200), 3.0);
  EXPECT_DOUBLE_EQ(SelfConsumption(200, 500), 0.0);  // exporting more than produced
  // SelfSlice gives the difference of its two arguments, so equal values leave no slice.
  EXPECT_DOUBLE_EQ(SelfSlice(2.5, 1.25), 1.25);
  EXPECT_DOUBLE_EQ(SelfSlice(1, 1), 0.0);
  const double zeros[] = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(ProdAxisMax(zeros), kMinProdAxis);  // an all-zero day still draws
  const double bars[] = {0, 1.5, 7.25, 2, 0, 0, 3, 3};
  // The axis top is the largest bar, 7.25. kMinProdAxis is only the floor for an all-zero day.
  EXPECT_DOUBLE_EQ(ProdAxisMax(bars), 7.25);
}

TEST(StatViewRules, ValueAxisTopsAreRoundNumbers) {
  struct TCase {
    double Largest, Top;
    int Ticks;
  };
  const TCase cases[] = {
      {0, 1, 6},     {-3, 1, 6}, {0.013, 0.02, 5}, {1, 1, 6},      {1.2, 2, 5},
      {2.1, 2.5, 6}, {3, 5, 6},  {7.5, 10, 6},     {10.01, 20, 5}, {412.5, 500, 6},
  };
  for (const TCase& c : cases) {
    EXPECT_DOUBLE_EQ(NiceAxisTop(c.Largest), c.Top) << c.Largest;
    EXPECT_EQ(NiceAxisTicks(c.Top), c.Ticks) << c.Top;
  }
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
    // The week axis runs half a day past the centres of the oldest and newest bars: s - 7.5 to s -
    // 0.5.
    EXPECT_DOUBLE_EQ(dates.WeekMin, s - 7.5);
    EXPECT_DOUBLE_EQ(dates.WeekMax, s - 0.5);
    EXPECT_EQ(DateMarkText(dates.MonthX[0]), c.Yesterday);
    EXPECT_EQ(DateMarkText(dates.MonthX[30]), c.OldestMonthDay);
    EXPECT_DOUBLE_EQ(dates.MonthMin, s - 31.5);
    EXPECT_DOUBLE_EQ(dates.MonthMax, s - 0.5);
    EXPECT_EQ(MonthMarkText(dates.YearX[0]), c.NewestMonth);
    EXPECT_EQ(MonthMarkText(dates.YearX[11]), c.OldestMonth);
    // The year axis spans twelve month positions, from YearX[0] - 11.5 to YearX[0] + 0.5.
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
      {7, 700, 1},   // 100 px per day: all shown
      {31, 930, 2},  // 30 px per day
      {31, 620, 3},  // 20 px per day
      {12, 600, 2},  // 50 px per month
      {31, 0, 31},   // not laid out yet: the first only
      {31, 10, 31},  // narrower than one label
      {1, 10, 1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(LabelStep(c.Count, c.Width, kMinLabelDistance), c.Step)
        << c.Count << " in " << c.Width;
  }
}

// ---- The views over in-memory items ----------------------------------------------------------

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
// Reads the text colour from the edit's palette, which is the colour the page sets to mark a
// value.
QColor TextColour(const QLineEdit* edit) { return edit->palette().color(QPalette::Text); }

// The history chart's bar set of statistic kind k.
QBarSet* KindSet(KChartView* chart, int kind) {
  // Scans every bar series of the chart and returns the set whose kind property matches, or null
  // if none does.
  for (QAbstractSeries* series : chart->Chart()->series()) {
    if (auto* bars = qobject_cast<QBarSeries*>(series)) {
      for (QBarSet* set : bars->barSets())
        if (set->property(kBarSetKindProperty).toInt() == kind) return set;
    }
  }
  return nullptr;
}

QCategoryAxis* DateAxis(KChartView* chart) {
  const auto axes = chart->Chart()->axes(Qt::Horizontal);
  // Null when the chart has no horizontal axis or the first one is not a category axis.
  return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
}

// The date labels shown, by the bar group they stand under.
std::map<int, std::string> Labels(KChartView* chart) {
  std::map<int, std::string> shown;
  QCategoryAxis* axis = DateAxis(chart);
  // Each label is keyed by its category's end value, truncated to the index of its bar group.
  for (const QString& label : axis->categoriesLabels())
    shown[static_cast<int>(axis->endValue(label))] = label.toStdString();
  return shown;
}

class StatViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window that is not connected: the page only shows what it is given.
    Stat.IsConnected = Stat.MainReceived = Stat.MayRead = Stat.MayWrite = Stat.TabShown = false;
    Page = std::make_unique<TFrmStat>(Host, Stat, nullptr);
    Page->Init(0);
  }
  // The day's four energies of group g (raw values of the running day).
  void Day(int g, std::int64_t surplus, std::int64_t consHT, std::int64_t consLT,
           std::int64_t prod) {
    const std::string n = std::to_string(g);
    Host.Update("StatDaySurplus" + n, surplus);
    Host.Update("StatDayConsHT" + n, consHT);
    Host.Update("StatDayConsLT" + n, consLT);
    Host.Update("StatDayProd" + n, prod);
  }
  // at() throws on a group outside 0 to 3 instead of reading past the array.
  TFrmDayChart& DayChart(int g) { return *Page->FDayCharts.at(g); }

  test::TFakePageHost Host;
  test::TFakeStatHost Stat{Host};
  std::unique_ptr<TFrmStat> Page;
};

TEST_F(StatViews, RunningDayShowsWholeHundredthsOfItsCounters) {
  const QColor blue(0, 0, 255);
  struct TCase {
    std::int64_t Raw;
    const char* Shown;
    bool Blue;
    double Bar;
  };
  // The running day counts 3600 times finer than the stored days.
  const TCase cases[] = {
      // Below one unit: the edit shows 0, drawn blue; the chart rounds.
      {3599, "0.00 kWh", true, 0.01},
      {3600, "0.01 kWh", false, 0.01},
      {150 * 3600, "1.50 kWh", false, 1.5},
  };
  for (const TCase& c : cases) {
    Host.Update("StatDayProd0", c.Raw);
    EXPECT_EQ(Text(Page->FPhaseStats[0]->EDProd), c.Shown) << c.Raw;
    EXPECT_EQ(TextColour(Page->FPhaseStats[0]->EDProd) == blue, c.Blue) << c.Raw;
    EXPECT_NEAR(DayChart(0).GetBar(0), c.Bar, 1e-9) << c.Raw;
  }
  Host.Update("StatDayOutput4", 3599);
  EXPECT_EQ(Text(Page->FOutDayStats[4]->EDOut), "0.00 kWh");
  EXPECT_EQ(TextColour(Page->FOutDayStats[4]->EDOut), blue);
  Host.Update("StatDayInput0", 3600 * 1234);
  EXPECT_EQ(Text(Page->FInDayStats[0]->EDIn), "12.34 kWh");
  // A running-day input value is expected in red.
  EXPECT_EQ(TextColour(Page->FInDayStats[0]->EDIn), QColor(255, 0, 0));
}

TEST_F(StatViews, DayChartsShareOneScaleAndSplitConsumption) {
  // Converts kWh to raw running-day counts: h(4) = 4 * 100 * 3600 = 1440000.
  const auto h = [](double kwh) { return static_cast<std::int64_t>(kwh * 100 * 3600); };
  Day(0, h(1), h(2), h(0.5), h(4));  // self-consumption 3
  Day(1, 0, h(1), 0, 0);
  Day(2, 0, 0, 0, h(9));
  Day(3, h(1), h(3), h(0.5), h(13));
  // The axis top is shared by all four day charts and set by the largest production, 13 in group
  // 3.
  for (int g = 0; g < 4; ++g) EXPECT_DOUBLE_EQ(DayChart(g).ProdAxisMax(), 13) << g;
  EXPECT_DOUBLE_EQ(DayChart(0).GetSlice(kSliceSelf), 3);
  // Group 2 has no surplus, so all 9 produced is self-consumption.
  EXPECT_DOUBLE_EQ(DayChart(2).GetSlice(kSliceSelf), 9);
  // Phase totals 5.5, 1 and 9 of 15.5: each pie's grey is the others' part.
  EXPECT_DOUBLE_EQ(DayChart(0).GetSlice(kSliceRest), 10);
  EXPECT_DOUBLE_EQ(DayChart(1).GetSlice(kSliceRest), 14.5);
  EXPECT_DOUBLE_EQ(DayChart(2).GetSlice(kSliceRest), 6.5);
}

TEST_F(StatViews, AllZeroDayDrawsFourGreyCircles) {
  Page->ShowRunningDay();
  Page->Refresh();
  for (int g = 0; g < 4; ++g) {
    const TFrmDayChart& chart = DayChart(g);
    // With nothing consumed, the pie holds a single grey slice.
    ASSERT_EQ(chart.ConsPie->count(), 1) << g;
    EXPECT_EQ(chart.ConsPie->slices().at(0)->color(), QColor(0x80, 0x80, 0x80)) << g;
    EXPECT_DOUBLE_EQ(chart.GetSlice(kSliceRest), kEmptySlice) << g;
    EXPECT_DOUBLE_EQ(chart.ProdAxisMax(), kMinProdAxis) << g;
  }
}

TEST_F(StatViews, PhaseWithNearlyAllConsumptionKeepsNoGrey) {
  // Group 0 consumes 9.99 of the sum group's 10.00: a share of 359.64 degrees, which rounds to the
  // full circle, so it has no grey.
  Day(0, 0, 999 * 3600, 0, 0);
  Day(1, 0, 1 * 3600, 0, 0);
  Day(3, 0, 1000 * 3600, 0, 0);
  EXPECT_DOUBLE_EQ(DayChart(0).GetSlice(kSliceRest), kEmptySlice);
  // Group 1 consumes 0.01, so its rest is 10 - 0.01 = 9.99.
  EXPECT_NEAR(DayChart(1).GetSlice(kSliceRest), 9.99, 1e-9);
}

TEST_F(StatViews, StoredDayStaysShownWhileTheRunningDayMoves) {
  Host.Update("StatWeekProd2_1", 1234);
  Host.Update("StatWeekOutput2_0", 250);
  Host.Update("StatWeekOutput2_1", 0);
  Page->CoBStatDayChange(3);
  EXPECT_EQ(Page->FShownDay, 2);
  EXPECT_EQ(Page->CoBStatDay->currentIndex(), 3);
  // Stored-day values use divisor 1, so 1234 raw shows as 12.34 kWh.
  EXPECT_EQ(Text(Page->FPhaseStats[1]->EDProd), "12.34 kWh");  // divisor 1
  EXPECT_EQ(Text(Page->FOutDayStats[0]->EDOut), "2.50 kWh");
  // Stored output 1 is zero, so it is drawn blue.
  EXPECT_EQ(TextColour(Page->FOutDayStats[1]->EDOut), QColor(0, 0, 255));

  Host.Update("StatDayProd1", 3600 * 777);
  Host.Update("StatDayOutput0", 3600 * 777);
  // Running-day updates do not replace the values of a picked stored day.
  EXPECT_EQ(Text(Page->FPhaseStats[1]->EDProd), "12.34 kWh");
  EXPECT_EQ(Text(Page->FOutDayStats[0]->EDOut), "2.50 kWh");

  // Going back to index 0 shows the running day's latest values, 3600 * 777 raw, or 7.77 kWh.
  Page->CoBStatDayChange(0);
  EXPECT_EQ(Page->FShownDay, -1);
  EXPECT_EQ(Text(Page->FPhaseStats[1]->EDProd), "7.77 kWh");
  EXPECT_EQ(Text(Page->FOutDayStats[0]->EDOut), "7.77 kWh");
}

TEST_F(StatViews, HistoryChartsTakeTheSumGroupAndSelfConsumption) {
  struct TCase {
    const char* Prod;
    const char* Surplus;
    const char* ConsHT;
    KChartView* ProdChart;
    KChartView* ConsChart;
    int Index;
  };
  const TCase cases[] = {
      {"StatWeekProd4_3", "StatWeekSurplus4_3", "StatWeekConsHT4_3", Page->CHWeek, Page->CHWeek, 4},
      {"StatMonthProd30", "StatMonthSurplus30", "StatMonthConsHT30", Page->CHMonthProd,
       Page->CHMonthCons, 30},
      {"StatYearProd11", "StatYearSurplus11", "StatYearConsHT11", Page->CHYearProd,
       Page->CHYearCons, 11},
  };
  for (const TCase& c : cases) {
    // Either order of production and surplus gives the same self-consumption.
    Host.Update(c.Surplus, 200);
    Host.Update(c.Prod, 500);
    Host.Update(c.ConsHT, 125);
    // History values use multiplier 0.01: 500 shows as 5, 200 as 2 and 125 as 1.25, and
    // self-consumption is 5 - 2 = 3.
    EXPECT_DOUBLE_EQ(KindSet(c.ProdChart, kKindProduced)->at(c.Index), 5) << c.Prod;
    EXPECT_DOUBLE_EQ(KindSet(c.ProdChart, kKindSurplus)->at(c.Index), 2) << c.Prod;
    EXPECT_DOUBLE_EQ(KindSet(c.ConsChart, kKindSelfCons)->at(c.Index), 3) << c.Prod;
    EXPECT_DOUBLE_EQ(KindSet(c.ConsChart, kKindConsHT)->at(c.Index), 1.25) << c.Prod;
    Host.Update(c.Surplus, 700);  // more surplus than production
    // Surplus 700 is more than production 500, so self-consumption is clamped to 0.
    EXPECT_DOUBLE_EQ(KindSet(c.ConsChart, kKindSelfCons)->at(c.Index), 0) << c.Prod;
  }
  // A phase group of a stored day waits until its day is picked.
  Host.Update("StatWeekProd0_1", 900);
  // Group 1 of stored day 0 is not the sum group, so bar 0 stays at 0.
  EXPECT_DOUBLE_EQ(KindSet(Page->CHWeek, kKindProduced)->at(0), 0);
}

TEST_F(StatViews, BarSetsStandInKindOrder) {
  struct TCase {
    KChartView* Chart;
    std::vector<int> Kinds;
    int Points;
    double Width;
  };
  const TCase cases[] = {
      {Page->CHWeek, {0, 1, 2, 3, 4}, 7, 0.80}, {Page->CHMonthProd, {0, 1}, 31, 0.66},
      {Page->CHMonthCons, {2, 3, 4}, 31, 0.75}, {Page->CHYearProd, {0, 1}, 12, 0.66},
      {Page->CHYearCons, {2, 3, 4}, 12, 0.75},
  };
  for (const TCase& c : cases) {
    const auto series = c.Chart->Chart()->series();
    ASSERT_EQ(series.size(), 1);
    auto* bars = qobject_cast<TKBarSeries*>(series.first());
    ASSERT_NE(bars, nullptr);
    EXPECT_DOUBLE_EQ(bars->barWidth(), c.Width);
    ASSERT_EQ(bars->count(), static_cast<int>(c.Kinds.size()));
    for (std::size_t k = 0; k < c.Kinds.size(); ++k) {
      QBarSet* set = bars->barSets().at(static_cast<int>(k));
      EXPECT_EQ(set->property(kBarSetKindProperty).toInt(), c.Kinds[k]);
      EXPECT_EQ(set->color(), Helpers::StatKindColors().at(c.Kinds[k]));
      EXPECT_EQ(set->label().toStdString(), Helpers::StatKindNames().at(c.Kinds[k]));
      EXPECT_EQ(set->count(), c.Points);
    }
    // One label place per bar group, group i at x = i.
    EXPECT_DOUBLE_EQ(DateAxis(c.Chart)->min(), -0.5);
    EXPECT_DOUBLE_EQ(DateAxis(c.Chart)->max(), c.Points - 0.5);
  }
}

TEST_F(StatViews, DateStampRenewsDayTextsAndNewestLeftLabels) {
  // The stamp is 1 March 2024, packed as year << 16, month << 8 and day.
  Host.Update("StatDateStamp", 2024 << 16 | 3 << 8 | 1);
  EXPECT_EQ(Page->CoBStatDay->itemText(0).toStdString(), "1.3.2024");
  EXPECT_EQ(Page->CoBStatDay->itemText(1).toStdString(), "29.2.2024");
  // Combo entry 7 is the oldest stored day, seven days before 1.3.2024.
  EXPECT_EQ(Page->CoBStatDay->itemText(7).toStdString(), "23.2.2024");
  // The newest stands left, whatever the thinning.
  EXPECT_EQ(Labels(Page->CHWeek).at(0), "29.2.2024");
  EXPECT_EQ(Labels(Page->CHMonthCons).at(0), "29.2.2024");
  // The year chart's newest month is the month of yesterday, February.
  EXPECT_EQ(Labels(Page->CHYearProd).at(0), "02-2024");
  // The date arriving brings the running day back.
  Page->CoBStatDayChange(5);
  Host.Update("StatDateStamp", 2024 << 16 | 3 << 8 | 2);
  EXPECT_EQ(Page->FShownDay, -1);
  // A new date stamp sets the combo back to entry 0 and the page back to the running day.
  EXPECT_EQ(Page->CoBStatDay->currentIndex(), 0);
}

TEST_F(StatViews, NarrowChartsThinTheirDateLabels) {
  Host.Update("StatDateStamp", 2024 << 16 | 3 << 8 | 1);
  KChartView* chart = Page->CHMonthProd;
  for (const int width : {1200, 450}) {
    chart->resize(width, 240);
    // The chart is resized along with its view, and events are processed so the plot area and the
    // label layout are redone before they are read.
    chart->Chart()->resize(chart->size());
    QCoreApplication::processEvents();
    const std::map<int, std::string> shown = Labels(chart);
    ASSERT_FALSE(shown.empty()) << width;
    EXPECT_EQ(shown.begin()->second, "29.2.2024") << width;  // the newest day keeps its label
    const double perGroup = chart->Chart()->plotArea().width() / kMonthDays;
    // Starting a whole month-width to the left lets the first label pass the spacing check
    // whatever its group.
    int previous = -kMonthDays;
    for (const auto& [group, text] : shown) {
      // The distance between neighbouring labels, in groups times pixels per group, must reach
      // kMinLabelDistance at both widths.
      EXPECT_GE((group - previous) * perGroup, kMinLabelDistance) << width << " " << text;
      previous = group;
    }
    // The labels the chart draws are whole dates, never cut short.
    int drawn = 0;
    for (QGraphicsItem* item : chart->scene()->items()) {
      auto* label = dynamic_cast<QGraphicsTextItem*>(item);
      if (label == nullptr || !label->isVisible()) continue;
      const std::string text = label->toPlainText().toStdString();
      // Only texts containing a dot count, so only date labels are checked for "...", the mark of
      // a cut-short text.
      if (text.find('.') == std::string::npos) continue;
      EXPECT_EQ(text.find("..."), std::string::npos) << width << " " << text;
      ++drawn;
    }
    EXPECT_GT(drawn, 0) << width;
  }
  // A wide chart still labels most weeks.
  chart->resize(1200, 240);
  chart->Chart()->resize(chart->size());
  QCoreApplication::processEvents();
  // At 1200 px the month chart keeps at least six date labels.
  EXPECT_GE(Labels(chart).size(), 6u);
}

TEST_F(StatViews, DoubleClickShowsTheDayTab) {
  Host.Update("StatWeekProd2_3", 800);
  Page->PCStat->setCurrentWidget(Page->TSMonth);
  // Month day 10 is older than the stored days: the day shown stays.
  Page->ChartDblClick(Page->CHMonthProd, 10);
  EXPECT_EQ(Page->PCStat->currentWidget(), Page->TSDay);
  EXPECT_EQ(Page->FShownDay, -1);

  // Through the bar under the mouse: Cons. HT (the fourth set) of stored day 2.
  Host.Update("StatWeekConsHT2_3", 500);
  KChartView* week = Page->CHWeek;
  week->resize(900, 480);
  week->Chart()->resize(week->size());
  QCoreApplication::processEvents();
  const auto* bars = qobject_cast<QBarSeries*>(week->Chart()->series().first());
  // Rectangle of set 3 (ConsHT) in bar group 2, available only after the layout above.
  const QRectF bar = kchart::BarRect(*bars, 3, 2);
  ASSERT_FALSE(bar.isEmpty());
  Page->PCStat->setCurrentWidget(Page->TSWeek);
  // A point 20 px above the bar hits no bar, so the week tab stays current.
  emit week->DoubleClicked(QPointF(bar.center().x(), bar.top() - 20));  // above it: a miss
  EXPECT_EQ(Page->PCStat->currentWidget(), Page->TSWeek);
  emit week->DoubleClicked(bar.center());
  EXPECT_EQ(Page->PCStat->currentWidget(), Page->TSDay);
  // A hit opens stored day 2, and StatWeekProd2_3 = 800 shows in group 3's frame as 8.00 kWh.
  EXPECT_EQ(Page->FShownDay, 2);
  EXPECT_EQ(Text(Page->FPhaseStats[3]->EDProd), "8.00 kWh");
}

TEST_F(StatViews, PhaseFramesNameTheirGroup) {
  // CaptionPhaseFrames is called directly here, without loading a language, and the defaults give
  // the phase frames and the note their captions.
  Page->CaptionPhaseFrames();
  EXPECT_EQ(Page->FPhaseStats[0]->LBPhase->text().toStdString(), "Phase L1");
  // The last frame is the sum group, named for all three phases.
  EXPECT_EQ(Page->FPhaseStats[3]->LBPhase->text().toStdString(), "Total L1+L2+L3");
  EXPECT_EQ(Page->LBStatNote->text().toStdString(),
            "Estimated values only! No exact data from utility meters available!");
}

}  // namespace
}  // namespace surpio::desk
