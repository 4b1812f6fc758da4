// The main window against the stub runtimes: its controls, its start-up and
// its failures, the main items it defines and how their values show, the
// log, the log-in answer and closing.
#include "desktop/shell/window/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextStream>
#include <fstream>
#include <map>
#include <sstream>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/program_texts.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/controls/s_gauge.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/forms/progress_frame.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/items/main_items_table.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/message_table.h"
#include "shared/qv_api/qv_codes.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// Whether the stub recorded a call of that export.
bool Called(const test::TStubControl& stub, const std::string& exportName) {
  // Copies the stub's call log and looks for a record that starts with the export name followed by
  // "(". The parenthesis stops a short export name from matching a longer export that shares its
  // prefix.
  const auto calls = stub.Calls();
  return std::any_of(calls.begin(), calls.end(),
                     [&](const std::string& call) { return call.starts_with(exportName + "("); });
}

using test::TConfigFolder;
using test::TMessageBoxes;
using test::TProgramFolder;

// The members are built in declaration order: the configuration folder and the message-box
// recorder exist before the program folder, which holds the good stub. Each test builds its window
// over the splash and that folder's path.
class MainForm : public ::testing::Test {
 protected:
  // The window over the stub, with its first idle run done.
  std::unique_ptr<TMainForm> Started() {
    // The one idle run matters because pages register their items there and the window shows
    // itself there. Tests that need the window before that run construct TMainForm themselves.
    auto form = std::make_unique<TMainForm>(Splash, Folder.Path());
    form->AEMainIdle();
    return form;
  }
  template <class W>
  W* Find(TMainForm& form, const char* name) {
    W* control = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // Sets the item's value in the stub and reports it as the runtime does.
  void Arrive(TMainForm& form, const char* title, std::int64_t value,
              const std::string& text = {}) {
    // Sets both the int and the text value, then reports the item's handle as an update. An empty
    // text falls back to the decimal value, so Arrive(form, "RegMode", 5) sets the text "5".
    TQVDataItem& item = form.Items().Get(title);
    item.SetValueAsInt(value);
    item.SetValueAsText(text.empty() ? std::to_string(value) : text);
    form.EventItemUpdate(item.Handle());
  }

  // Points the settings file somewhere tests can inspect, through SettingsFile(), to see whether
  // anything was saved.
  TConfigFolder Config;
  // Records every message box in Calls and answers them from Answers, so tests can check texts,
  // icons, buttons and default buttons.
  TMessageBoxes Boxes;
  // A program folder holding the good stub library; Stub() scripts its results and reads its call
  // log.
  TProgramFolder Folder{SURPIO_STUB_GOOD};
  // The splash that the window drives during start-up; tests check its gauge and that it is hidden
  // afterwards.
  TSplashForm Splash;
};

// The expected controls come from a data file with one "name type" pair per line, checked against
// the started window.
TEST_F(MainForm, HoldsEveryNamedControlWithItsClass) {
  auto form = Started();
  std::ifstream list(std::string(SURPIO_TEST_DATA_DIR) + "/desktop/main_window_controls.txt");
  ASSERT_TRUE(list.good());
  int checked = 0;
  for (std::string line; std::getline(list, line);) {
    // Blank lines and lines starting with '#' are skipped.
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    std::string name, type;
    // Only the first two whitespace-separated fields are read; anything after them is ignored.
    fields >> name >> type;
    const QObject* control = form->findChild<QObject*>(QString::fromStdString(name));
    ASSERT_NE(control, nullptr) << name;
    // QObject::inherits walks the meta-object chain, so a control of a subclass of the listed type
    // still passes.
    EXPECT_TRUE(control->inherits(type.c_str()))
        << name << " is a " << control->metaObject()->className() << ", not " << type;
    ++checked;
  }
  // Keeps an empty or all-comment list from passing without checking anything.
  EXPECT_GT(checked, 0);

  // What this device does not have is hidden; the external network is not.
  for (const char* name : {"CBDiagProtocolEnabled",
                           "BUDiagTerminalSendInfo",
                           "PNInfSpacer",
                           "LBInnerTemp",
                           "EDInnerTemp",
                           "LBFanPower",
                           "EDFanPower",
                           "LBCoolingSettings",
                           "PNCooling",
                           "LBErrOvertemperature",
                           "IMErrOvertemperature",
                           "IMErrVoltageMeas",
                           "LBErrVoltageMeas",
                           "LBV1",
                           "EDV1",
                           "LBVCalib",
                           "LBVRatioColon",
                           "EDVMul",
                           "EDVDiv",
                           "CBUseRelayControl",
                           "LBNetworkSettings",
                           "PNNetworkSettings",
                           "LBAuthSettings",
                           "PNAuthSettings",
                           "CBNtpAutoSync",
                           "LBNtpHost",
                           "CoBNtpHost",
                           "LBNtpIP",
                           "EDNtpIP1",
                           "EDNtpIP2",
                           "EDNtpIP3",
                           "EDNtpIP4",
                           "BUNtpTest",
                           "BUCSRV",
                           "LBDQSettings",
                           "PNDQSettings",
                           "IMErrTemp",
                           "LBErrTemp"}) {
    // Each of these controls must be hidden after start-up.
    EXPECT_TRUE(Find<QWidget>(*form, name)->isHidden()) << name;
  }
  // The external-network error light and its label stay visible, unlike the other error indicators
  // above.
  EXPECT_FALSE(Find<QWidget>(*form, "IMErrExt")->isHidden());
  EXPECT_FALSE(Find<QWidget>(*form, "LBErrExt")->isHidden());
  EXPECT_TRUE(Find<QWidget>(*form, "PNUnused")->isHidden());

  // The configuration pages, in tab order; the log page is the seventh and last, at index 6.
  auto* pages = Find<QTabWidget>(*form, "PCConfig");
  QStringList captions;
  for (int i = 0; i < pages->count(); ++i) captions << pages->tabText(i);
  EXPECT_EQ(captions, (QStringList{"Input settings", "Output settings", "Time schedules",
                                   "Other settings", "Weavio", "Statistics", "Log"}));
  EXPECT_EQ(Find<QComboBox>(*form, "CoBTimeZone")->currentText(), QStringLiteral("UTC+01:00"));
  EXPECT_EQ(Find<QComboBox>(*form, "CoBConnect")->itemText(0), QStringLiteral("COM/TTY"));
  EXPECT_EQ(Find<QLineEdit>(*form, "EDDesc")->maxLength(), 16);
  // The error-log grid has 20 rows, matching the 20 entries that ErrorListText produces later.
  EXPECT_EQ(Find<QTableView>(*form, "SGErrorLog")->model()->rowCount(), 20);
}

TEST_F(MainForm, StartsUpOverTheRuntimeAndShowsItself) {
  auto form = Started();
  // Started only means construction succeeded; Running also needs the first idle run to finish, as
  // the failed-idle test shows.
  EXPECT_TRUE(form->Started());
  EXPECT_TRUE(form->Running());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(Splash.isVisible());
  // The splash gauge ends full: progress and maximum both equal kSplashSteps.
  EXPECT_EQ(Splash.Gauge()->Progress(), TMainForm::kSplashSteps);
  EXPECT_EQ(Splash.Gauge()->MaxValue(), TMainForm::kSplashSteps);
  // A clean start over the good stub shows no message box at all.
  EXPECT_TRUE(Boxes.Calls.empty());
  EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Surpiodesk Tesk (")));
  // The default page from the settings (none stored: page 1).
  EXPECT_EQ(Find<QTabWidget>(*form, "PCConfig")->currentIndex(), 1);
  // One default-tab choice for each of the seven configuration pages.
  EXPECT_EQ(Find<QComboBox>(*form, "CoBDefaultTab")->count(), 7);
  EXPECT_EQ(Find<QComboBox>(*form, "CoBLanguage")->currentText(), QStringLiteral("English"));
  EXPECT_EQ(Find<QComboBox>(*form, "CoBInputCheck")->itemText(3), QStringLiteral("FB"));
  EXPECT_EQ(Find<QComboBox>(*form, "CoBStatCons0L2")->itemText(2), QStringLiteral("IL2"));
}

TEST_F(MainForm, DefinesTheMainItemsThroughTheFactoryInTableOrder) {
  // Clears the stub's call log so that only this construction's calls are parsed. No idle run
  // follows, so only the items the constructor defines are counted.
  Folder.Stub().Reset();
  auto form = std::make_unique<TMainForm>(Splash, Folder.Path());
  // What each new item was given, in the order the items were made.
  std::vector<std::map<std::string, std::string>> made;
  // Counts how many items had been made when BuildCollections was called, to prove its position in
  // the order.
  std::size_t buildAt = 0;
  const auto calls = Folder.Stub().Calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string& call = calls[i];
    // Each AddItem call opens a new record; the setter calls after it fill that record.
    if (call.starts_with("QVDataItemListIQVDataItemListAddItem(")) made.emplace_back();
    if (call.starts_with("QVProjectIQVProjectBuildCollections(")) buildAt = made.size();
    const std::string setter = "QVDataItemSetIQVDataItem";
    // Setter calls before the first AddItem have no record to fill and are skipped.
    if (!call.starts_with(setter) || made.empty()) continue;
    // A record looks like "QVDataItemSetIQVDataItemDigits(h, 2)". The key is the text between the
    // prefix and "(", here "Digits". The value runs from after ", " to just before the closing
    // ")", so the length size - comma - 3 drops those three characters, giving "2".
    const std::size_t open = call.find('(');
    const std::size_t comma = call.find(", ");
    made.back()[call.substr(setter.size(), open - setter.size())] =
        call.substr(comma + 2, call.size() - comma - 3);
  }
  const auto& table = MainItems();
  ASSERT_EQ(made.size(), table.size());
  // Equal to the table size only when every AddItem came before the collections were built.
  EXPECT_EQ(buildAt, table.size());  // the collections are built after the items
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TMainItemDef& row = table[i];
    SCOPED_TRACE(row.Title);
    auto& item = made[i];
    // Text values appear quoted in the stub's log, so the expected title and symbol are wrapped in
    // quotes.
    EXPECT_EQ(item["Title"], "\"" + row.Title + "\"");
    EXPECT_EQ(item["FullSymbol"], "\"" + row.Symbol + "\"");
    EXPECT_EQ(item["Usage"], std::to_string(row.Usage));
    EXPECT_EQ(item["Digits"], std::to_string(row.Digits));
    EXPECT_EQ(item["Format"], std::to_string(static_cast<int>(row.Format)));
    // The multiplier is logged as text, so it is parsed back to a double before comparison.
    EXPECT_EQ(std::stod(item["Multiplier"]), row.Multiplier);
    EXPECT_EQ(item["Count"], std::to_string(row.Count));
    // 32-bit signed, or 8-bit characters for a text.
    EXPECT_EQ(item["DataType"], row.Format == shared::ifAscii ? "0" : "4");
  }
  // The list the window keeps holds exactly the items it defined.
  EXPECT_EQ(form->MainItemList()->Count(), static_cast<std::int32_t>(table.size()));
}

