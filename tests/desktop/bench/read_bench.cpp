// Configuration read benchmark (not a test): starts the main window over the
// runtime library and plug-ins of the folder given as first argument,
// connects (the settings file of XDG_CONFIG_HOME names the device's port),
// waits until the automatic read has ended, then times forced reads (the
// Read action until the read has ended). The device's own byte counts (its
// process's read and written bytes, second argument: its process id) give
// the bytes on the line both ways; at 10 bits a byte and the baud rate (third
// argument) that is the wire time the read could not beat.
// scripts/bench_read.sh runs it against the simulated device.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/binding/program_texts.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/window/main_form.h"
#include "tests/desktop/wait_idle.h"

namespace {

// The bytes a process has read and written through system calls so far.
struct TIoCount {
  std::uint64_t Read = 0;
  std::uint64_t Written = 0;
};

TIoCount IoOf(const std::string& pid) {
  std::ifstream io("/proc/" + pid + "/io");
  TIoCount count;
  for (std::string key; io >> key;) {
    std::uint64_t value = 0;
    io >> value;
    if (key == "rchar:") count.Read = value;
    if (key == "wchar:") count.Written = value;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace surpio::desk;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s program-folder device-pid baud [reads]\n", argv[0]);
    return 2;
  }
  const std::string devicePid = argv[2];
  const double baud = std::atof(argv[3]);
  const int reads = argc > 4 ? std::atoi(argv[4]) : 5;
  (void)Helpers::StartUp();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  InstallMessageTable();
  TDataModuleImages images;
  TSplashForm splash;
  auto form = std::make_unique<TMainForm>(splash, std::string(argv[1]) + "/");
  const auto wait = [](auto&& ready, int ms) { return test::WaitIdle(ready, ms, 1); };
  const auto readDone = [&] { return !form->Reading() && form->Actions().ACRead->isEnabled(); };
  if (!wait([&] { return form->Running() && form->Actions().ACConnect->isEnabled(); }, 10000)) {
    std::fprintf(stderr, "the window did not become ready to connect\n");
    return 1;
  }
  form->Actions().ACConnect->trigger();
  if (!wait(readDone, 30000)) {
    std::fprintf(stderr, "no configuration read:\n%s\n",
                 form->findChild<QPlainTextEdit*>(QStringLiteral("MELog"))
                     ->toPlainText().toLocal8Bit().constData());
    return 1;
  }
  test::WaitIdle([] { return false; }, 2000, 50);

  std::vector<double> ratios;
  for (int i = 0; i < reads; ++i) {
    const TIoCount before = IoOf(devicePid);
    QElapsedTimer clock;
    clock.start();
    form->Actions().ACRead->trigger();
    if (!wait(readDone, 30000)) {
      std::fprintf(stderr, "a read did not end\n");
      return 1;
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const TIoCount after = IoOf(devicePid);
    const std::uint64_t toDevice = after.Read - before.Read;
    const std::uint64_t fromDevice = after.Written - before.Written;
    const double wire = static_cast<double>(toDevice + fromDevice) * 10.0 / baud;
    ratios.push_back(seconds / wire);
    std::printf(
        "read %d: %.3f s, %llu bytes to the device and %llu from it, wire time %.3f s, "
        "ratio %.3f\n",
        i + 1, seconds, static_cast<unsigned long long>(toDevice),
        static_cast<unsigned long long>(fromDevice), wire, ratios.back());
    std::fflush(stdout);
    test::WaitIdle([] { return false; }, 500, 50);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("median ratio %.3f (target 1.15 or less)\n", ratios[ratios.size() / 2]);
  std::fflush(stdout);
  form->Actions().ACDisconnect->trigger();
  std::_Exit(0);
}
