// The program against the real runtime library, its four plug-ins and the
// simulated device. Runs only when SURPIO_QV_RUNTIME names the library (the
// plug-ins and surpio_devsim lie beside it); the connection test needs an X
// server (xvfb-run) and saves screenshots when SURPIO_SCREENSHOT_DIR is set.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QComboBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QDateTime>
#include <QLocale>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/runtime_call.h"
#include "desktop/pages/page_frames.h"
#include "desktop/shell/com_config_form.h"
#include "desktop/shell/k_log.h"
#include "desktop/shell/main_actions.h"
#include "desktop/shell/message_table.h"
#include "desktop/shell/progress_form.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/main_items.h"
#include "desktop/shell/s_panel.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/shell/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

// Starts the simulated Surpio Tesk with more options; its terminal's path,
// empty when it did not start.
std::string StartSimulatedDevice(QProcess& device, const QStringList& options,
                                 const std::string& bin);

// Shared fixture for the end-to-end tests. SetUp skips a test unless SURPIO_QV_RUNTIME names the
// runtime library, and Bin becomes that library's folder with a trailing slash. The plug-ins, the
// ELF model and surpio_devsim are all looked up under Bin.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* runtime = std::getenv("SURPIO_QV_RUNTIME");
    // An unset or empty variable skips the test rather than failing it.
    if (runtime == nullptr || *runtime == '\0') GTEST_SKIP() << "SURPIO_QV_RUNTIME not set";
    Bin = QFileInfo(QString::fromLocal8Bit(runtime)).absolutePath().toStdString() + "/";
  }
  // Saves a picture of the widget when a screenshot folder is named.
  static void Shot(QWidget& widget, const char* name) {
    const char* folder = std::getenv("SURPIO_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0') return;
    // mkpath creates the screenshot folder and any missing parents before the picture is saved
    // into it.
    QDir().mkpath(QString::fromLocal8Bit(folder));
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
  }
  // Starts the simulated device from Bin.
  std::string StartDevice(QProcess& device, const QStringList& options) const {
    return StartSimulatedDevice(device, options, Bin);
  }
  // A settings file whose serial driver configuration names port.
  void WriteSettings(const test::TConfigFolder& config, const std::string& port) const;
  // Folder of the runtime library, ending in "/" so that file names can be appended directly.
  std::string Bin;
};

// The identifier of the serial driver plug-in, as the settings file names it.
std::string DriverId(const std::string& library) {
  // RTLD_LOCAL keeps the plug-in's symbols out of the global namespace. A library that does not
  // load yields an empty identifier, and so does one without GetID.
  void* driver = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (driver == nullptr) return {};
  std::string id;
  if (auto* getId = reinterpret_cast<const char16_t* (*)()>(::dlsym(driver, "GetID"))) {
    // GetID returns a zero-terminated UTF-16 string. Each unit is narrowed to one char, so only
    // ASCII identifiers come through intact. The copy must finish before dlclose, because the
    // string lives in the plug-in's memory.
    for (const char16_t* c = getId(); c != nullptr && *c != 0; ++c) id += static_cast<char>(*c);
  }
  ::dlclose(driver);
  return id;
}

std::string StartSimulatedDevice(QProcess& device, const QStringList& options,
                                 const std::string& bin) {
  // --stop-on-stdin-eof ties the device's lifetime to its input channel. The caller's options
  // follow the fixed ones.
  device.start(QString::fromStdString(bin + "surpio_devsim"),
               QStringList{QStringLiteral("--tesk"), QStringLiteral("--stop-on-stdin-eof")} + options);
  if (!device.waitForStarted(5000)) return {};
  // The device's first output line is its terminal path. If no line comes within 5 s, the result
  // is empty, just as when the process fails to start.
  if (!QTest::qWaitFor([&] { return device.canReadLine(); }, 5000)) return {};
  // trimmed drops the newline, so the path can go straight into the settings file.
  return device.readLine().trimmed().toStdString();
}

