// The statistics page against the real runtime and the simulated device:
// the running day and the history as the device model counts them, the
// erase request and the statistics write of the configuration write.
// Needs an X server (xvfb-run); saves screenshots when
// SURPIO_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarSet>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/stats/day_chart_frame.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_window.h"
#include "tests/desktop/end_to_end/end_to_end_fixture.h"
#include "tests/desktop/end_to_end/end_to_end_session.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

class EndToEndStats : public EndToEnd {};

// Bar i of the set of a chart's series; NaN when there is none.
double Bar(KChartView* chart, int set, int i) {
  auto* series = qobject_cast<QAbstractBarSeries*>(chart->Chart()->series().value(0));
  if (series == nullptr || set >= series->count()) return std::nan("");
  return kchart::GetYValue(*series->barSets().at(set), i);
}

std::size_t FirstLine(const std::vector<std::string>& lines, const std::string& text,
                      std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

TEST_F(EndToEndStats, DayAndHistoryFollowTheDeviceEraseAndWriteReachIt) {
  TEndToEndSession session(Bin, {.WriteLog = true, .Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  const std::string writeLog = session.WriteLog();
  TFrmStat& page = *form.StatWindow()->Page();
  ASSERT_TRUE(WaitIdle([&] { return page.BUStatReset->isEnabled(); }, 5000));
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  tabs->setCurrentIndex(5);

  // The Day tab shows the running day as it counts on.
  QLineEdit* sumProd = page.FPhaseStats[3]->EDProd;
  const auto runningText = [&] {
    const std::int64_t value = page.FDayItems[3][seProd]->GetValueAsInt();
    return QString::asprintf("%.2f kWh", static_cast<double>(value / 3600) / 100);
  };
  ASSERT_TRUE(WaitIdle([&] { return sumProd->text() == runningText(); }, 5000))
      << sumProd->text().toStdString();
  // The device counts on each second; the day shown goes with it.
  const std::int64_t first = page.FDayItems[3][seProd]->GetValueAsInt();
  EXPECT_TRUE(WaitIdle(
      [&] {
        return page.FDayItems[3][seProd]->GetValueAsInt() > first &&
               sumProd->text() == runningText();
      },
      10000))
      << sumProd->text().toStdString();
  Shot(form, "stats_day");

  // Week, month and year show the device's history, newest first.
  const auto history = [&] {
    return std::array{Bar(page.CHWeek, 0, 0), Bar(page.CHMonthProd, 0, 0),
                      Bar(page.CHYearProd, 0, 0)};
  };
  ASSERT_TRUE(WaitIdle([&] { return history()[2] > 0; }, 5000));
  EXPECT_DOUBLE_EQ(Bar(page.CHWeek, 0, 6),
                   static_cast<double>(page.FWeekItems[6][3][seProd]->GetValueAsInt()) / 100);
  EXPECT_GT(Bar(page.CHMonthProd, 0, 30), 0);
  for (int tab : {2, 3, 4}) {
    page.PCStat->setCurrentIndex(tab);
    Shot(form, std::array{"", "", "stats_week", "stats_month", "stats_year"}[tab]);
  }

  // A new day on the device (its clock set to today's date): everything
  // moves one place on.
  const auto older = history();
  ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACTimeSync->isEnabled(); }, 5000));
  form.Actions().ACTimeSync->trigger();
  EXPECT_TRUE(WaitIdle(
      [&] {
        return Bar(page.CHWeek, 0, 1) == older[0] && Bar(page.CHMonthProd, 0, 1) == older[1] &&
               Bar(page.CHYearProd, 0, 1) == older[2];
      },
      10000))
      << Bar(page.CHWeek, 0, 1) << " " << older[0];
  EXPECT_TRUE(WaitIdle(
      [&] {
        const QDate today = QDate::currentDate();
        return page.CoBStatDay->itemText(0) ==
               QString::asprintf("%d.%d.%d", today.day(), today.month(), today.year());
      },
      5000))
      << page.CoBStatDay->itemText(0).toStdString();

  // Erase: No sends nothing, Yes one write of the request bit.
  boxes.Answers = {2, 1};
  page.BUStatReset->click();
  page.BUStatReset->click();
  const auto resets = [&] {
    const std::vector<std::string> lines = ReadLines(writeLog);
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("sStatCtrl.bReset:1=1") != std::string::npos;
    });
  };
  EXPECT_TRUE(WaitIdle([&] { return resets() == 1; }, 5000)) << resets();
  // The device's empty statistics come back: an empty history, and a day
  // that has consumed nothing yet draws grey full circles.
  page.PCStat->setCurrentWidget(page.TSDay);
  EXPECT_TRUE(WaitIdle(
      [&] {
        return Bar(page.CHWeek, 0, 0) == 0 && Bar(page.CHYearProd, 0, 11) == 0 &&
               page.FPhaseStats[3]->EDConsHT->text() == QStringLiteral("0.00 kWh") &&
               !page.FDayChartsPending;
      },
      10000));
  for (TFrmDayChart* chart : page.FDayCharts) EXPECT_EQ(chart->ConsPie->count(), 1);
  Shot(form, "stats_day_erased");

  // Imported statistics go with the next write, stored by their own request.
  page.SetStatUsage(1);
  page.SetStatImported();
  const std::size_t before = ReadLines(writeLog).size();
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  const std::vector<std::string> all = ReadLines(writeLog);
  const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before),
                                       all.end());
  const std::size_t disable = FirstLine(lines, "bDisableReg:1=1");
  const std::size_t week = FirstLine(lines, "sStat.asDay[6].sTotal.lProd=");
  const std::size_t store = FirstLine(lines, "sStatCtrl.bWrite:1=1");
  const std::size_t config = FirstLine(lines, "bWriteConfig:1=1");
  EXPECT_LT(disable, week);
  EXPECT_LT(week, store);
  EXPECT_LT(store, config);
  EXPECT_LT(config, lines.size());
  EXPECT_FALSE(page.StatWritePending());

  // Usage back at 0: the next write sends no statistics.
  const std::size_t second = ReadLines(writeLog).size();
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  const std::vector<std::string> after = ReadLines(writeLog);
  EXPECT_EQ(FirstLine(after, "sStat.asDay[", second), after.size());
  EXPECT_EQ(FirstLine(after, "sStatCtrl.bWrite:1=1", second), after.size());
}

}  // namespace
}  // namespace surpio::desk
