// What a spinner step and a splash step repaint: only the spinner panel and
// only the splash's gauge, not the parents behind them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <map>

#include "desktop/shell/controls/s_gauge.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/panels/connection_strip.h"

namespace surpio::desk {
namespace {

// Counts the paint events of the widgets it watches.
class TPaintCount : public QObject {
 public:
  // Installs this object as the event filter of every listed widget, so each of their events
  // passes through eventFilter before the widget sees it.
  explicit TPaintCount(std::initializer_list<QWidget*> watched) {
    for (QWidget* widget : watched) widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only paint events are counted; reading Counts for a widget that never painted inserts it
    // with zero, which is what the zero checks rely on.
    if (event->type() == QEvent::Paint) ++Counts[watched];
    // Returning false passes every event on to its widget, so counting never changes what gets
    // drawn.
    return false;
  }
  std::map<QObject*, int> Counts;
};

TEST(Repaint, ASpinnerStepPaintsTheSpinnerAlone) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* strip = new TConnectionStrip(&window);
  column->addWidget(strip);
  window.resize(400, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TsPanel* spinner = strip->PNConnRun;
  spinner->SetColor(clLime);
  // The colour change and setup paints are drained before the counter exists, so only the four
  // steps below are counted.
  QApplication::processEvents();

  // The strip's text panel is watched as well, so a sibling of the spinner can be shown to stay
  // unpainted.
  TPaintCount paints({&window, strip, spinner, strip->PNConnText});
  for (const char* step : {"-", "\\", "|", "/"}) {
    spinner->SetCaption(QString::fromLatin1(step));
    // repaint() paints at once instead of queueing an update, so four steps give four paint events
    // rather than one merged paint.
    spinner->repaint();
  }
  QApplication::processEvents();
  EXPECT_EQ(paints.Counts[spinner], 4);
  EXPECT_EQ(paints.Counts[strip], 0);
  EXPECT_EQ(paints.Counts[&window], 0);
  EXPECT_EQ(paints.Counts[strip->PNConnText], 0);
}

TEST(Repaint, ASplashStepPaintsTheGaugeNotThePicture) {
  TSplashForm splash;
  splash.Start(5);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
  QApplication::processEvents();
  // Counting starts only after the splash is exposed and its first paints are processed, so
  // start-up paints are not counted.
  TPaintCount paints({&splash, splash.Gauge()});
  for (int i = 0; i < 3; ++i) splash.Step();
  QApplication::processEvents();
  EXPECT_EQ(splash.Gauge()->Progress(), 3);
  EXPECT_EQ(paints.Counts[splash.Gauge()], 3);
  EXPECT_EQ(paints.Counts[&splash], 0);
  splash.Finish();
}

}  // namespace
}  // namespace surpio::desk