void EndToEnd::WriteSettings(const test::TConfigFolder& config, const std::string& port) const {
  std::ofstream settings(config.SettingsFile());
  // The driver entry is keyed by the serial plug-in's own identifier. This lets the program hand
  // this port to that plug-in on load.
  settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpio_tesk_settings>"
           << "<device_drivers><device_driver><id>" << DriverId(Bin + "libttydriver.so")
           << "</id><content><serial_driver_configuration><port>" << port
           << "</port><baud_rate>9</baud_rate><data_bits>1</data_bits><stop_bits>0</stop_bits>"
              "<parity>0</parity><read_timeout>500</read_timeout>"
              "<inter_byte_timeout>5</inter_byte_timeout></serial_driver_configuration>"
              "</content></device_driver></device_drivers></surpio_tesk_settings>\n";
}

// Checks that every item TMainItems defines names a symbol present in tesk_model.elf.
TEST_F(EndToEnd, EveryMainItemSymbolResolvesAgainstTheFirmwareModel) {
  // Loads the runtime directly, without the main form.
  ASSERT_TRUE(LoadRuntimeLibrary(std::getenv("SURPIO_QV_RUNTIME")));
  {
    TQVProjectGroup group(kNewRuntimeObject);
    std::vector<std::string> messages;
    // Gathers the runtime's error texts for this scope.
    group.Events().OnError = [&](std::int32_t, const std::string& text) { messages.push_back(text); };
    TQVProject project(group.AddProject());
    TQVPluginList loaders(project.GetDebugInfoLoaders());
    // A negative index from Add means the ELF debug-info loader did not load.
    ASSERT_GE(loaders.Add(Bin + "libdbgsym_elf.so"), 0);
    const std::string model = Bin + "tesk_model.elf";
    const auto loaded = detail::CallGet<TExportId::QVProjectIQVProjectLoadDebugInfo, std::int32_t>(
        project.Handle(), model.c_str());
    // A result of 1 means the model's debug information was loaded. Other values fail with the
    // model path shown.
    ASSERT_EQ(loaded, 1) << model;
    TDataItemList list(std::make_unique<TQVDataItemList>(project.AddDataItems()));
    TMainItems items;
    items.Define(list);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      TQVDataItem& item = list.Item(i);
      const auto exists =
          detail::CallGet<TExportId::QVDataItemGetIQVDataItemSymbolExists, std::int32_t>(
              item.Handle());
      // A missing symbol is reported by the item's title, so one run lists every unresolved item.
      EXPECT_EQ(exists, 1) << item.GetTitle();
    }
    // The group is finalized and the wrappers leave scope before UnloadRuntimeLibrary. Unloading
    // first would leave their destructors calling into an unloaded library.
    group.Finalize();
  }
  UnloadRuntimeLibrary();
}

