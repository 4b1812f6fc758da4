#pragma once
// The fixture of the end-to-end tests: the program against the real runtime
// library, its four plug-ins and the simulated device. A test runs only when
// SURPIO_QV_RUNTIME names the library (the plug-ins and surpio_devsim lie
// beside it); each area derives its own suite so that CTest runs the suites
// side by side.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/shell/message_box.h"

namespace surpio::desk {

class TMainForm;
namespace test {
class TConfigFolder;
class TMessageBoxes;
}  // namespace test

// Starts the simulated Surpio Tesk with more options; its terminal's path,
// empty when it did not start.
std::string StartSimulatedDevice(QProcess& device, const QStringList& options,
                                 const std::string& bin);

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
  std::string StartDevice(QProcess& device, const QStringList& options) const {
    return StartSimulatedDevice(device, options, Bin);
  }
  // A settings file whose serial driver configuration names port.
  // extra: more keys, as XML.
  void WriteSettings(const test::TConfigFolder& config, const std::string& port,
                     const std::string& extra = {}) const;
  std::string Bin;
};

// The identifier of the serial driver plug-in, as the settings file names it.
std::string DriverId(const std::string& library);
// Connects and waits until the configuration read that follows has ended.
::testing::AssertionResult ConnectAndRead(TMainForm& form, bool* progressShown = nullptr);
int Count(const std::vector<TMessageBoxCall>& calls, const std::string& text);
std::vector<std::string> ReadLines(const std::string& path);
// Writes and waits for the notice and the read-back that follows it.
::testing::AssertionResult WriteAndReadBack(TMainForm& form, test::TMessageBoxes& boxes);

}  // namespace surpio::desk