TEST_F(MainForm, WithoutTheRuntimeOneMessageThenTheWindowCloses) {
  // Two failing folders: one with no library at all (empty name), and one holding the stub named
  // by SURPIO_STUB_TAG_LOWER. Both must give the same single message.
  for (const std::string& stub : {std::string(), std::string(SURPIO_STUB_TAG_LOWER)}) {
    SCOPED_TRACE(stub.empty() ? "no library" : stub);
    Boxes.Calls.clear();
    TProgramFolder folder(stub);
    TMainForm form(Splash, folder.Path());
    // The spy is attached after construction, so it can only see the close that the idle run
    // triggers.
    QSignalSpy closed(&form, &TMainForm::Closed);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, "Quovis runtime library not found!");
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Stop);
    EXPECT_FALSE(form.Started());
    // The failed start only closes the window on the idle run, and without asking the exit
    // question.
    form.AEMainIdle();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Boxes.Calls.size(), 1u);  // no close question
    EXPECT_FALSE(form.isVisible());
  }
  // No settings file is written when start-up never succeeded.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Config.SettingsFile())));
}

TEST_F(MainForm, AFailingCreationStepIsReportedOnceAndNothingEscapes) {
  // The stub returns failure for BuildCollections, so construction stops at that step.
  Folder.Stub().SetResult("QVProjectIQVProjectBuildCollections", false);
  TMainForm form(Splash, Folder.Path());
  QSignalSpy closed(&form, &TMainForm::Closed);
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  // The message names the failing export prefixed with "Func".
  EXPECT_EQ(Boxes.Calls[0].Text,
            "Error while calling library function FuncQVProjectIQVProjectBuildCollections!");
  EXPECT_FALSE(form.Started());
  form.AEMainIdle();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(Boxes.Calls.size(), 1u);
}