// Connects through the configured terminal, checks that the displayed values change, and then
// disconnects.
TEST_F(EndToEnd, ConnectsToTheSimulatedDeviceAndShowsLiveValues) {
  QProcess device;
  const std::string port = StartDevice(device, {});
  ASSERT_FALSE(port.empty());

  test::TConfigFolder config;
  test::TMessageBoxes boxes;
  WriteSettings(config, port);
  TSplashForm splash;
  {
    TMainForm form(splash, Bin);
    ASSERT_TRUE(WaitIdle([&] { return form.Running(); }, 5000));
    // Any message box during start-up fails the test, and the first box's text is printed.
    ASSERT_TRUE(boxes.Calls.empty()) << boxes.Calls.front().Text;
    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACConnect->isEnabled(); }, 5000));
    form.Actions().ACConnect->trigger();
    // Right after connecting, reading is still withheld until the device has reported its version
    // items.
    EXPECT_FALSE(form.FirmwareChecks().FReadAllowed);

    auto* status = form.findChild<TsPanel*>(QStringLiteral("PNConnText"));
    ASSERT_TRUE(WaitIdle(
        [&] {
          // The status counts as connected only when the caption begins with " Connected" and the
          // panel is lime. A caption alone does not pass.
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
    // Two distinct readings prove that polling continues after the first read arrives.
    EXPECT_TRUE(WaitIdle([&] { return power->text() != firstPower; }, 5000));
    EXPECT_TRUE(WaitIdle([&] { return clock->text() != firstClock; }, 5000));
    Shot(form, "connected_2");
    // These are the fixed version and serial number that the simulated Tesk reports.
    EXPECT_EQ(firmware->text(), QStringLiteral("2.0.3 B1"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EDSN"))->text(),
              QStringLiteral("5e0a1c27"));

    // The device's version items allow reading and writing; a connection
    // reset withholds both until the device reports them again, also when
    // they do not change.
    EXPECT_TRUE(WaitIdle([&] { return form.FirmwareChecks().FReadAllowed; }, 5000));
    EXPECT_TRUE(form.FirmwareChecks().FWriteAllowed);
    // Passing true also clears the read permission. It must return from the next version report
    // even though the values are the same as before.
    form.ResetConnectionState(true);
    EXPECT_FALSE(form.FirmwareChecks().FReadAllowed);
    EXPECT_TRUE(WaitIdle([&] { return form.FirmwareChecks().FReadAllowed; }, 5000));

    // Disconnect may enable a little after the read permission returns, hence the wait.
    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACDisconnect->isEnabled(); }, 2000));
    form.Actions().ACDisconnect->trigger();
    EXPECT_TRUE(WaitIdle(
        [&] { return status->Caption() == QStringLiteral(" Disconnected.") && status->Color() == clRed; },
        5000))
        << status->Caption().toStdString();
    Shot(form, "disconnected");
    const QString log = form.findChild<QPlainTextEdit*>(QStringLiteral("MELog"))->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("tqm47")));
    // The one queued answer is for the box the form shows when it closes.
    boxes.Answers = {1};
    form.close();
  }
  device.closeWriteChannel();
  EXPECT_TRUE(device.waitForFinished(5000));
}

// Connects and waits until the configuration read that follows has ended.
::testing::AssertionResult ConnectAndRead(TMainForm& form, bool* progressShown = nullptr) {
  // Connect is enabled only once the form has loaded its driver configuration.
  if (!WaitIdle([&] { return form.Actions().ACConnect->isEnabled(); }, 5000))
    return ::testing::AssertionFailure() << "Connect never enabled";
  form.Actions().ACConnect->trigger();
  bool shown = false;
  const bool read = WaitIdle(
      [&] {
        const TProgressFrame* frame = form.Progress().Frame("read");
        // shown is latched because the read progress may appear and vanish between two polls. A
        // single true sighting is enough.
        shown = shown || (frame != nullptr && form.Progress().isVisible());
        // The read counts as ended when Write is enabled and the form is no longer reading. Either
        // one alone can still be true in the middle of a read.
        return form.Actions().ACWrite->isEnabled() && !form.Reading();
      },
      15000);
  // progressShown is optional. It is filled even when the read times out.
  if (progressShown != nullptr) *progressShown = shown;
  if (!read) return ::testing::AssertionFailure() << "the configuration read never ended";
  return ::testing::AssertionSuccess();
}

// Counts boxes whose text equals text exactly, not ones that merely contain it.
int Count(const std::vector<TMessageBoxCall>& calls, const std::string& text) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                         [&](const TMessageBoxCall& c) { return c.Text == text; }));
}

