// The main window's language file: which file is taken, what its keys
// change, and that nothing from it is taken as markup or as a pattern.
#include <gtest/gtest.h>

#include <QAction>
#include <QBarSet>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "desktop/binding/program_texts.h"
#include "desktop/binding/xml_loc.h"
#include "desktop/pages/output_frame.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/files/app_settings.h"
#include "desktop/shell/files/com_config_form.h"
#include "desktop/shell/files/language_loader.h"
#include "desktop/shell/items/page_seam.h"
#include "desktop/shell/language/language_keys.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/language/platform_texts.h"
#include "desktop/stats/chart_hints.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/realtime_chart_page.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_view_rules.h"
#include "desktop/stats/stat_window.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk::test {
namespace {

// Captions the loader writes besides those of the caption keys.
constexpr const char* kDerivedCaptions[] = {"LBPowerSum",   "LBPowerL1",       "LBPowerL2",
                                            "LBPowerL3",    "LBInStats",       "LBANDISettings",
                                            "LBSN",         "TSWeavio",        "LBStatCaptionL1",
                                            "LBStatConsL2", "LBStatSurplusL3", "LBStatProdL1"};

// A language file with the forms a translator may write: upper-case keys,
// entities, a text over two lines, an empty key, placeholders in plain
// texts and in patterns, markup, the three sections.
constexpr const char* kCustomFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<surpiodesk_common_language_set>\n"
    "  <BTN_YES>Ano</BTN_YES>\n"
    "  <log_error>Chyba</log_error>\n"
    "  <CONNECT>Připojit</CONNECT>\n"
    "  <disconnect>A &amp; B</disconnect>\n"
    "  <meas>first line\n"
    "second line</meas>\n"
    "  <config></config>\n"
    "  <errors>%s%s%n%x</errors>\n"
    "  <inner_temp>&lt;b&gt;bold&lt;/b&gt;</inner_temp>\n"
    "  <andi_stats>%s%s%n%x</andi_stats>\n"
    "  <andi_state>Stav</andi_state>\n"
    "  <query_exit>%s%s%n%x</query_exit>\n"
    "  <read>Číst</read>\n"
    "  <write>Zapsat</write>\n"
    "  <open>Otevřít</open>\n"
    "  <save>Uložit</save>\n"
    "  <input_settings>Nastavení vstupů</input_settings>\n"
    "  <voltage>Napětí:</voltage>\n"
    "  <phase_s>F</phase_s>\n"
    "  <power_sum>Soucet</power_sum>\n"
    "  <ctrl_eachphase>Kazda faze</ctrl_eachphase>\n"
    "  <ose_lang_cz>Cestina</ose_lang_cz>\n"
    "  <qv_runtime_localization><err_x>runtime text</err_x></qv_runtime_localization>\n"
    "  <prtkqs_localization><bad_crc>spatne CRC</bad_crc></prtkqs_localization>\n"
    "  <com_driver_localization><ok>Budiz</ok></com_driver_localization>\n"
    "</surpiodesk_common_language_set>\n";

using TSnapshot = std::map<std::string, std::string>;

class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Form.reset();
    ResetMessages();
    ResetPlatformTexts();
  }

  // Writes the bytes unchanged (binary, so no newline translation) into the program folder;
  // Folder.Path() ends with a separator because the name is appended directly.
  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(Folder.Path() + name, std::ios::binary) << text;
  }
  // Saves settings whose only change is Language; the form reads them when it is built, so this
  // must run before MakeForm.
  void StoreLanguage(const std::string& name) const {
    TAppSettings settings;
    settings.Language = name;
    TSettingsFile::Save(Config.SettingsFile(), settings, Helpers::ConfigDir(), nullptr);
  }
  // Replaces any earlier form. Language files and stored settings must already be in place,
  // because the form picks its language while it is being constructed.
  void MakeForm() { Form = std::make_unique<TMainForm>(Splash, Folder.Path()); }

  // Returns the text that Caption reports for the named control, passing item on unchanged (-1 by
  // default).
  [[nodiscard]] std::string Shown(std::string_view name, int item = -1) const {
    return Caption(*Form, name, item).toStdString();
  }
  // Every caption and text a language file can change.
  [[nodiscard]] TSnapshot Snapshot() const {
    TSnapshot shot;
    for (const TCaptionKey& key : CaptionKeys()) {
      shot[std::string(key.Key)] = Shown(key.Control, key.Item);
    }
    for (const char* name : kDerivedCaptions) shot[name] = Shown(name);
    for (int i = 0; i < static_cast<int>(TMsg::Count); ++i) {
      shot["msg" + std::to_string(i)] = Message(static_cast<TMsg>(i));
    }
    for (int i = 0; i < static_cast<int>(TPlatformText::Count); ++i) {
      shot["platform" + std::to_string(i)] = PlatformText(static_cast<TPlatformText>(i));
    }
    const auto* combo = Form->findChild<QComboBox*>(QStringLiteral("CoBLanguage"));
    for (int i = 0; i < combo->count(); ++i) {
      shot["language" + std::to_string(i)] = combo->itemText(i).toStdString();
    }
    return shot;
  }
  // Linear search through the caption keys; returns an empty string when no entry has this key.
  [[nodiscard]] static std::string EnglishCaption(std::string_view key) {
    for (const TCaptionKey& entry : CaptionKeys()) {
      if (entry.Key == key) return std::string(entry.English);
    }
    return {};
  }
  // The selected row of the language combo. The tests use it to see which language the form
  // settled on, for example 0 for english and 5 for a stored "custom".
  [[nodiscard]] int LanguageRow() const {
    return Form->findChild<QComboBox*>(QStringLiteral("CoBLanguage"))->currentIndex();
  }

  TConfigFolder Config;
  // Records the message boxes shown; tests read and clear Calls.
  TMessageBoxes Boxes;
  TProgramFolder Folder{SURPIO_STUB_GOOD};
  TSplashForm Splash;
  // Declared last so that it is destroyed before the splash and the program folder it was built
  // from.
  std::unique_ptr<TMainForm> Form;
};