TEST_F(MainForm, AMissingDriverIsNamedAndTheWindowCloses) {
  // A -1 from adding the plugin lets construction succeed. The failure surfaces on the idle run,
  // which names the driver file and closes the window. The expected text joins the folder path and
  // the file name directly.
  Folder.Stub().SetNumber("QVPluginListIQVPluginListAdd", -1);
  TMainForm form(Splash, Folder.Path());
  QSignalSpy closed(&form, &TMainForm::Closed);
  EXPECT_TRUE(form.Started());
  form.AEMainIdle();
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text,
            "Cannot find device driver library (" + Folder.Path() + "libttydriver.so).");
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(form.Running());
}

TEST_F(MainForm, AFailedFirstIdleRunShowsTheWindowAndTheFailure) {
  // What the window and the splash looked like when each box came.
  struct TSeen {
    std::string Text;
    TMsgIcon Icon;
    bool WindowShown, SplashShown, InIdle;
  };
  std::vector<TSeen> seen;
  TMainForm* watched = nullptr;
  // The hook answers 1 to every box. It reads the window only through watched, which stays null
  // while construction runs, so boxes from the constructor record a hidden window.
  SetMessageBoxHook([&](const TMessageBoxCall& call) {
    seen.push_back({call.Text, call.Icon, watched != nullptr && watched->isVisible(),
                    Splash.isVisible(), watched != nullptr && watched->InIdle()});
    return 1;
  });
  auto form = std::make_unique<TMainForm>(Splash, Folder.Path());
  watched = form.get();
  ASSERT_TRUE(form->Started());
  ASSERT_TRUE(Splash.isVisible());
  // The pages register their items in the first idle run; the runtime
  // refuses the first one.
  Folder.Stub().SetResult("QVDataItemSetIQVDataItemFullSymbol", false);
  form->AEMainIdle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Text,
            "Error while calling library function FuncQVDataItemSetIQVDataItemFullSymbol!");
  EXPECT_EQ(seen[0].Icon, TMsgIcon::Stop);
  // When the failure box appears, the window is already shown, the splash is gone and the idle run
  // has left its handler.
  EXPECT_TRUE(seen[0].WindowShown);
  EXPECT_FALSE(seen[0].SplashShown);
  EXPECT_FALSE(seen[0].InIdle);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(Splash.isVisible());
  EXPECT_FALSE(form->InIdle());
  // Start-up did not finish: closing asks nothing and saves nothing.
  EXPECT_FALSE(form->Running());
  // Restored before closing, so nothing during close fails. close then succeeds without a
  // question, because start-up never finished.
  Folder.Stub().SetResult("QVDataItemSetIQVDataItemFullSymbol", true);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Config.SettingsFile())));
  // Cleared before the window is destroyed, so a box raised during destruction cannot read a dead
  // pointer.
  watched = nullptr;
  form.reset();
}