// A log that does not exist yet gives an empty vector, because the stream fails and getline never
// succeeds.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Writes and waits for the notice and the read-back that follows it.
::testing::AssertionResult WriteAndReadBack(TMainForm& form, test::TMessageBoxes& boxes) {
  const std::string written = Message(TMsg::InfConfigWritten);
  // Both notice counts are taken before the notice can appear. The notice comes only at a later
  // idle step, so counting the failure notice just after the trigger still precedes it.
  const int before = Count(boxes.Calls, written);
  if (!WaitIdle([&] { return form.Actions().ACWrite->isEnabled(); }, 5000))
    return ::testing::AssertionFailure() << "Write never enabled";
  form.Actions().ACWrite->trigger();
  const std::string failed = Message(TMsg::ErrConfigWrite);
  const int failedBefore = Count(boxes.Calls, failed);
  // The notice comes at an idle step after the write has ended.
  if (!WaitIdle(
          [&] {
            // The wait ends on either notice. A failure therefore returns at once instead of after
            // 15 s.
            return Count(boxes.Calls, written) > before || Count(boxes.Calls, failed) > failedBefore;
          },
          15000) ||
      Count(boxes.Calls, written) != before + 1) {
    return ::testing::AssertionFailure()
           << "no single written notice; last box: "
           << (boxes.Calls.empty() ? std::string() : boxes.Calls.back().Text);
  }
  // Write re-enables only after the read-back that follows the write has ended.
  if (!WaitIdle([&] { return form.Actions().ACWrite->isEnabled() && !form.Reading(); }, 15000))
    return ::testing::AssertionFailure() << "the read-back never ended";
  // This is checked again after the read-back, because a second notice or an error might arrive
  // during it.
  if (Count(boxes.Calls, written) != before + 1 || Count(boxes.Calls, failed) != failedBefore)
    return ::testing::AssertionFailure() << "a second notice or an error after the notice";
  return ::testing::AssertionSuccess();
}

