#pragma once
// The fixture of the end-to-end tests: the program against the real runtime
// library, its four plug-ins and the simulated device (TEndToEndSession). A
// test runs only when SURPIO_QV_RUNTIME names the library (the plug-ins and
// surpio_devsim lie beside it); each area derives its own suite so that
// CTest runs the suites side by side.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/shell/forms/message_box.h"

namespace surpio::desk {

class TMainForm;
namespace test {
class TMessageBoxes;
}  // namespace test

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* runtime = std::getenv("SURPIO_QV_RUNTIME");
    if (runtime == nullptr || *runtime == '\0') GTEST_SKIP() << "SURPIO_QV_RUNTIME not set";
    Bin = QFileInfo(QString::fromLocal8Bit(runtime)).absolutePath().toStdString() + "/";
  }
  // Saves a picture of the widget when a screenshot folder is named.
  static void Shot(QWidget& widget, const char* name) {
    const char* folder = std::getenv("SURPIO_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0') return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
  }
  std::string Bin;
};

// Connects and waits until the configuration read that follows has ended.
::testing::AssertionResult ConnectAndRead(TMainForm& form, bool* progressShown = nullptr);
int Count(const std::vector<TMessageBoxCall>& calls, const std::string& text);
std::vector<std::string> ReadLines(const std::string& path);
// Writes and waits for the notice and the read-back that follows it.
::testing::AssertionResult WriteAndReadBack(TMainForm& form, test::TMessageBoxes& boxes);

}  // namespace surpio::desk
