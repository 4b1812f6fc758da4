// The window's first connection, its configuration, channel pages, serial
// dialog and firmware update against the real runtime and the simulated
// device. Needs an X server (xvfb-run); saves screenshots when
// SURPIO_SCREENSHOT_DIR is set.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/program_texts.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/runtime_call.h"
#include "desktop/pages/page_frames.h"
#include "desktop/shell/files/com_config_form.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/files/firmware_update.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/forms/splash_form.h"
#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/qv_api/qv_codes.h"
#include "tests/desktop/end_to_end/end_to_end_fixture.h"
#include "tests/desktop/end_to_end/end_to_end_session.h"
#include "tests/desktop/shell/files/firmware_server.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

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

// Starts the window with the simulated device, connects, and waits for two different readings of
// power and clock. Those two readings are what show that values keep arriving after the first
// read.
TEST_F(EndToEnd, ConnectsToTheSimulatedDeviceAndShowsLiveValues) {
  TEndToEndSession session(Bin);
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  // gtest evaluates the streamed text only when the assertion fails. So front() is never reached
  // on an empty list.
  ASSERT_TRUE(boxes.Calls.empty()) << boxes.Calls.front().Text;
  ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACConnect->isEnabled(); }, 5000));
  form.Actions().ACConnect->trigger();
  // Checked right after the trigger, before any version item can have arrived from the device.
  EXPECT_FALSE(form.FirmwareChecks().FReadAllowed);

  auto* status = form.findChild<TsPanel*>(QStringLiteral("PNConnText"));
  ASSERT_TRUE(WaitIdle(
      [&] {
        // The caption has a leading space and may carry more text after "Connected". The colour
        // must also be lime, so a caption alone is not enough.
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
  // Snapshots taken after the first real reading. Each wait below passes only once a later poll
  // brings a different value.
  const QString firstPower = power->text();
  const QString firstClock = clock->text();
  EXPECT_TRUE(WaitIdle([&] { return power->text() != firstPower; }, 5000));
  EXPECT_TRUE(WaitIdle([&] { return clock->text() != firstClock; }, 5000));
  Shot(form, "connected_2");
  // Fixed values that the simulated device reports for its version and serial number.
  EXPECT_EQ(firmware->text(), QStringLiteral("2.0.3 B1"));
  EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EDSN"))->text(),
            QStringLiteral("5e0a1c27"));

  // The device's version items allow reading and writing; a connection
  // reset withholds both until the device reports them again, also when
  // they do not change.
  EXPECT_TRUE(WaitIdle([&] { return form.FirmwareChecks().FReadAllowed; }, 5000));
  EXPECT_TRUE(form.FirmwareChecks().FWriteAllowed);
  // Both flags are cleared at once. The wait that follows shows read access coming back from the
  // device's next report, without any change of value.
  form.ResetConnectionState(true);
  EXPECT_FALSE(form.FirmwareChecks().FReadAllowed);
  EXPECT_TRUE(WaitIdle([&] { return form.FirmwareChecks().FReadAllowed; }, 5000));

  // Disconnect is enabled only a little after the flags settle, so it is polled rather than
  // triggered at once.
  ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACDisconnect->isEnabled(); }, 2000));
  form.Actions().ACDisconnect->trigger();
  EXPECT_TRUE(WaitIdle(
      [&] { return status->Caption() == QStringLiteral(" Disconnected.") && status->Color() == clRed; },
      5000))
      << status->Caption().toStdString();
  Shot(form, "disconnected");
  const QString log = form.findChild<QPlainTextEdit*>(QStringLiteral("MELog"))->toPlainText();
  EXPECT_FALSE(log.contains(QStringLiteral("tqm47")));
}