// Covers a write with read-back, saving and reopening a configuration file, a write with reset,
// the time sync, clearing the error log, and a sync directly before a write.
TEST_F(EndToEnd, ReadsEditsWritesAndStoresTheConfiguration) {
  QTemporaryDir folder;
  const std::string writeLog = folder.filePath(QStringLiteral("writes.log")).toStdString();
  QProcess device;
  const std::string port =
      StartDevice(device, {QStringLiteral("--write-log"), QString::fromStdString(writeLog)});
  ASSERT_FALSE(port.empty());
  test::TConfigFolder config;
  test::TMessageBoxes boxes;
  WriteSettings(config, port);
  TSplashForm splash;
  {
    TMainForm form(splash, Bin);
    ASSERT_TRUE(WaitIdle([&] { return form.Running(); }, 5000));
    bool progressShown = false;
    ASSERT_TRUE(ConnectAndRead(form, &progressShown));
    EXPECT_TRUE(progressShown);
    const auto edit = [&](const char* name) {
      return form.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    // Formats an empty error line and takes its third space-separated field as the mark. Any log
    // line at error level then contains that mark.
    const QString errorMark = TKLog::FormatLine(TKLog::kError, "").section(QLatin1Char(' '), 2, 2);
    auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("MELog"));

    // An edit written: stored by the device, shown again by the read-back.
    edit("EDPowerOffset")->setText(QStringLiteral("1.250 kW"));
    edit("EDDesc")->setText(QStringLiteral("Loft heater"));
    ASSERT_TRUE(WriteAndReadBack(form, boxes));
    EXPECT_EQ(edit("EDPowerOffset")->text(), QStringLiteral("1.25 kW"));
    EXPECT_EQ(edit("EDDesc")->text(), QStringLiteral("Loft heater"));
    EXPECT_EQ(Count(boxes.Calls, Message(TMsg::ErrConfigWrite)), 0);
    const std::vector<std::string> writes = ReadLines(writeLog);
    ASSERT_GE(writes.size(), 3u);
    // Every write chain begins with bDisableReg set and ends with bWriteConfig set. At least three
    // lines means there is something between the two.
    EXPECT_NE(writes.front().find("bDisableReg:1=1"), std::string::npos) << writes.front();
    EXPECT_NE(writes.back().find("bWriteConfig:1=1"), std::string::npos) << writes.back();
    const auto wrote = [&](const std::string& text) {
      return std::any_of(writes.begin(), writes.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(wrote("=125")) << "PowerOffset in hundredths";
    EXPECT_TRUE(wrote("\"Loft heater\""));

    // A saved configuration, opened again after an edit and written: the
    // device holds the file's values.
    const std::string spz = folder.filePath(QStringLiteral("device.spz")).toStdString();
    form.SaveConfiguration(spz);
    edit("EDPowerOffset")->setText(QStringLiteral("3 kW"));
    // The file was saved with 1.25 kW, so opening it must replace the unsaved 3 kW edit.
    ASSERT_TRUE(form.OpenConfiguration(spz));
    ASSERT_TRUE(
        WaitIdle([&] { return edit("EDPowerOffset")->text() == QStringLiteral("1.25 kW"); }, 5000))
        << edit("EDPowerOffset")->text().toStdString();
    ASSERT_TRUE(WriteAndReadBack(form, boxes));
    EXPECT_EQ(edit("EDPowerOffset")->text(), QStringLiteral("1.25 kW"));
    EXPECT_EQ(edit("EDDesc")->text(), QStringLiteral("Loft heater"));

    // With a reset after storing, the device restarts and keeps what it stored.
    form.findChild<QCheckBox*>(QStringLiteral("CBReset"))->setChecked(true);
    edit("EDPowerOffset")->setText(QStringLiteral("-2.5 kW"));
    ASSERT_TRUE(WriteAndReadBack(form, boxes));
    // A negative offset comes back with two decimals, for example -2.5 becomes "-2.50 kW".
    EXPECT_EQ(edit("EDPowerOffset")->text(), QStringLiteral("-2.50 kW"));
    EXPECT_EQ(edit("EDDesc")->text(), QStringLiteral("Loft heater"));
    // The reset box is cleared again so that later writes do not restart the device.
    form.findChild<QCheckBox*>(QStringLiteral("CBReset"))->setChecked(false);

    // The device clock follows the PC's.
    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACTimeSync->isEnabled(); }, 5000));
    form.Actions().ACTimeSync->trigger();
    // Distance between the device clock and the PC clock on a 24 h circle. For example, 23:59:59
    // against 00:00:01 gives 86398 s, and min(86398, 2) = 2. A time that cannot be parsed gives
    // 86400, which never passes.
    const auto clockOff = [&] {
      const QTime device = QTime::fromString(edit("EDTimeReg")->text(), QStringLiteral("HH:mm:ss"));
      if (!device.isValid()) return 86400;
      const int off = std::abs(device.secsTo(QTime::currentTime()));
      return std::min(off, 86400 - off);
    };
    EXPECT_TRUE(WaitIdle([&] { return clockOff() <= 2; }, 5000))
        << edit("EDTimeReg")->text().toStdString();
    // In the first 5 s after midnight the device and PC dates may straddle the day change, so the
    // date is compared only later.
    if (QTime::currentTime() > QTime(0, 0, 5)) {
      EXPECT_EQ(edit("EDDateReg")->text(),
                QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    }

    // The device's error list emptied.
    ASSERT_NE(form.ErrorDateText(0), Message(TMsg::LogNoDate));
    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACClearErrorLog->isEnabled(); }, 5000));
    form.Actions().ACClearErrorLog->trigger();
    EXPECT_TRUE(WaitIdle(
        [&] {
          const std::string list = form.ErrorListText();
          // Entries 1 and 2 both show the no-date and no-code texts once the list is empty.
          return list.find("1;" + Message(TMsg::LogNoDate) + ";" + Message(TMsg::LogNoCode) + ";") !=
                     std::string::npos &&
                 list.find("2;" + Message(TMsg::LogNoDate) + ";" + Message(TMsg::LogNoCode) + ";") !=
                     std::string::npos;
        },
        5000))
        << form.ErrorListText();

    // A time sync right before a write: both go through, no error line.
    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACTimeSync->isEnabled(); }, 5000));
    form.Actions().ACTimeSync->trigger();
    ASSERT_TRUE(WriteAndReadBack(form, boxes));
    // Neither the sync nor the write may leave an error-level line in the log.
    EXPECT_FALSE(log->toPlainText().contains(errorMark)) << log->toPlainText().toStdString();

    form.Actions().ACDisconnect->trigger();
    boxes.Answers = {1};
    form.close();
  }
  device.closeWriteChannel();
  EXPECT_TRUE(device.waitForFinished(5000));
}