TEST_F(MainForm, ShowsTheMainItemsByTheirRules) {
  auto form = Started();
  auto* power = Find<QLineEdit>(*form, "EDPowerL1");
  // A value of -150 with text "-1.50" shows as "-1.50 kW". The colour follows the sign: negative
  // red, zero blue, positive green.
  Arrive(*form, "PowerL1", -150, "-1.50");
  EXPECT_EQ(power->text(), QStringLiteral("-1.50 kW"));
  EXPECT_EQ(power->palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
  Arrive(*form, "PowerL1", 0, "0.00");
  EXPECT_EQ(power->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 255));
  Arrive(*form, "PowerL1", 230, "2.30");
  EXPECT_EQ(power->palette().color(QPalette::Active, QPalette::Text), QColor(0, 128, 0));

  // Combos take the value clamped to their items.
  auto* mode = Find<QComboBox>(*form, "CoBRegMode");
  // The value is clamped to the combo's range. 5 lands on index 1, the last item; -3 lands on
  // index 0; a time-zone value of 99 lands on index 26.
  Arrive(*form, "RegMode", 5);
  EXPECT_EQ(mode->currentIndex(), 1);
  Arrive(*form, "RegMode", -3);
  EXPECT_EQ(mode->currentIndex(), 0);
  Arrive(*form, "TimeZone", 99);
  EXPECT_EQ(Find<QComboBox>(*form, "CoBTimeZone")->currentIndex(), 26);

  // The item's text "0x5E0A1C27" shows without its "0x" prefix.
  Arrive(*form, "SerialNumber", 0x5E0A1C27, "0x5E0A1C27");
  EXPECT_EQ(Find<QLineEdit>(*form, "EDSN")->text(), QStringLiteral("5E0A1C27"));

  // The device date shows only once its parts form a valid date.
  auto* date = Find<QLineEdit>(*form, "EDDateReg");
  // Year, month and day arrive as separate items. 2024-02-29 is valid and shows in the locale's
  // short format.
  Arrive(*form, "Year", 2024);
  Arrive(*form, "Month", 2);
  Arrive(*form, "Day", 29);
  const QString leapDay = QLocale().toString(QDate(2024, 2, 29), QLocale::ShortFormat);
  EXPECT_EQ(date->text(), leapDay);
  // Changing only the year to 2023 makes the parts invalid, so the field keeps the last valid
  // date.
  Arrive(*form, "Year", 2023);  // 29 Feb 2023 does not exist
  EXPECT_EQ(date->text(), leapDay);
  // An hour of 24 is invalid and leaves the time empty. Hour 9 then gives the zero-padded
  // "09:05:07".
  Arrive(*form, "Hour", 24);
  Arrive(*form, "Min", 5);
  Arrive(*form, "Sec", 7);
  EXPECT_EQ(Find<QLineEdit>(*form, "EDTimeReg")->text(), QString());
  Arrive(*form, "Hour", 9);
  EXPECT_EQ(Find<QLineEdit>(*form, "EDTimeReg")->text(), QStringLiteral("09:05:07"));
  // Day-of-week 6 shows "Sunday"; 7 is out of range and clears the field.
  Arrive(*form, "DayOfWeek", 6);
  EXPECT_EQ(Find<QLineEdit>(*form, "EDDOW")->text(), QStringLiteral("Sunday"));
  Arrive(*form, "DayOfWeek", 7);
  EXPECT_EQ(Find<QLineEdit>(*form, "EDDOW")->text(), QString());
  // Sunrise hour and minute show as "4:52", with the hour not zero-padded.
  Arrive(*form, "SunriseHour", 4);
  Arrive(*form, "SunriseMin", 52);
  EXPECT_EQ(Find<QLineEdit>(*form, "EDSunrise")->text(), QStringLiteral("4:52"));
  // A null item gives "0:00". The value 75 gives "1:15", split by 60, while the edit itself shows
  // the raw "75 s".
  EXPECT_EQ(MinutesItemToText(nullptr), "0:00");
  Arrive(*form, "TimeDX", 75);
  EXPECT_EQ(MinutesItemToText(&form->Items().Get("TimeDX")), "1:15");
  EXPECT_EQ(Find<QLineEdit>(*form, "EDTimeDX")->text(), QStringLiteral("75 s"));
  Arrive(*form, "Latitude", -12);
  // The latitude shows with a space and a degree sign.
  EXPECT_EQ(Find<QLineEdit>(*form, "EDLatitude")->text(), QStringLiteral("-12 \u00B0"));
  // The check box is inverted: TestNonBlocking 0 checks CBTestBlocking.
  Arrive(*form, "TestNonBlocking", 0);
  EXPECT_TRUE(Find<QCheckBox>(*form, "CBTestBlocking")->isChecked());

  // The external network's presence.
  auto* network = Find<QLabel>(*form, "LBInfJennicPresent");
  auto* light = Find<QLabel>(*form, "IMInfJennicPresent");
  // Values 0 and 3 leave the gateway text with the light off; 1 lights the gateway text; 2
  // switches to the router text and lights it.
  const struct {
    int Value;
    const char* Text;
    bool Lit;
  } kNetwork[] = {{0, "KQ-Gateway present", false},
                  {1, "KQ-Gateway present", true},
                  {2, "KQ-Router present", true},
                  {3, "KQ-Gateway present", false}};
  for (const auto& c : kNetwork) {
    Arrive(*form, "ENCpresent", c.Value);
    EXPECT_EQ(network->text().toStdString(), c.Text) << c.Value;
    EXPECT_EQ(light->property("lit").toBool(), c.Lit) << c.Value;
  }
  // An error-impulse value of 1 lights the L1 error light through its "lit" property.
  Arrive(*form, "ErrorImpulsesL1", 1);
  EXPECT_TRUE(Find<QLabel>(*form, "IMErrL1")->property("lit").toBool());

  // The statistics assignment selects its combo's item.
  Arrive(*form, "StatConfig1Surp", 3);
  EXPECT_EQ(Find<QComboBox>(*form, "CoBStatSurplus0L2")->currentIndex(), 3);

  // A handle that is not a main item changes nothing.
  form->EventItemUpdate(reinterpret_cast<void*>(0x1234));
  EXPECT_FALSE(form->InItemUpdate());
}

