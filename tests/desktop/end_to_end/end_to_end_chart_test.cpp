// The statistics page's real-time chart against the real runtime and the
// simulated device: the chosen sources and period reach the device with a
// write, and the chart then shows the device's rings moving. Needs an X
// server (xvfb-run); saves screenshots when SURPIO_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>

#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/stats/chart_hints.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/realtime_chart.h"
#include "desktop/stats/realtime_chart_page.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_window.h"
#include "tests/desktop/end_to_end/end_to_end_fixture.h"
#include "tests/desktop/end_to_end/end_to_end_session.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

class EndToEndChart : public EndToEnd {};

// The y values of a series' points, newest first.
std::vector<double> Values(const TKFastLineSeries& series) {
  std::vector<double> values;
  for (const QPointF& point : series.points()) values.push_back(point.y());
  return values;
}

TEST_F(EndToEndChart, TheChartTabShowsTheDevicesRingsMoving) {
  TEndToEndSession session(Bin, {.Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  TFrmStat& page = *form.StatWindow()->Page();
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  tabs->setCurrentIndex(PageIndex(tabs, &page));
  page.PCStat->setCurrentIndex(TFrmStat::kChartTab);

  // Phases 1 and 2 and the sum at 1 s; slots 5 and 6 are the device's
  // temperature probes.
  ASSERT_TRUE(WaitIdle([&] { return page.CoBChartSeries[6]->count() == 12; }, 5000));
  page.CoBChartTimeBase->setCurrentIndex(0);
  const std::array<int, 7> sources = {1, 2, 4, 0, 0, 6, 7};
  for (int s = 0; s < 7; ++s) page.CoBChartSeries[s]->setCurrentIndex(sources[s]);
  auto* note = page.findChild<QLabel*>(QStringLiteral("LBChartPending"));
  EXPECT_FALSE(note->isHidden());
  Shot(form, "chart_pending_note");
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  EXPECT_TRUE(WaitIdle([&] { return note->isHidden(); }, 5000));
  const TRealtimeChartParts parts = RealtimeChartOf(page);
  ASSERT_NE(parts.Chart, nullptr);
  EXPECT_FALSE(page.CHPowers->isHidden());
  EXPECT_FALSE(page.CHTemperatures->isHidden());

  // Two draws a few seconds apart: the newest samples moved on.
  const TKFastLineSeries& phase1 = *parts.Chart->PowerSeries()[0];
  const TKFastLineSeries& probe = *parts.Chart->TemperatureSeries()[0];
  ASSERT_TRUE(
      WaitIdle([&] { return phase1.points().size() == 144 && phase1.at(0).y() != 0; }, 8000));
  const std::vector<double> first = Values(phase1);
  ASSERT_TRUE(WaitIdle([&] { return Values(phase1) != first; }, 8000));
  EXPECT_NE(probe.at(0).y(), 0);
  EXPECT_GT(probe.at(0).y(), 20);  // degrees
  EXPECT_LT(probe.at(0).y(), 60);
  // The time axis runs back one period per point from the newest sample.
  EXPECT_EQ(phase1.at(0).x() - phase1.at(143).x(), 143 * 1000.0);
  Shot(form, "chart_tab");

  // Pictures of the other layouts, from the items as a read would leave them.
  const auto showSources = [&](const std::array<int, 7>& shown) {
    for (int s = 0; s < 7; ++s) page.FChartIndexItems[s]->SetValueAsInt(shown[s]);
    page.ReloadChart();
    QTest::qWait(100);
  };
  showSources({1, 2, 4, 3, 5, 6, 7});
  Shot(form, "chart_seven_slots");
  showSources({0, 0, 0, 0, 0, 6, 7});
  EXPECT_TRUE(page.CHPowers->isHidden());
  Shot(form, "chart_temperatures_only");
  showSources({});
  EXPECT_TRUE(page.CHTemperatures->isHidden());
  Shot(form, "chart_nothing_assigned");

  // A hint over a week bar.
  page.PCStat->setCurrentWidget(page.TSWeek);
  QTest::qWait(100);
  for (QAbstractSeries* series : page.CHWeek->Chart()->series()) {
    auto* bars = qobject_cast<TKBarSeries*>(series);
    if (bars == nullptr) continue;
    parts.Hints->ChartMouseEnter();
    parts.Hints->ShowChartHint(*page.CHWeek, kchart::BarRect(*bars, 0, 0).center());
    break;
  }
  ASSERT_NE(parts.Hints->Hint(), nullptr);
  EXPECT_TRUE(parts.Hints->Hint()->isVisible());
  EXPECT_TRUE(parts.Hints->Hint()->text().endsWith(QStringLiteral(" kWh")))
      << parts.Hints->Hint()->text().toStdString();
  QTest::qWait(200);
  if (const char* folder = std::getenv("SURPIO_SCREENSHOT_DIR")) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("week_bar_hint.png")));
  }
  parts.Hints->ChartMouseLeave();
}

}  // namespace
}  // namespace surpio::desk