// Every caption key must show its English text by default. power_sum is the exception: its control
// shows a text composed from power_sum and the phase letters, here "Power sum L1+L2+L3:".
TEST_F(LanguageTest, EveryCaptionKeyNamesAControlShowingItsEnglishCaption) {
  MakeForm();
  for (const TCaptionKey& key : CaptionKeys()) {
    EXPECT_EQ(Shown(key.Control, key.Item),
              key.Key == "power_sum" ? "Power sum L1+L2+L3:" : std::string(key.English))
        << key.Key << " -> " << key.Control;
  }
}

// Takes a snapshot with the built-in texts, then loads the english.xml produced by the build.
// Loading it must raise no box and change no entry in the snapshot.
TEST_F(LanguageTest, GeneratedEnglishFileLoadsAndChangesNothing) {
  MakeForm();
  const TSnapshot builtIn = Snapshot();
  Form.reset();

  // Read in binary so that any carriage return in the file survives for the final check.
  std::ifstream in(std::string(SURPIO_BIN_DIR) + "/english.xml", std::ios::binary);
  ASSERT_TRUE(in) << "english.xml is written beside the program by the build";
  std::stringstream text;
  text << in.rdbuf();
  WriteFile("english.xml", text.str());
  StoreLanguage("english");
  MakeForm();

  EXPECT_TRUE(Boxes.Calls.empty());
  EXPECT_EQ(Snapshot(), builtIn);
  // The file holds every key once (a key read by two lists would feed both).
  std::map<std::string, int> seen;
  for (const TCaptionKey& key : CaptionKeys()) ++seen[std::string(key.Key)];
  for (int i = 0; i < static_cast<int>(TMsg::Count); ++i) {
    const std::string key(MessageKey(static_cast<TMsg>(i)));
    // A message with an empty key is not taken from the file, so it is neither counted nor
    // searched for.
    if (key.empty()) continue;
    ++seen[key];
    EXPECT_NE(text.str().find("<" + key + ">"), std::string::npos) << key;
  }
  for (int i = 0; i < static_cast<int>(TPlatformText::Count); ++i) {
    ++seen[std::string(PlatformTextKey(static_cast<TPlatformText>(i)))];
  }
  // A count above 1 means that two lists read the same key.
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key;
  EXPECT_EQ(text.str().find('\r'), std::string::npos);
}