TEST_F(MainForm, ErrorListTextsAndTheVersionItems) {
  auto form = Started();
  // A date of 0 gives "No date"; a nonzero date shows the item's text as it stands.
  TQVDataItem& date = *form->Items().ErrorLogDates[0];
  date.SetValueAsInt(0);
  EXPECT_EQ(form->ErrorDateText(0), "No date");
  date.SetValueAsInt(0x60A54000);
  date.SetValueAsText("21.06.2024 04:00:00");
  EXPECT_EQ(form->ErrorDateText(0), "21.06.2024 04:00:00");
  // Codes 1 and 8 have their own texts; code 5 falls back to "No error".
  EXPECT_EQ(form->ErrorCodeText(1), "Measurement error on L1");
  EXPECT_EQ(form->ErrorCodeText(8), "Weavio network error");
  EXPECT_EQ(form->ErrorCodeText(5), "No error");
  form->Items().ErrorLogCodes[0]->SetValueAsInt(4);
  const std::string list = form->ErrorListText();
  // Takes the first two lines: the header and entry 1. Both are ';'-separated with a trailing ';',
  // and the entry's code 4 is shown as its text.
  EXPECT_EQ(list.substr(0, list.find('\n', list.find('\n') + 1) + 1),
            "Error index;Date;Error code;\n1;21.06.2024 04:00:00;DC source overload;\n");
  // 21 line breaks: one header plus the 20 entries.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 21);
  EXPECT_NE(list.find("\n20;No date;No error;\n"), std::string::npos);

  // Makes every item report its data as received, so the version items count as read.
  Folder.Stub().SetNumber("QVDataItemGetIQVDataItemDataReceived", 1);
  Arrive(*form, "DKVersion", 6);
  form->Items().Get("FWVersionString").SetAllValuesAsText("STKEA30020B1");
  form->EventItemUpdate(form->Items().Get("FWVersionString").Handle());
  // The firmware type and the formatted version both come from the one FWVersionString text.
  EXPECT_EQ(Find<QLineEdit>(*form, "EDFWType")->text(), QStringLiteral("STK"));
  EXPECT_EQ(Find<QLineEdit>(*form, "EDFWVersion")->text(), QStringLiteral("2.0.3 B1"));
  // Reading is allowed with DKVersion 6 and refused once DKVersion is 0x10000006.
  EXPECT_TRUE(form->FirmwareChecks().FReadAllowed);
  Arrive(*form, "DKVersion", 0x10000006);
  EXPECT_FALSE(form->FirmwareChecks().FReadAllowed);
}