// Checks values on each page kind, that live values change, writes by symbol, the TEST button, and
// how many schedule rows saved files hold.
TEST_F(EndToEnd, DevicePagesShowEditAndWriteTheChannels) {
  QTemporaryDir folder;
  const std::string writeLog = folder.filePath(QStringLiteral("writes.log")).toStdString();
  QProcess device;
  const std::string port =
      StartDevice(device, {QStringLiteral("--write-log"), QString::fromStdString(writeLog)});
  ASSERT_FALSE(port.empty());
  test::TConfigFolder config;
  test::TMessageBoxes boxes;
  WriteSettings(config, port);
  TSplashForm splash;
  {
    TMainForm form(splash, Bin);
    ASSERT_TRUE(WaitIdle([&] { return form.Running(); }, 5000));
    ASSERT_TRUE(ConnectAndRead(form));
    // Looks a widget up inside one named page. A missing page gives nullptr, which keeps
    // identically named widgets on other pages apart.
    const auto in = [&](const char* page, const char* name) {
      QWidget* frame = form.findChild<QWidget*>(QString::fromLatin1(page));
      return frame == nullptr ? nullptr : frame->findChild<QWidget*>(QString::fromLatin1(name));
    };
    const auto text = [&](const char* page, const char* name) {
      auto* edit = qobject_cast<QLineEdit*>(in(page, name));
      // A missing field shows as "(none)" in the failure message instead of crashing.
      return edit == nullptr ? std::string("(none)") : edit->text().toStdString();
    };
    // The model's values on every kind of page.
    EXPECT_EQ(text("FrmInput3", "EDOrigin"), "123.45 kWh");
    EXPECT_EQ(qobject_cast<QComboBox*>(in("FrmInput1", "CoBPhase"))->currentIndex(), 1);
    EXPECT_EQ(text("FrmOutput0", "EDName"), "Boiler");
    EXPECT_EQ(text("FrmTimSchGroup0", "EDTSOn"), "8:00");
    auto* power = qobject_cast<QLineEdit*>(in("FrmOutStat0", "EDActPower"));
    const QString firstPower = power->text();
    EXPECT_TRUE(WaitIdle([&] { return power->text() != firstPower; }, 5000)) << firstPower.toStdString();
    // Gathers the tooltips of five lights on each of four outputs, 20 texts in all. Any change
    // between two polls counts as the lights moving.
    const auto lights = [&] {
      QStringList hints;
      for (const char* page : {"FrmOutStat0", "FrmOutStat1", "FrmOutStat2", "FrmOutStat3"})
        for (const char* light : {"IMNormal", "IMDX", "IMEnforced", "IMRestricted", "IMExt"})
          hints << qobject_cast<QLabel*>(in(page, light))->toolTip();
      return hints;
    };
    const QStringList firstLights = lights();
    EXPECT_TRUE(WaitIdle([&] { return lights() != firstLights; }, 8000));

    // Edits written by symbol; the energy reset once.
    qobject_cast<QLineEdit*>(in("FrmInput3", "EDImpulses"))->setText(QStringLiteral("2000 "));
    qobject_cast<QLineEdit*>(in("FrmOutput1", "EDName"))->setText(QStringLiteral("Pool"));
    qobject_cast<QCheckBox*>(in("FrmInput3", "CBReset"))->setChecked(true);
    ASSERT_TRUE(WriteAndReadBack(form, boxes));
    const std::vector<std::string> writes = ReadLines(writeLog);
    const auto count = [&](const std::string& piece) {
      return std::count_if(writes.begin(), writes.end(),
                           [&](const std::string& line) { return line.find(piece) != std::string::npos; });
    };
    // Each edit appears exactly once. The energy reset from CBReset is sent as llPulses=0.
    EXPECT_EQ(count("asInputCfg[3].lPulsesPerKWH=2000"), 1);
    EXPECT_EQ(count("asOutputCfg[1].aDesc=\"Pool\""), 1);
    EXPECT_EQ(count("asInputCfg[3].llPulses=0"), 1);
    EXPECT_EQ(text("FrmOutput1", "EDName"), "Pool");

    // TEST: one write of its item, no step of the write chain.
    const std::size_t before = writes.size();
    auto* test = qobject_cast<QPushButton*>(in("FrmOutput2", "BUTest"));
    ASSERT_TRUE(WaitIdle([&] { return test->isEnabled(); }, 5000));
    test->click();
    // A single new line is expected, so the size is checked exactly once it has grown.
    EXPECT_TRUE(WaitIdle([&] { return ReadLines(writeLog).size() > before; }, 5000));
    const std::vector<std::string> after = ReadLines(writeLog);
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_NE(after.back().find("asOutputCfg[2].yTest=1"), std::string::npos) << after.back();
    EXPECT_FALSE(form.Writing());
    // The button caption follows the device's test state back to ON.
    EXPECT_TRUE(WaitIdle([&] { return test->text().contains(QStringLiteral("ON")); }, 5000));

    // A saved file holds the schedule rows of the outputs shown, never the type.
    const auto saved = [&](const char* name) {
      const std::string spz = folder.filePath(QString::fromLatin1(name)).toStdString();
      form.SaveConfiguration(spz);
      std::ifstream file(spz);
      const std::string content((std::istreambuf_iterator<char>(file)), {});
      int rows = 0;
      for (std::size_t at = content.find("<tsontime"); at != std::string::npos;
           at = content.find("<tsontime", at + 1))
        ++rows;
      for (std::size_t at = content.find("<TSOnTime"); at != std::string::npos;
           at = content.find("<TSOnTime", at + 1))
        ++rows;
      EXPECT_EQ(content.find("yType"), std::string::npos);
      EXPECT_EQ(content.find("<>"), std::string::npos);
      return rows;
    };
    // Six shown outputs give 12 rows and twelve give 24, so each output shown contributes two
    // rows.
    EXPECT_EQ(saved("six.spz"), 12);
    form.ShowRemoteOutputs();
    EXPECT_EQ(saved("twelve.spz"), 24);

    for (const int tab : {0, 1, 2}) {
      form.findChild<QTabWidget*>(QStringLiteral("PCConfig"))->setCurrentIndex(tab);
      // The always-false predicate just runs the event loop for 300 ms so the new tab paints
      // before the screenshot.
      WaitIdle([] { return false; }, 300);
      Shot(form, ("pages_tab" + std::to_string(tab)).c_str());
    }
    form.Actions().ACDisconnect->trigger();
    boxes.Answers = {1};
    form.close();
  }
  device.closeWriteChannel();
  EXPECT_TRUE(device.waitForFinished(5000));
}