// A full configuration round: edit and write, save and reopen, write with a device reset, clock
// sync, error list clear, and a sync just before a write.
TEST_F(EndToEnd, ReadsEditsWritesAndStoresTheConfiguration) {
  // With WriteLog on, the session records each device write as one line in a file. WriteLog()
  // below gives that file's path, and ReadLines reads it back.
  TEndToEndSession session(Bin, {.WriteLog = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  const std::string writeLog = session.WriteLog();
  bool progressShown = false;
  // Passing the flag asks ConnectAndRead to report whether the progress form appeared during the
  // read.
  ASSERT_TRUE(ConnectAndRead(form, &progressShown));
  EXPECT_TRUE(progressShown);
  const auto edit = [&](const char* name) {
    return form.findChild<QLineEdit*>(QString::fromLatin1(name));
  };
  // Formats an error line with empty text and keeps its third space-separated field, the mark that
  // error lines carry. The final step uses it to find any error line in the log.
  const QString errorMark = TKLog::FormatLine(TKLog::kError, "").section(QLatin1Char(' '), 2, 2);
  auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("MELog"));

  // An edit written: stored by the device, shown again by the read-back.
  edit("EDPowerOffset")->setText(QStringLiteral("1.250 kW"));
  edit("EDDesc")->setText(QStringLiteral("Loft heater"));
  // Writes the edited fields through the write chain, then reads the configuration back so the
  // fields show what the device stored.
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  // The read-back's updates may still be on their way when the read ends.
  const auto shows = [&](const char* name, const char* text) {
    return WaitIdle([&] { return edit(name)->text() == QLatin1String(text); }, 5000);
  };
  // "1.250 kW" is typed but "1.25 kW" is expected, so the field shows the device's stored value in
  // its own display format, not the typed text.
  EXPECT_TRUE(shows("EDPowerOffset", "1.25 kW")) << edit("EDPowerOffset")->text().toStdString();
  EXPECT_EQ(edit("EDDesc")->text(), QStringLiteral("Loft heater"));
  EXPECT_EQ(Count(boxes.Calls, Message(TMsg::ErrConfigWrite)), 0);
  const std::vector<std::string> writes = ReadLines(writeLog);
  ASSERT_GE(writes.size(), 3u);
  // The write chain opens with bDisableReg and ends with bWriteConfig. The edited items fall
  // between them, which is why at least three lines are required.
  EXPECT_NE(writes.front().find("bDisableReg:1=1"), std::string::npos) << writes.front();
  EXPECT_NE(writes.back().find("bWriteConfig:1=1"), std::string::npos) << writes.back();
  const auto wrote = [&](const std::string& text) {
    return std::any_of(writes.begin(), writes.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  // 1.25 kW is stored as 125, so the device item counts hundredths of a kilowatt.
  EXPECT_TRUE(wrote("=125")) << "PowerOffset in hundredths";
  EXPECT_TRUE(wrote("\"Loft heater\""));

  // A saved configuration, opened again after an edit and written: the
  // device holds the file's values.
  QTemporaryDir folder;
  const std::string spz = folder.filePath(QStringLiteral("device.spz")).toStdString();
  // The file is saved while the fields hold the written values. The edit to 3 kW afterwards must
  // be undone when the file is opened.
  form.SaveConfiguration(spz);
  edit("EDPowerOffset")->setText(QStringLiteral("3 kW"));
  ASSERT_TRUE(form.OpenConfiguration(spz));
  ASSERT_TRUE(
      WaitIdle([&] { return edit("EDPowerOffset")->text() == QStringLiteral("1.25 kW"); }, 5000))
      << edit("EDPowerOffset")->text().toStdString();
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  EXPECT_TRUE(shows("EDPowerOffset", "1.25 kW")) << edit("EDPowerOffset")->text().toStdString();
  EXPECT_EQ(edit("EDDesc")->text(), QStringLiteral("Loft heater"));

  // With a reset after storing, the device restarts and keeps what it stored.
  form.findChild<QCheckBox*>(QStringLiteral("CBReset"))->setChecked(true);
  edit("EDPowerOffset")->setText(QStringLiteral("-2.5 kW"));
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  EXPECT_TRUE(shows("EDPowerOffset", "-2.50 kW")) << edit("EDPowerOffset")->text().toStdString();
  EXPECT_EQ(edit("EDDesc")->text(), QStringLiteral("Loft heater"));
  form.findChild<QCheckBox*>(QStringLiteral("CBReset"))->setChecked(false);

  // The device clock follows the PC's.
  ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACTimeSync->isEnabled(); }, 5000));
  form.Actions().ACTimeSync->trigger();
  // Returns the distance in seconds between the device clock and the PC clock around the 24-hour
  // dial. For device 23:59:59 and PC 00:00:01, secsTo gives -86398, abs gives 86398, and
  // min(86398, 2) gives 2. An unparsable field returns 86400, which no tolerance accepts.
  const auto clockOff = [&] {
    const QTime device = QTime::fromString(edit("EDTimeReg")->text(), QStringLiteral("HH:mm:ss"));
    if (!device.isValid()) return 86400;
    const int off = std::abs(device.secsTo(QTime::currentTime()));
    return std::min(off, 86400 - off);
  };
  EXPECT_TRUE(WaitIdle([&] { return clockOff() <= 2; }, 5000))
      << edit("EDTimeReg")->text().toStdString();
  // Within the first five seconds after midnight, the device date may still be the day before, so
  // the date is compared only later.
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
        // Each row of the list text reads index;date;code;. After the clear, rows 1 and 2 both
        // carry the placeholder texts for no date and no code.
        return list.find("1;" + Message(TMsg::LogNoDate) + ";" + Message(TMsg::LogNoCode) + ";") !=
                   std::string::npos &&
               list.find("2;" + Message(TMsg::LogNoDate) + ";" + Message(TMsg::LogNoCode) + ";") !=
                   std::string::npos;
      },
      5000))
      << form.ErrorListText();

  // A time sync right before a write: both go through, no error line.
  ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACTimeSync->isEnabled(); }, 5000));
  // The sync is triggered and the write started at once, so both requests are outstanding
  // together. The log check then shows that neither ended in an error line.
  form.Actions().ACTimeSync->trigger();
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  EXPECT_FALSE(log->toPlainText().contains(errorMark)) << log->toPlainText().toStdString();
}

