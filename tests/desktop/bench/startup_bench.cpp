// Start-up benchmark (not a test): prints the wall-clock time, in
// nanoseconds since the epoch, at which the first window has painted, then
// ends. Built twice: as the program's start-up (the same steps as
// ProgramMain, with the runtime library and plug-ins of the folder given as
// argument) and as a bare Qt window of the main window's design size.
// scripts/bench_startup.sh runs both.
#include <time.h>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef SURPIO_BENCH_MAIN_WINDOW
#include "desktop/binding/program_texts.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/window/font_warm_up.h"
#include "desktop/shell/window/main_form.h"
#endif

namespace {

long long NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// With SURPIO_BENCH_PHASES set, the times at which the start-up's steps end
// go to standard error ("name ns" lines), to tell where the time goes.
void Phase(const char* name) {
  static const bool wanted = std::getenv("SURPIO_BENCH_PHASES") != nullptr;
  if (wanted) std::fprintf(stderr, "%s %lld\n", name, NowNs());
}

// Watches every widget: the window itself may be covered by its children.
class TFirstPaint : public QObject {
 public:
  QWidget* Window = nullptr;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && Window != nullptr && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == Window) {
      Phase("painted");
      std::printf("%lld\n", NowNs());
      std::fflush(stdout);
      std::_Exit(0);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  TFirstPaint firstPaint;
#ifdef SURPIO_BENCH_MAIN_WINDOW
  using namespace surpio::desk;
  Phase("main");
  (void)Helpers::StartUp();
  TFontWarmUp fonts;
  QApplication application(argc, argv);
  fonts.Join();
  Phase("application");
  QApplication::setQuitOnLastWindowClosed(false);
  InstallMessageTable();
  TDataModuleImages images;
  Phase("images");
  TSplashForm splash;
  Phase("splash");
  const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : Helpers::ProgramDir();
  auto form = std::make_unique<TMainForm>(splash, folder);
  Phase("window_made");
  firstPaint.Window = form.get();
  application.installEventFilter(&firstPaint);
#else
  Phase("main");
  QApplication application(argc, argv);
  Phase("application");
  // The main window's design size, so both paint as many pixels.
  QMainWindow window;
  window.resize(1491, 1014);
  firstPaint.Window = &window;
  application.installEventFilter(&firstPaint);
  window.show();
#endif
  return QApplication::exec();
}