TEST_F(MainForm, LogsRuntimeMessagesByLevelAndNeverThePassword) {
  auto form = Started();
  auto* memo = Find<QPlainTextEdit>(*form, "MELog");
  auto* pages = Find<QTabWidget>(*form, "PCConfig");
  memo->clear();
  // Communication messages are logged only while CBLogComInfo is checked; they appear as "[Note]"
  // and do not change the page.
  form->EventError(shared::qv::kMessageComLog, "frame sent");
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  Find<QCheckBox>(*form, "CBLogComInfo")->setChecked(true);
  form->EventError(shared::qv::kMessageComLog, "frame sent");
  EXPECT_TRUE(memo->toPlainText().endsWith(QStringLiteral("[Note] frame sent")));
  EXPECT_NE(pages->currentIndex(), 6);
  form->EventError(shared::qv::kMessageWarning, "slow answer");
  form->EventError(shared::qv::kMessageError, "port gone");
  // The newest line is at the top of the memo (firstBlock). An error switches to page 6, the log
  // page; a warning alone does not.
  EXPECT_TRUE(memo->document()->firstBlock().text().endsWith(QStringLiteral("[Error] port gone")));
  EXPECT_EQ(pages->currentIndex(), 6);

  std::string user = "x", password = "y";
  std::int32_t accepted = 0;
  // Whatever the caller passes in, the request is answered with the user and password from the
  // settings defaults, and accepted is set to 1.
  form->EventTargetLoginRequest(user, password, accepted);
  EXPECT_EQ(user, "kqs01");
  EXPECT_EQ(password, "tqm47");
  EXPECT_EQ(accepted, 1);
  // The password is masked as "***" in the log wherever it occurs in a message.
  form->EventError(shared::qv::kMessageError, "log-in kqs01/tqm47 refused");
  EXPECT_FALSE(memo->toPlainText().contains(QStringLiteral("tqm47")));
  EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("kqs01/***")));

  // A repeat is counted on the line; the saved log keeps the count.
  form->EventError(shared::qv::kMessageWarning, "No response...");
  form->EventError(shared::qv::kMessageWarning, "No response...");
  form->EventError(shared::qv::kMessageWarning, "No response...");
  const QString top = memo->document()->firstBlock().text();
  EXPECT_TRUE(top.endsWith(QStringLiteral("[Warning] No response... (3 times)"))) << top.toStdString();
  QTemporaryDir dir;
  const std::string saved = dir.filePath("log.txt").toStdString();
  // The saved log keeps the memo's order, newest first, including the repeat count and the masked
  // password.
  form->SaveLogTo(saved);
  std::ifstream in(saved);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(QString::fromStdString(first), top);
  EXPECT_TRUE(QString::fromStdString(second).endsWith(QStringLiteral("kqs01/*** refused")));
}

TEST_F(MainForm, ARefusedLogInShowsTheLogPageEachRound) {
  // As the runtime reports it, through the binding: the protocol's warning,
  // then the kernel's refusal as an error.
  auto form = Started();
  auto* pages = Find<QTabWidget>(*form, "PCConfig");
  auto* memo = Find<QPlainTextEdit>(*form, "MELog");
  // The log page is taken as the last page.
  const int logPage = pages->count() - 1;
  ASSERT_NE(pages->currentIndex(), logPage);
  // RaiseError delivers the message through the binding, as the runtime would. The protocol
  // warning leaves the page as it is.
  ASSERT_TRUE(Folder.Stub().RaiseError(
      shared::qv::kMessageWarning,
      "Kestrova protocol says: Protocol error: Bad response while performing \"login\" command!"));
  EXPECT_NE(pages->currentIndex(), logPage);
  // Only the kernel's error switches to the log page.
  ASSERT_TRUE(Folder.Stub().RaiseError(shared::qv::kMessageError,
                                       "Kernel error: Could not login to target..."));
  EXPECT_EQ(pages->currentIndex(), logPage);
  EXPECT_TRUE(memo->document()->firstBlock().text().endsWith(
      QStringLiteral("[Error] Kernel error: Could not login to target...")));
  // The user looks elsewhere; the next round's refusal brings the log back.
  pages->setCurrentIndex(0);
  ASSERT_TRUE(Folder.Stub().RaiseError(shared::qv::kMessageError,
                                       "Kernel error: Could not login to target..."));
  EXPECT_EQ(pages->currentIndex(), logPage);
  // That round's line is counted into the last one's.
  EXPECT_TRUE(memo->document()->firstBlock().text().endsWith(
      QStringLiteral("[Error] Kernel error: Could not login to target... (2 times)")));
}