TEST_F(EndToEnd, DevicePagesShowEditAndWriteTheChannels) {
  // Connect=true makes the session connect and read before Start returns, so the pages already
  // hold the model's values.
  TEndToEndSession session(Bin, {.WriteLog = true, .Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  const std::string writeLog = session.WriteLog();
  // Looks up the page frame by name, then the control inside it. It returns null when either is
  // missing.
  const auto in = [&](const char* page, const char* name) {
    QWidget* frame = form.findChild<QWidget*>(QString::fromLatin1(page));
    return frame == nullptr ? nullptr : frame->findChild<QWidget*>(QString::fromLatin1(name));
  };
  const auto text = [&](const char* page, const char* name) {
    auto* edit = qobject_cast<QLineEdit*>(in(page, name));
    // A missing field reads as "(none)", so the check fails on a mismatch instead of dereferencing
    // null.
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
  // Collects the tooltips of the five status lights on four output status pages. A change in any
  // one of them makes the list differ.
  const auto lights = [&] {
    QStringList hints;
    for (const char* page : {"FrmOutStat0", "FrmOutStat1", "FrmOutStat2", "FrmOutStat3"})
      for (const char* light : {"IMNormal", "IMDX", "IMEnforced", "IMRestricted", "IMExt"})
        hints << qobject_cast<QLabel*>(in(page, light))->toolTip();
    return hints;
  };
  const QStringList firstLights = lights();
  // Waits longer than the other live checks; up to eight seconds are allowed for any light to
  // change.
  EXPECT_TRUE(WaitIdle([&] { return lights() != firstLights; }, 8000));

  // Edits written by symbol; the energy reset once.
  qobject_cast<QLineEdit*>(in("FrmInput3", "EDImpulses"))->setText(QStringLiteral("2000 "));
  qobject_cast<QLineEdit*>(in("FrmOutput1", "EDName"))->setText(QStringLiteral("Pool"));
  // The energy reset checkbox shows up in the log as a write of llPulses=0. The count below
  // requires it exactly once.
  qobject_cast<QCheckBox*>(in("FrmInput3", "CBReset"))->setChecked(true);
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  const std::vector<std::string> writes = ReadLines(writeLog);
  const auto count = [&](const std::string& piece) {
    return std::count_if(writes.begin(), writes.end(),
                         [&](const std::string& line) { return line.find(piece) != std::string::npos; });
  };
  EXPECT_EQ(count("asInputCfg[3].lPulsesPerKWH=2000"), 1);
  EXPECT_EQ(count("asOutputCfg[1].aDesc=\"Pool\""), 1);
  EXPECT_EQ(count("asInputCfg[3].llPulses=0"), 1);
  EXPECT_EQ(text("FrmOutput1", "EDName"), "Pool");

  // TEST: one write of its item, no step of the write chain.
  const std::size_t before = writes.size();
  auto* test = qobject_cast<QPushButton*>(in("FrmOutput2", "BUTest"));
  ASSERT_TRUE(WaitIdle([&] { return test->isEnabled(); }, 5000));
  test->click();
  EXPECT_TRUE(WaitIdle([&] { return ReadLines(writeLog).size() > before; }, 5000));
  const std::vector<std::string> after = ReadLines(writeLog);
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_NE(after.back().find("asOutputCfg[2].yTest=1"), std::string::npos) << after.back();
  EXPECT_FALSE(form.Writing());
  // The button caption turns to ON once the device reports the test state.
  EXPECT_TRUE(WaitIdle([&] { return test->text().contains(QStringLiteral("ON")); }, 5000));

  // A saved file holds the schedule rows of the outputs shown, never the type.
  QTemporaryDir folder;
  // Saves the configuration and counts schedule rows by their start-time tag, in both spellings.
  // It also requires that no yType and no empty tag "<>" appear.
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
  // Showing the remote outputs doubles the schedule rows saved, from 12 to 24.
  EXPECT_EQ(saved("six.spz"), 12);
  form.ShowRemoteOutputs();
  EXPECT_EQ(saved("twelve.spz"), 24);

  for (const int tab : {0, 1, 2}) {
    form.findChild<QTabWidget*>(QStringLiteral("PCConfig"))->setCurrentIndex(tab);
    // The predicate never holds, so this only pumps events for 300 ms, letting the new tab lay out
    // before the screenshot.
    WaitIdle([] { return false; }, 300);
    Shot(form, ("pages_tab" + std::to_string(tab)).c_str());
  }
}

// Opens the serial dialog through the Config action, picks the simulated device's terminal, and
// expects a connection with a full read.
TEST_F(EndToEnd, TheDialogListsTheDevicesTerminalAndChoosingItConnects) {
  TEndToEndSession session(Bin);
  ASSERT_TRUE(session.Start());
  TMainForm& form = session.Parts().Form;
  const std::string& port = session.Port();
  ASSERT_TRUE(WaitIdle([&] { return form.Actions().ACConfig->isEnabled(); }, 5000));
  auto* dialog = form.findChild<TComConfigForm*>();
  ASSERT_NE(dialog, nullptr);
  QStringList listed;
  // The timer fires 200 ms later inside the event loop. It records every listed port, selects the
  // session's port and presses OK. Listed is checked only after the trigger returns.
  QTimer::singleShot(200, dialog, [&] {
    for (int i = 0; i < dialog->CoBPort->count(); ++i) listed << dialog->CoBPort->itemText(i);
    dialog->CoBPort->setCurrentIndex(dialog->CoBPort->findText(QString::fromStdString(port)));
    dialog->BUOK->click();
  });
  form.Actions().ACConfig->trigger();
  EXPECT_TRUE(listed.contains(QString::fromStdString(port))) << listed.join(u',').toStdString();
  EXPECT_TRUE(ConnectAndRead(form));
}

// A package of image at address with the firmware code, written by the
// codec plug-in; its bytes.
QByteArray Package(const std::string& codecLibrary, const std::string& code, std::uint32_t address,
                   std::vector<std::uint8_t> image) {
  // Returns an empty array if the codec cannot be opened, the encode does not return kCodecOk, or
  // the written file cannot be read.
  plugin_host::TPluginAppCodec codec(codecLibrary);
  void* handle = nullptr;
  if (!codec.Open(handle)) return {};
  // Configures 256-byte segments and the firmware code that the package declares.
  codec.PropLoad(handle,
                 "<kq_kqf_application_codec_settings><segment_size>256</segment_size>"
                 "<expected_firmware_code>" +
                     code + "</expected_firmware_code></kq_kqf_application_codec_settings>");
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("p.kqf")).toStdString();
  // Image is taken by value, so its data() stays valid through Encode.
  shared::TAppSegment segment{address, static_cast<std::uint32_t>(image.size()), 0, image.data()};
  const shared::TAppSegments list{1, &segment};
  const std::int32_t result = codec.Encode(handle, path, list);
  codec.Close(handle);
  QFile file(QString::fromStdString(path));
  if (result != shared::kCodecOk || !file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Byte i is i*seed + i/128, cut to eight bits. For seed 31 and i=130: 4030+1 = 4031, and 4031 mod
// 256 = 191. The i>>7 term changes the pattern every 128 bytes, so blocks do not repeat.
std::vector<std::uint8_t> Image(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * seed + (i >> 7));
  return bytes;
}

// A package from a file and one from the loopback server each go through the
// boot loader into the flash; one of another firmware code is refused by the
// runtime before the device leaves its application.
TEST_F(EndToEnd, FirmwareFromAFileAndFromTheServerReachesTheFlash) {
  constexpr std::uint32_t kFlash = 0x00010000;  // the simulated device's flash
  const std::string codec = Bin + "libappcodeckq_kqf.so";
  const std::vector<std::uint8_t> fromFile = Image(700, 31);
  const std::vector<std::uint8_t> fromServer = Image(900, 57);
  // The file package goes to the start of flash and the served package 0x1000 higher. The foreign
  // one, with code XYZ, aims 0x2000 higher and must never be written there.
  const QByteArray good = Package(codec, "STK", kFlash, fromFile);
  const QByteArray served = Package(codec, "STK", kFlash + 0x1000, fromServer);
  const QByteArray foreign = Package(codec, "XYZ", kFlash + 0x2000, Image(300, 13));
  ASSERT_FALSE(good.isEmpty() || served.isEmpty() || foreign.isEmpty());

  QTemporaryDir folder;
  const auto save = [&](const char* name, const QByteArray& bytes) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return file.fileName().toStdString();
  };
  const std::string goodPath = save("good.kqf", good);
  const std::string foreignPath = save("foreign.kqf", foreign);
  const std::string flashPath = folder.filePath(QStringLiteral("flash.bin")).toStdString();
  test::TServer server;
  // The loopback server answers with the firmware name and version, followed by a zip that holds
  // the served package.
  server.Body = "FILE;tesk;2.1;" + test::Zip({{"tesk.kqf", served}});

  // --flash-out makes the simulated device write its flash to flashPath. The settings point the
  // window's firmware server at the loopback server.
  TEndToEndSession session(
      Bin, {.Device = {QStringLiteral("--flash-out"), QString::fromStdString(flashPath)},
            .Settings = "<firmware_server>" + server.Url() + "</firmware_server>"});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  {
    // The simulated device is back at once after a reset: wait a second, not five.
    TQVPluginList drivers(form.Project()->GetDrivers());
    std::string driver;
    // Saves the serial driver's configuration, inserts reset_delay just before its closing tag,
    // and loads it back.
    ASSERT_EQ(drivers.SaveConfig(form.GetDriverIndex(), driver), 1);
    const std::size_t at = driver.find("</serial_driver_configuration>");
    ASSERT_NE(at, std::string::npos) << driver;
    driver.insert(at, "<reset_delay>1</reset_delay>");
    drivers.LoadConfig(form.GetDriverIndex(), driver);
  }
  ASSERT_TRUE(ConnectAndRead(form));
  auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("MELog"));
  std::string picked;
  // The hook replaces the file dialog and returns whatever path picked holds at that moment. It is
  // cleared again before the end.
  TFileDialogShell::SetHook(
      [&](const TFileDialogShell&) { return QString::fromStdString(picked); });
  // Connected: the last pass succeeded, or made no call at all.
  const auto connected = [&] {
    const std::int32_t status = form.Project()->GetConnectionStatus();
    return status == shared::qv::kStatusConnected || status == shared::qv::kStatusIdle;
  };
  // Queues a download and waits until the device runs its application again.
  const auto download = [&](const std::function<void()>& start) {
    // Up to 15 seconds may pass before the update action is enabled again after the previous
    // download.
    if (!WaitIdle([&] { return form.Actions().ACFWUpdate->isEnabled(); }, 15000))
      return ::testing::AssertionFailure() << "firmware update never enabled";
    start();
    if (!WaitIdle(
            [&] {
              // A download has ended only when the window's firmware job has stopped, the runtime
              // has no download in progress, and the connection is back.
              return !form.Firmware().Running() &&
                     form.Project()->GetIsDownloadInProgress() == 0 && connected();
            },
            30000))
      return ::testing::AssertionFailure() << "the download never ended";
    return ::testing::AssertionSuccess();
  };

  picked = foreignPath;
  ASSERT_TRUE(download([&] { form.Actions().ACFWUpdate->trigger(); }));
  // The foreign package is refused when the file is decoded. The log names the file, and the
  // connection stays up.
  EXPECT_TRUE(log->toPlainText().contains(
      QString::fromStdString("could not decode file \"" + foreignPath + "\"")))
      << log->toPlainText().toStdString();
  EXPECT_TRUE(connected()) << form.Project()->GetConnectionStatus();

  picked = goodPath;
  ASSERT_TRUE(download([&] { form.Actions().ACFWUpdate->trigger(); }));
  // The automatic update fetches from the server. Exactly one request is expected, and the fetched
  // file is kept in the config folder as tesk.kqf.
  ASSERT_TRUE(download([&] { ASSERT_TRUE(form.Firmware().AutoFirmwareUpdate()); }));
  EXPECT_EQ(server.Requests.size(), 1u);
  EXPECT_EQ(form.Firmware().FFirmwareFile, Helpers::ConfigDir() + "tesk.kqf");
  TFileDialogShell::SetHook({});
  EXPECT_TRUE(boxes.Calls.empty()) << boxes.Calls.front().Text;

  // The session is stopped first, so the device has written its flash file before the file is
  // read.
  ASSERT_TRUE(session.Stop());
  QFile flashFile(QString::fromStdString(flashPath));
  ASSERT_TRUE(flashFile.open(QIODevice::ReadOnly));
  const QByteArray flash = flashFile.readAll();
  ASSERT_GE(flash.size(), 0x3000);
  // Copies size bytes from offset in the flash file. Offset 0 corresponds to kFlash.
  const auto at = [&](int offset, std::size_t size) {
    return std::vector<std::uint8_t>(flash.begin() + offset,
                                     flash.begin() + offset + static_cast<int>(size));
  };
  EXPECT_EQ(at(0, fromFile.size()), fromFile);
  EXPECT_EQ(at(0x1000, fromServer.size()), fromServer);
  // The region the foreign package aimed at still holds 0xFF throughout, so nothing was written
  // there.
  EXPECT_EQ(at(0x2000, 300), std::vector<std::uint8_t>(300, 0xFF));
}

}  // namespace
}  // namespace surpio::desk