// Picks the device's terminal in the port dialog and connects through it.
TEST_F(EndToEnd, TheDialogListsTheDevicesTerminalAndChoosingItConnects) {
  QProcess device;
  const std::string port = StartDevice(device, {});
  ASSERT_FALSE(port.empty());
  test::TConfigFolder config;
  test::TMessageBoxes boxes;
  WriteSettings(config, port);
  TSplashForm splash;
  {
    TMainForm form(splash, Bin);
    ASSERT_TRUE(WaitIdle([&] { return form.Running(); }, 5000));
    ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACConfig->isEnabled(); }, 5000));
    auto* dialog = form.findChild<TComConfigForm*>();
    ASSERT_NE(dialog, nullptr);
    QStringList listed;
    // The timer is armed before the trigger, so it fires while the dialog waits for an answer. It
    // records the listed ports, selects the device's terminal and presses OK.
    QTimer::singleShot(200, dialog, [&] {
      for (int i = 0; i < dialog->CoBPort->count(); ++i) listed << dialog->CoBPort->itemText(i);
      dialog->CoBPort->setCurrentIndex(dialog->CoBPort->findText(QString::fromStdString(port)));
      dialog->BUOK->click();
    });
    form.Actions().ACConfig->trigger();
    // This runs after the trigger returns, by which time the timer has filled listed.
    EXPECT_TRUE(listed.contains(QString::fromStdString(port))) << listed.join(u',').toStdString();
    EXPECT_TRUE(ConnectAndRead(form));
    form.Actions().ACDisconnect->trigger();
    boxes.Answers = {1};
    form.close();
  }
  device.closeWriteChannel();
  EXPECT_TRUE(device.waitForFinished(5000));
}

}  // namespace
}  // namespace surpio::desk