TEST_F(MainForm, ConnectionStatusAndConnectAction) {
  auto form = Started();
  auto& stub = Folder.Stub();
  // Status 3 shows " Disconnected." in red; the timer reads the status and the idle run updates
  // the controls.
  stub.SetNumber("QVProjectGetIQVProjectConnectionStatus", 3);
  form->TIMainTimer();
  form->AEMainIdle();
  auto* text = Find<TsPanel>(*form, "PNConnText");
  EXPECT_EQ(text->Caption(), QStringLiteral(" Disconnected."));
  EXPECT_EQ(text->Color(), clRed);
  EXPECT_TRUE(form->Actions().ACConnect->isEnabled());
  EXPECT_FALSE(form->Actions().ACDisconnect->isEnabled());

  // Clears the call log so that Called sees only what the trigger did: connect also resets the
  // items' data-received flags.
  stub.Reset();
  form->Actions().ACConnect->trigger();
  EXPECT_TRUE(Called(stub, "QVProjectIQVProjectCmdConnect"));
  EXPECT_TRUE(Called(stub, "QVDataItemListIQVDataItemListResetDataReceived"));

  // Status 1, together with the connection string, shows " Connected - /dev/pts/3" in lime and
  // swaps which action is enabled.
  stub.SetNumber("QVProjectGetIQVProjectConnectionStatus", 1);
  stub.SetText("QVProjectGetIQVProjectConnectionString", "/dev/pts/3");
  form->AEMainIdle();
  form->TIMainTimer();
  EXPECT_EQ(text->Caption(), QStringLiteral(" Connected - /dev/pts/3"));
  EXPECT_EQ(text->Color(), clLime);
  EXPECT_FALSE(form->Actions().ACConnect->isEnabled());
  EXPECT_TRUE(form->Actions().ACDisconnect->isEnabled());
  stub.Reset();
  form->Actions().ACDisconnect->trigger();
  EXPECT_TRUE(Called(stub, "QVProjectIQVProjectCmdDisconnect"));
}

TEST_F(MainForm, ClosingAsksAndSavesOnlyOnYes) {
  auto form = Started();
  QSignalSpy closed(form.get(), &TMainForm::Closed);
  // Answer 2 refuses the close. Nothing is emitted and nothing is saved, and the question defaults
  // to button 1.
  Boxes.Answers = {2};
  EXPECT_FALSE(form->close());
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "Exit Surpiodesk Tesk?");
  EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(Boxes.Calls[0].DefaultButton, 1);
  EXPECT_EQ(closed.count(), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Config.SettingsFile())));

  // The default tab is changed before the confirmed close, so the saved file holds 4; the language
  // is saved as well.
  Find<QComboBox>(*form, "CoBDefaultTab")->setCurrentIndex(4);
  Boxes.Answers = {1};
  EXPECT_TRUE(form->close());
  EXPECT_EQ(closed.count(), 1);
  std::ifstream saved(Config.SettingsFile());
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_NE(text.str().find("<default_tab>4</default_tab>"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("<language>english</language>"), std::string::npos);
}

