// Idle benchmark (not a test): starts the main window over the runtime
// library and plug-ins of the folder given as first argument, connects
// (the settings file of XDG_CONFIG_HOME names the device's port), waits until
// the window shows "Connected", then prints the share of one core the whole
// process used over the following seconds (second argument, 60 by default).
// Built a second time as the reference: a bare Qt window of the main
// window's design size with an empty 10 ms timer, measured the same way.
// scripts/bench_idle.sh runs both, the first against the simulated device.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

// The bare window links Qt Widgets only: what the main window needs stays
// out of it.
#ifdef SURPIO_BENCH_MAIN_WINDOW
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QXYSeries>

#include "desktop/binding/program_texts.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_window.h"
#endif
#include "tests/desktop/wait_idle.h"

namespace {

// Checks seldom, so that waiting adds little to what is measured.
template <class Pred>
bool Wait(Pred&& ready, int ms) {
  return surpio::desk::test::WaitIdle(std::forward<Pred>(ready), ms, 50);
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core used over the given seconds, printed.
void Measure(int seconds, const char* what) {
  const double before = CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  Wait([] { return false; }, seconds * 1000);
  const double used = CpuSeconds() - before;
  const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
  std::printf("%s: %.2f %% of one core over %.0f s\n", what, 100.0 * used / elapsed, elapsed);
  std::fflush(stdout);
}

}  // namespace

#ifndef SURPIO_BENCH_MAIN_WINDOW
int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  QApplication application(argc, argv);
  QMainWindow window;
  window.resize(1491, 1014);
  window.show();
  QTimer timer;
  timer.start(10);
  Wait([] { return false; }, 5000);
  Measure(seconds, "bare Qt window with a 10 ms timer");
  return 0;
}
#else
int main(int argc, char** argv) {
  using namespace surpio::desk;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s program-folder [seconds]\n", argv[0]);
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  (void)Helpers::StartUp();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  InstallMessageTable();
  TDataModuleImages images;
  TSplashForm splash;
  auto form = std::make_unique<TMainForm>(splash, std::string(argv[1]) + "/");
  auto* status = form->findChild<TsPanel*>(QStringLiteral("PNConnText"));
  if (!Wait([&] { return form->Running() && form->Actions().ACConnect->isEnabled(); }, 10000)) {
    std::fprintf(stderr, "the window did not become ready to connect\n");
    return 1;
  }
  form->Actions().ACConnect->trigger();
  if (!Wait([&] { return status->Caption().startsWith(QStringLiteral(" Connected")); }, 10000)) {
    std::fprintf(stderr, "no connection: %s\n%s\n", status->Caption().toLocal8Bit().constData(),
                 form->findChild<QPlainTextEdit*>(QStringLiteral("MELog"))
                     ->toPlainText().toLocal8Bit().constData());
    return 1;
  }
  // Let the first full read settle before measuring.
  Wait([] { return false; }, 5000);
  std::string what = "main window, " + status->Caption().trimmed().toStdString();
  // SURPIO_BENCH_CHART_TAB=1: the real-time chart shown, its seven slots
  // assigned and sampled each second, or at the period of index
  // SURPIO_BENCH_CHART_PERIOD (written to the device first).
  if (const char* chart = std::getenv("SURPIO_BENCH_CHART_TAB"); chart != nullptr && *chart == '1') {
    TFrmStat* page = form->StatWindow()->Page();
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PCConfig"));
    tabs->setCurrentIndex(PageIndex(tabs, page));
    page->PCStat->setCurrentIndex(TFrmStat::kChartTab);
    const char* period = std::getenv("SURPIO_BENCH_CHART_PERIOD");
    page->CoBChartTimeBase->setCurrentIndex(period != nullptr ? std::atoi(period) : 0);
    for (std::size_t s = 0; s < page->CoBChartSeries.size(); ++s)
      page->CoBChartSeries[s]->setCurrentIndex(static_cast<int>(s) + 1);
    // The write's notice box is closed as it comes.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    dismiss.start(200);
    form->Actions().ACWrite->trigger();
    if (!Wait([&] { return form->Actions().ACWrite->isEnabled() && !form->Reading(); }, 30000)) {
      std::fprintf(stderr, "the chart settings were not written\n");
      return 1;
    }
    Wait([] { return false; }, 5000);
    qsizetype points = 0;
    for (KChartView* view : {page->CHPowers, page->CHTemperatures})
      for (QAbstractSeries* series : view->Chart()->series())
        if (auto* line = qobject_cast<QXYSeries*>(series); line != nullptr && line->isVisible())
          for (const QPointF& point : line->points()) points += point.y() != 0 ? 1 : 0;
    what += ", real-time chart at " + page->CoBChartTimeBase->currentText().toStdString() + " (" +
            std::to_string(points) + " non-zero points shown)";
  }
  // The script that runs this starts its line counts here.
  std::fprintf(stderr, "measuring\n");
  std::fflush(stderr);
  Measure(seconds, what.c_str());
  form->Actions().ACDisconnect->trigger();
  Wait([&] { return status->Caption() == QStringLiteral(" Disconnected."); }, 5000);
  std::_Exit(0);
}
#endif
