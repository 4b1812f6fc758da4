// The program against the real runtime library, its four plug-ins and the
// simulated device. Runs only when SURPIO_QV_RUNTIME names the library (the
// plug-ins and surpio_devsim lie beside it); the connection test needs an X
// server (xvfb-run) and saves screenshots when SURPIO_SCREENSHOT_DIR is set.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/runtime_call.h"
#include "desktop/shell/main_actions.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/main_items.h"
#include "desktop/shell/s_panel.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/shell/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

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

// The identifier of the serial driver plug-in, as the settings file names it.
std::string DriverId(const std::string& library) {
  void* driver = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (driver == nullptr) return {};
  std::string id;
  if (auto* getId = reinterpret_cast<const char16_t* (*)()>(::dlsym(driver, "GetID"))) {
    for (const char16_t* c = getId(); c != nullptr && *c != 0; ++c) id += static_cast<char>(*c);
  }
  ::dlclose(driver);
  return id;
}

TEST_F(EndToEnd, EveryMainItemSymbolResolvesAgainstTheFirmwareModel) {
  ASSERT_TRUE(LoadRuntimeLibrary(std::getenv("SURPIO_QV_RUNTIME")));
  {
    TQVProjectGroup group(kNewRuntimeObject);
    std::vector<std::string> messages;
    group.Events().OnError = [&](std::int32_t, const std::string& text) { messages.push_back(text); };
    TQVProject project(group.AddProject());
    TQVPluginList loaders(project.GetDebugInfoLoaders());
    ASSERT_GE(loaders.Add(Bin + "libdbgsym_elf.so"), 0);
    const std::string model = Bin + "tesk_model.elf";
    const auto loaded = detail::CallGet<TExportId::QVProjectIQVProjectLoadDebugInfo, std::int32_t>(
        project.Handle(), model.c_str());
    ASSERT_EQ(loaded, 1) << model;
    TDataItemList list(std::make_unique<TQVDataItemList>(project.AddDataItems()));
    TMainItems items;
    items.Define(list);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      TQVDataItem& item = list.Item(i);
      const auto exists =
          detail::CallGet<TExportId::QVDataItemGetIQVDataItemSymbolExists, std::int32_t>(
              item.Handle());
      EXPECT_EQ(exists, 1) << item.GetTitle();
    }
    group.Finalize();
  }
  UnloadRuntimeLibrary();
}

TEST_F(EndToEnd, ConnectsToTheSimulatedDeviceAndShowsLiveValues) {
  QProcess device;
  device.start(QString::fromStdString(Bin + "surpio_devsim"),
               {QStringLiteral("--tesk"), QStringLiteral("--stop-on-stdin-eof")});
  ASSERT_TRUE(device.waitForStarted(5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.canReadLine(); }, 5000));
  const std::string port = device.readLine().trimmed().toStdString();
  ASSERT_FALSE(port.empty());

  test::TConfigFolder config;
  test::TMessageBoxes boxes;
  {
    std::ofstream settings(config.SettingsFile());
    settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpio_tesk_settings>"
             << "<device_drivers><device_driver><id>" << DriverId(Bin + "libttydriver.so")
             << "</id><content><serial_driver_configuration><port>" << port
             << "</port><baud_rate>9</baud_rate><data_bits>1</data_bits><stop_bits>0</stop_bits>"
                "<parity>0</parity><read_timeout>500</read_timeout>"
                "<inter_byte_timeout>5</inter_byte_timeout></serial_driver_configuration>"
                "</content></device_driver></device_drivers></surpio_tesk_settings>\n";
  }
  TSplashForm splash;
  {
    TMainForm form(splash, Bin);
    ASSERT_TRUE(WaitIdle([&] { return form.Running(); }, 5000));
    ASSERT_TRUE(boxes.Calls.empty()) << boxes.Calls.front().Text;
    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACConnect->isEnabled(); }, 5000));
    form.Actions().ACConnect->trigger();
    EXPECT_FALSE(form.FirmwareChecks().FReadAllowed);

    auto* status = form.findChild<TsPanel*>(QStringLiteral("PNConnText"));
    ASSERT_TRUE(WaitIdle(
        [&] {
          return status->Caption().startsWith(QStringLiteral(" Connected")) &&
                 status->Color() == clLime;
        },
        5000))
        << status->Caption().toStdString();

    auto* power = form.findChild<QLineEdit*>(QStringLiteral("EDPowerL1"));
    auto* clock = form.findChild<QLineEdit*>(QStringLiteral("EDTimeReg"));
    auto* firmware = form.findChild<QLineEdit*>(QStringLiteral("EDFWVersion"));
    // The fields show zeros until the first read arrives; compare real readings.
    ASSERT_TRUE(WaitIdle([&] { return !firmware->text().isEmpty(); }, 5000));
    Shot(form, "connected_1");
    const QString firstPower = power->text();
    const QString firstClock = clock->text();
    EXPECT_TRUE(WaitIdle([&] { return power->text() != firstPower; }, 5000));
    EXPECT_TRUE(WaitIdle([&] { return clock->text() != firstClock; }, 5000));
    Shot(form, "connected_2");
    EXPECT_EQ(firmware->text(), QStringLiteral("2.0.3 B1"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EDSN"))->text(),
              QStringLiteral("5e0a1c27"));

    // The device's version items allow reading and writing; a connection
    // reset withholds both until the device reports them again, also when
    // they do not change.
    EXPECT_TRUE(WaitIdle([&] { return form.FirmwareChecks().FReadAllowed; }, 5000));
    EXPECT_TRUE(form.FirmwareChecks().FWriteAllowed);
    form.ResetConnectionState(true);
    EXPECT_FALSE(form.FirmwareChecks().FReadAllowed);
    EXPECT_TRUE(WaitIdle([&] { return form.FirmwareChecks().FReadAllowed; }, 5000));

    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACDisconnect->isEnabled(); }, 2000));
    form.Actions().ACDisconnect->trigger();
    EXPECT_TRUE(WaitIdle(
        [&] { return status->Caption() == QStringLiteral(" Disconnected.") && status->Color() == clRed; },
        5000))
        << status->Caption().toStdString();
    Shot(form, "disconnected");
    const QString log = form.findChild<QPlainTextEdit*>(QStringLiteral("MELog"))->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("tqm47")));
    boxes.Answers = {1};
    form.close();
  }
  device.closeWriteChannel();
  EXPECT_TRUE(device.waitForFinished(5000));
}

}  // namespace
}  // namespace surpio::desk
