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
#include "desktop/shell/data_module_images.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/message_table.h"
#include "desktop/shell/splash_form.h"
#endif

namespace {

// Watches every widget: the window itself may be covered by its children.
class TFirstPaint : public QObject {
 public:
  QWidget* Window = nullptr;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && Window != nullptr && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == Window) {
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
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
  (void)Helpers::StartUp();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  InstallMessageTable();
  TDataModuleImages images;
  TSplashForm splash;
  const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : Helpers::ProgramDir();
  auto form = std::make_unique<TMainForm>(splash, folder);
  firstPaint.Window = form.get();
  application.installEventFilter(&firstPaint);
#else
  QApplication application(argc, argv);
  // The main window's design size, so both paint as many pixels.
  QMainWindow window;
  window.resize(1491, 1014);
  firstPaint.Window = &window;
  application.installEventFilter(&firstPaint);
  window.show();
#endif
  return QApplication::exec();
}