TEST_F(LanguageTest, CustomFileIsShownAsWrittenAndNeverAsPatternOrMarkup) {
  WriteFile("custom.xml", kCustomFile);
  StoreLanguage("custom");
  MakeForm();

  EXPECT_TRUE(Boxes.Calls.empty());
  EXPECT_EQ(PlatformText(TPlatformText::BtnYes), "Ano");
  EXPECT_EQ(Shown("ACConnect"), "Připojit");
  // Shown reports a single ampersand. The action itself holds it doubled so that Qt shows it
  // literally rather than as a shortcut marker.
  EXPECT_EQ(Shown("ACDisconnect"), "A & B");
  EXPECT_EQ(Form->findChild<QAction*>(QStringLiteral("ACDisconnect"))->text(), "A && B");
  // The two-line text reaches the label with its line break removed, but both lines are kept.
  EXPECT_EQ(Shown("LBPowers").find('\n'), std::string::npos);
  EXPECT_NE(Shown("LBPowers").find("first line"), std::string::npos);
  EXPECT_NE(Shown("LBPowers").find("second line"), std::string::npos);
  // An empty key in the file leaves the English caption in place instead of blanking it.
  EXPECT_EQ(Shown("ACConfig"), EnglishCaption("config"));
  // Format directives are shown verbatim, never expanded.
  EXPECT_EQ(Shown("LBErrors"), "%s%s%n%x");
  const auto* bold = Form->findChild<QLabel*>(QStringLiteral("LBInnerTemp"));
  // The entities decode to literal tags, and the label is set to plain text, so the tags are
  // displayed rather than rendered as bold.
  EXPECT_EQ(bold->text(), "<b>bold</b>");
  EXPECT_EQ(bold->textFormat(), Qt::PlainText);
  // andi_stats in the file holds only format directives, yet the derived caption still begins with
  // "FB".
  EXPECT_EQ(Shown("LBInStats").rfind("FB", 0), 0u) << Shown("LBInStats");
  EXPECT_EQ(Message(TMsg::QueryExit), "%s%s%n%x");
  // Worked example: power_sum "Soucet" plus phase_s "F" gives "Soucet F1+F2+F3:".
  EXPECT_EQ(Shown("LBPowerSum"), "Soucet F1+F2+F3:");
  // The file has no key for this caption, so the English wording stays, with the phase letter from
  // phase_s: F2.
  EXPECT_EQ(Shown("LBPowerL2"), "Power on phase F2 (+prod. -cons.):");
  EXPECT_EQ(Shown("LBStatCaptionL3"), "Phase F3");
  // ctrl_eachphase renames item 0 of the mode combo without moving its selection.
  const auto* mode = Form->findChild<QComboBox*>(QStringLiteral("CoBRegMode"));
  EXPECT_EQ(mode->itemText(0), "Kazda faze");
  EXPECT_EQ(mode->currentIndex(), 0);
  const auto* languages = Form->findChild<QComboBox*>(QStringLiteral("CoBLanguage"));
  // The file adds no row; ose_lang_cz only renames row 1.
  ASSERT_EQ(languages->count(), 6);
  EXPECT_EQ(languages->itemText(1), "Cestina");
  EXPECT_EQ(LanguageRow(), 5);
  // The com_driver_localization section reaches the COM settings form's OK button.
  EXPECT_EQ(Form->findChild<TComConfigForm*>()->BUOK->text(), "Budiz");

  // The runtime gets its section, the protocol plug-in its own at its index,
  // each as a document of its own.
  std::string calls;
  // Joins the stub's recorded calls. Each document starts where its call name appears; the runtime
  // text is everything up to the plug-in call, and the plug-in text runs to the end of the log.
  for (const std::string& line : Folder.Stub().Calls()) calls += line + "\n";
  const std::size_t runtime = calls.find("QVProjectGroupIQVProjectGroupLocalizationLoad(");
  const std::size_t plugin = calls.find("QVPluginListIQVPluginListLocalizationLoad(");
  ASSERT_NE(runtime, std::string::npos);
  ASSERT_NE(plugin, std::string::npos);
  ASSERT_LT(runtime, plugin);
  const std::string runtimeText = calls.substr(runtime, plugin - runtime);
  EXPECT_NE(runtimeText.find("<qv_runtime_localization>\n  <err_x>runtime text</err_x>\n"),
            std::string::npos)
      << runtimeText;
  // Each section is handed over alone, with no trace of the other.
  EXPECT_EQ(runtimeText.find("prtkqs"), std::string::npos);
  const std::string pluginText = calls.substr(plugin);
  // The argument before the XML declaration is the plug-in index, 0 here.
  EXPECT_NE(pluginText.find(", 0, \"<?xml"), std::string::npos) << pluginText;
  EXPECT_NE(pluginText.find("<prtkqs_localization>\n  <bad_crc>spatne CRC</bad_crc>"),
            std::string::npos);
  EXPECT_EQ(pluginText.find("qv_runtime"), std::string::npos);

  // The log names its levels in the language.
  Form->Log(TKLog::kError, "x");
  // The log memo is looked up by name; log_error in the file is "Chyba".
  const auto* memo = Form->findChild<QPlainTextEdit*>(QStringLiteral("MELog"));
  EXPECT_NE(memo->toPlainText().indexOf(QStringLiteral("Chyba")), -1);
}