TEST_F(MainForm, ClosingDuringAFirmwareDownloadWarnsOfTheBootLoaderWithNoAsDefault) {
  auto form = Started();
  QSignalSpy closed(form.get(), &TMainForm::Closed);
  // With a download in progress, the exit question is prefixed by the download warning and
  // defaults to button 2. The answers are used in order: 2 for this close, 1 for the next.
  Folder.Stub().SetNumber("QVProjectGetIQVProjectIsDownloadInProgress", 1);
  Boxes.Answers = {2, 1};
  EXPECT_FALSE(form->close());
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  const TMessageBoxCall& asked = Boxes.Calls[0];
  EXPECT_EQ(asked.Text, Message(TMsg::QueryExitDownload) + "\nExit Surpiodesk Tesk?");
  EXPECT_NE(asked.Text.find("boot loader"), std::string::npos);
  EXPECT_EQ(asked.Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(asked.Icon, TMsgIcon::Question);
  EXPECT_EQ(asked.DefaultButton, 2);
  EXPECT_EQ(closed.count(), 0);
  // Yes still ends the program: the user was told.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(closed.count(), 1);
}

// Name becomes the test-name suffix. Content builds the file text only when the test runs.
struct TDamagedFile {
  const char* Name;
  std::string (*Content)();
};

class DamagedSettings : public MainForm, public ::testing::WithParamInterface<TDamagedFile> {};

// The damaged file is written before start-up. The one box names both the original path and the
// ".bad" path; the file is moved aside and defaults apply (default tab 1), while the window still
// runs.
TEST_P(DamagedSettings, AreKeptAsideAndDefaultsApply) {
  {
    std::ofstream file(Config.SettingsFile());
    file << GetParam().Content();
  }
  auto form = Started();
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_NE(Boxes.Calls[0].Text.find(Config.SettingsFile()), std::string::npos);
  EXPECT_NE(Boxes.Calls[0].Text.find(Config.SettingsFile() + ".bad"), std::string::npos);
  EXPECT_TRUE(form->Running());
  EXPECT_EQ(form->Settings().DefaultTab, 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Config.SettingsFile())));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Config.SettingsFile() + ".bad")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettings,
    ::testing::Values(
        TDamagedFile{"NotXml", [] { return std::string("default_tab>3</default_tab>"); }},
        // Well-formed, but larger than a settings file may be.
        TDamagedFile{"OverOneMebibyte",
                     [] {
                       // Well-formed XML, padded with one mebibyte of 'x' inside the language
                       // element.
                       return "<surpio_tesk_settings><default_tab>3</default_tab><language>" +
                              std::string(1024 * 1024, 'x') + "</language></surpio_tesk_settings>";
                     }}),
    [](const ::testing::TestParamInfo<TDamagedFile>& info) { return info.param.Name; });

// A stored default tab of 99 ends on page 6, the last page. The stored device user replaces the
// log-in user, while the password keeps its default.
TEST_F(MainForm, StoredSettingsApplyAtStart) {
  {
    std::ofstream file(Config.SettingsFile());
    file << "<?xml version=\"1.0\"?>\n<surpio_tesk_settings><log_com_info>1</log_com_info>"
            "<default_tab>99</default_tab><language>german</language>"
            "<device_user>other</device_user></surpio_tesk_settings>\n";
  }
  auto form = Started();
  EXPECT_TRUE(Boxes.Calls.empty());
  EXPECT_TRUE(Find<QCheckBox>(*form, "CBLogComInfo")->isChecked());
  EXPECT_EQ(Find<QTabWidget>(*form, "PCConfig")->currentIndex(), 6);
  EXPECT_EQ(Find<QComboBox>(*form, "CoBLanguage")->currentText(), QStringLiteral("German"));
  // The file names no dialog folder: the dialogs open in the configuration
  // folder.
  for (const char* name : {"ODMain", "SDMain"}) {
    EXPECT_EQ(Find<TFileDialogShell>(*form, name)->InitialDir.toStdString(), Helpers::ConfigDir())
        << name;
  }
  std::string user, password;
  std::int32_t accepted = 0;
  form->EventTargetLoginRequest(user, password, accepted);
  EXPECT_EQ(user, "other");
  EXPECT_EQ(password, "tqm47");
}

TEST_F(MainForm, ProgressEventsDriveTheProgressWindow) {
  auto form = Started();
  // A begin event with 8 steps opens the "event" frame, and a step event sets its gauge to 3.
  form->EventProgress(shared::qv::kProgressDebugInfoUpload, shared::qv::kProgressBegin, 8,
                      "Uploading debug information");
  ASSERT_NE(form->Progress().Frame("event"), nullptr);
  EXPECT_TRUE(form->Progress().isVisible());
  form->EventProgress(shared::qv::kProgressDebugInfoUpload, shared::qv::kProgressStep, 3, "");
  EXPECT_EQ(form->Progress().Frame("event")->findChild<TsGauge*>()->Progress(), 3);
  // A collection-read begin adds no frame; a collection-write begin adds a second one.
  form->EventProgress(shared::qv::kProgressCollectionRead, shared::qv::kProgressBegin, 8, "x");
  EXPECT_EQ(form->Progress().Frames().size(), 1u);  // kind 5 is not shown
  form->EventProgress(shared::qv::kProgressCollectionWrite, shared::qv::kProgressBegin, 2, "x");
  EXPECT_EQ(form->Progress().Frames().size(), 2u);
  form->EventProgress(shared::qv::kProgressCollectionWrite, shared::qv::kProgressEnd, 0, "");
  form->EventProgress(shared::qv::kProgressDebugInfoUpload, shared::qv::kProgressEnd, 0, "");
  // The "event" frame is removed after its end event, but not at once, so the test waits up to
  // 2000 ms; the "write" frame is still there afterwards.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Progress().Frame("event") == nullptr; }, 2000));
  EXPECT_NE(form->Progress().Frame("write"), nullptr);  // the write sequence closes it
}

}  // namespace
}  // namespace surpio::desk