TEST_F(LanguageTest, WithoutAUsableFileTheBuiltInTextsStay) {
  MakeForm();
  const TSnapshot builtIn = Snapshot();
  Form.reset();
  // Used when a case's File is empty. Had it been loaded, connect and the power_sum caption would
  // differ from the built-in snapshot.
  const std::string translation =
      "<surpiodesk_common_language_set><connect>Spojit</connect>"
      "<phase_s>F</phase_s><power_sum>Soucet</power_sum></surpiodesk_common_language_set>";
  struct TCase {
    const char* Stored;
    const char* File;  // written as custom.xml (empty: the translation), none when null
    int Boxes;
    int Row;
  };
  // Cases cover: no file, a file with text after the root, a wrong root element, and names
  // containing path parts. The path-like names fall back to row 0 even though custom.xml holds the
  // translation; only the malformed file raises a box.
  const TCase cases[] = {
      {"custom", nullptr, 0, 5},
      {"custom",
       "<surpiodesk_common_language_set><connect>Spojit</connect>"
       "</surpiodesk_common_language_set> stray text",
       1, 5},
      {"custom", "<other_root><connect>Spojit</connect></other_root>", 0, 5},
      {"../x", "", 0, 0},
      {"./custom", "", 0, 0},
      {"sub/../custom", "", 0, 0},
  };
  // Creates "sub" so that "sub/../custom" would reach a real file if the name were used as a path.
  QDir(QString::fromStdString(Folder.Path())).mkdir(QStringLiteral("sub"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    // Removed first so that no file from the previous case is read.
    QFile::remove(QString::fromStdString(Folder.Path() + "custom.xml"));
    if (c.File != nullptr) WriteFile("custom.xml", *c.File ? c.File : translation);
    StoreLanguage(c.Stored);
    // Cleared so that only this form's boxes are counted.
    Boxes.Calls.clear();
    MakeForm();
    EXPECT_EQ(static_cast<int>(Boxes.Calls.size()), c.Boxes);
    if (c.Boxes == 1) {
      EXPECT_NE(Boxes.Calls[0].Text.find("custom.xml"), std::string::npos);
    }
    EXPECT_EQ(Snapshot(), builtIn);
    EXPECT_EQ(LanguageRow(), c.Row);
    // When a stored name is kept but its file cannot be used, the name still reads "custom"; when
    // the name falls back, it reads "english".
    EXPECT_EQ(Form->GetLanguageName(), c.Row == 0 ? "english" : "custom");
    Form.reset();
  }
}

TEST_F(LanguageTest, NameResolution) {
  // A lower-case name is kept. An empty name gives "czech" for 5 and "english" for 0. An
  // upper-case name or one containing a path falls back to "english".
  EXPECT_EQ(TLanguageLoader::ResolveName("german", 5), "german");
  EXPECT_EQ(TLanguageLoader::ResolveName("", 5), "czech");
  EXPECT_EQ(TLanguageLoader::ResolveName("", 0), "english");
  EXPECT_EQ(TLanguageLoader::ResolveName("German", 5), "english");
  EXPECT_EQ(TLanguageLoader::ResolveName("../x", 7), "english");
}

// The statistics and external-station pages read their own keys from the
// file's root, through the page seam.
TEST(LanguageLoader, PagesReadTheirKeysFromTheRoot) {
  // Counts its loads, reads stat_prod, then clears Section. The test checks that the loader still
  // reads from the root afterwards.
  struct TFakePage : TPageSeam {
    void LoadLanguage(TXmlLoc& document) override {
      ++Loads;
      document.GetText("stat_prod", Text);
      document.Section = nullptr;  // a careless page
    }
    int Loads = 0;
    std::string Text;
  } statistics, stations;
  // Only the statistics and station slots are filled.
  TPageSlots pages;
  pages.Statistics = &statistics;
  pages.Stations = &stations;
  QWidget form;
  QTemporaryDir folder;
  // Passed with a trailing separator, like the fixture's Folder.Path().
  const std::string path = folder.path().toStdString() + "/";
  std::ofstream(path + "german.xml")
      << "<surpiodesk_common_language_set><stat_prod>Erzeugt</stat_prod>"
         "<ose_lang_de>Deutsch</ose_lang_de></surpiodesk_common_language_set>";
  int fills = 0;
  // Only the form, the pages and the final callback are supplied; the callback counts how often
  // the loader invokes it.
  TLanguageLoader loader(
      {&form, &pages, nullptr, nullptr, -1, nullptr, nullptr, [&fills] { ++fills; }});
  EXPECT_TRUE(loader.Load(path, "german"));
  EXPECT_EQ(statistics.Loads, 1);
  EXPECT_EQ(stations.Loads, 1);
  EXPECT_EQ(statistics.Text, "Erzeugt");
  EXPECT_EQ(stations.Text, "Erzeugt");
  // The loader reads on from the root after the pages.
  EXPECT_EQ(Message(TMsg::OseLangDe), "Deutsch");
  EXPECT_EQ(fills, 1);
  // A plain TEST has no TearDown, so it restores the message table here.
  ResetMessages();
}

// The output names come from the language's "o_ssr" and "o_relay" on every
// page that names outputs, also on the statistics page made before the
// language loads; a week bar's hint names its kind in the language.
TEST_F(LanguageTest, CustomNamesReachOutputTitlesAndBarHints) {
  WriteFile("custom.xml",
            "<surpiodesk_common_language_set><o_ssr>Polovodi\u010d</o_ssr>"
            "<o_relay>Rel\u00e9</o_relay><stat_prod>Vyrobeno</stat_prod>"
            "</surpiodesk_common_language_set>");
  StoreLanguage("custom");
  MakeForm();
  // AEMainIdle gets the form running, after which the statistics window has a page.
  Form->AEMainIdle();
  ASSERT_TRUE(Form->Running());
  TFrmStat* stat = Form->StatWindow()->Page();
  ASSERT_NE(stat, nullptr);

  // Output 1 and output 5 (the first relay) on each page kind.
  const auto title = [](TPageSeam* page) {
    const auto* label = dynamic_cast<QWidget*>(page)->findChild<QLabel*>(
        QStringLiteral("LBOutputName"));
    return label != nullptr ? label->text().toStdString() : std::string("(none)");
  };
  const TPageSlots& pages = Form->Pages();
  // Slot 0 is output 1 and slot 4 is output 5. Each kind numbers its own outputs from 1, so slot 4
  // reads "Relé 1".
  for (const int slot : {0, 4}) {
    const std::string name = slot == 0 ? "Polovodi\u010d 1" : "Rel\u00e9 1";
    SCOPED_TRACE(name);
    EXPECT_EQ(title(pages.Outputs[slot]), name);
    EXPECT_EQ(title(pages.OutputStatus[slot]), name);
    EXPECT_EQ(title(pages.ScheduleGroups[slot]), name);
    // The statistics day frame appends a colon to the same name.
    EXPECT_EQ(stat->GetOutDayStat(slot)->LBOutputName->text().toStdString(), name + ":");
  }
  auto* output = dynamic_cast<TFrmOutput*>(pages.Outputs[0]);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->CoBDuplicateTo->findText(QString::fromUtf8("Rel\u00e9 2")), 6);
  // After the reload, items 6 and 10 of the series list name slots 0 and 4, four entries apart
  // like the slots.
  stat->ReloadChart();
  EXPECT_EQ(stat->CoBChartSeries[0]->itemText(6).toStdString(), "Polovodi\u010d 1");
  EXPECT_EQ(stat->CoBChartSeries[0]->itemText(10).toStdString(), "Rel\u00e9 1");

  // The hint over the production bar of stored day 2 on the shown week tab.
  auto* tabs = Form->findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentWidget(Form->findChild<QWidget*>(QStringLiteral("TSStat")));
  stat->PCStat->setCurrentWidget(stat->TSWeek);
  Form->show();
  QCoreApplication::processEvents();
  auto* bars = qobject_cast<TKBarSeries*>(stat->CHWeek->Chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  QBarSet* produced = bars->barSets().value(0);
  ASSERT_NE(produced, nullptr);
  // Guards that the first bar set is the production kind before its value is set.
  ASSERT_EQ(produced->property(kBarSetKindProperty).toInt(), kKindProduced);
  // Day 2 is set to 12.5, which the hint shows as stat_prod's text followed by "12.50 kWh".
  kchart::SetYValue(*produced, 2, 12.5);
  QCoreApplication::processEvents();
  TChartHints* hints = RealtimeChartOf(*stat).Hints;
  ASSERT_NE(hints, nullptr);
  // Enter comes before the move to the bar's centre; leaving at the end hides the hint again.
  hints->ChartMouseEnter();
  hints->ChartMouseMove(*stat->CHWeek, kchart::BarRect(*bars, 0, 2).center());
  ASSERT_NE(hints->Hint(), nullptr);
  EXPECT_TRUE(hints->Hint()->isVisible());
  EXPECT_EQ(hints->Hint()->text().toStdString(), "Vyrobeno 12.50 kWh");
  EXPECT_EQ(hints->HintIndex(), 2);
  hints->ChartMouseLeave();
}

// A picture of the window in the custom language, for a person to look at;
// taken only when SURPIO_SCREENSHOT_DIR names a folder (run under an X
// server).
TEST_F(LanguageTest, Screenshot) {
  const char* folder = std::getenv("SURPIO_SCREENSHOT_DIR");
  // Skipped when the variable is unset or empty.
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "SURPIO_SCREENSHOT_DIR not set";
  WriteFile("custom.xml", kCustomFile);
  StoreLanguage("custom");
  Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", 3);
  MakeForm();
  Form->AEMainIdle();
  Form->show();
  // Waits so the window can lay out and paint before it is grabbed.
  QTest::qWait(300);
  // The folder comes from the environment in the local 8-bit encoding.
  const QString path = QDir(QString::fromLocal8Bit(folder)).filePath("custom_language.png");
  EXPECT_TRUE(Form->grab().save(path));
}

}  // namespace
}  // namespace surpio::desk::test
