// Configuration files: saving and opening the window's items over the stub
// runtime, the older keys, the day statistics' file unit, files that hold no
// configuration, refused values, the open and save actions and the file
// named on the command line.

#include "desktop/shell/files/config_file.h"

#include <array>
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/value_forms.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/language/message_table.h"
#include "shared/qv_api/qv_codes.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

namespace qv = shared::qv;

// Reads the file in binary mode, so comparisons with Text() and the search for '\r' see exactly
// the bytes written; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes the text as raw bytes and replaces any earlier file of that name; the temporary stream
// closes at the end of the statement, before any later open reads the file.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The statistics page as the window sees it: its own list and its chart.
class TFakeStatistics : public TPageSeam {
 public:
  // Registers three day values with the project. The first two are day energies and are converted
  // to the file's unit; the third is written as it stands (see RoundTrip).
  explicit TFakeStatistics(TQVProject& project)
      : List(std::make_unique<TQVDataItemList>(project.AddDataItems())) {
    for (const char* title : {"StatDayProdL1", "StatDayInputL1", "StatDaySurplus"})
      List.AddDataItem(title, "", 0, 2, 0, 1, 1, qv::kDataTypeI32);
  }
  // Hands the window this page's list, so a saved file holds these items too, as RoundTrip checks.
  TDataItemList* OwnItems() override { return &List; }
  // One successful open reloads the chart once (RoundTrip); a refused one never reloads it
  // (FaultyFilesApplyNothing).
  void ReloadChart() override { ++Reloads; }
  TDataItemList List;
  int Reloads = 0;
};

class ConfigFile : public test::TRunningForm {
 protected:
  void SetUp() override {
    test::TRunningForm::SetUp();
    // The stub reports no connection, so an opened file may set the firmware text (see
    // DeviceTextsApplyOnlyWhileDisconnected); RoundTrip needs that to get its firmware text back.
    Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", qv::kStatusDisconnected);
    Stat = std::make_unique<TFakeStatistics>(*Form->Project());
    Form->Pages().Statistics = Stat.get();
    // Drops the boxes shown while the window started, so each test counts only its own.
    Boxes.Calls.clear();
  }
  void TearDown() override {
    // Clears any dialog hook a test installed, so it cannot answer dialogs in later tests.
    TFileDialogShell::SetHook({});
    // Removes the page and destroys the window while Stat still exists. The window belongs to the
    // base fixture, whose members are destroyed after Stat.
    Form->Pages().Remove(Stat.get());
    Form.reset();
  }
  // A path in this fixture's temporary folder; the folder and its files are deleted with the
  // fixture.
  [[nodiscard]] std::string Path(const char* name) const {
    return Dir.filePath(QString::fromLatin1(name)).toStdString();
  }
  // The text a save would write for the current items, built from the same lists the window saves,
  // so a test can compare it with a file's bytes.
  [[nodiscard]] std::string Text() const { return TConfigFile::Text(Form->ConfigLists()); }
  TQVDataItem& Item(const char* title) const { return Form->Items().Get(title); }

  // Every item of the window and the page a value of its own, each kind by
  // the calls that save it.
  void FillItems(int seed) {
    // The i-th main item gets seed + i, so items differ from one another and from a fill with
    // another seed.
    TDataItemList& main = *Form->MainItemList();
    for (std::int32_t i = 0; i < main.Count(); ++i) Fill(main.Item(i), seed + i);
    // Day energies at multiples of 36, so their file unit keeps them whole.
    Stat->List.Item(0).SetValueAsText(std::to_string(36 * (seed + 2)) + ".00");
    // With seed 100 the first two hold 3672.00 and 3780.00, which are 1.02 and 1.05 in the file at
    // 3600 per unit; the third keeps its .25 and is written as 100.25.
    Stat->List.Item(1).SetValueAsText(std::to_string(36 * (seed + 5)) + ".00");
    Stat->List.Item(2).SetValueAsText(std::to_string(seed) + ".25");
  }
  static void Fill(TQVDataItem& item, int value) {
    if (item.GetCount() >= 2) {
      if (item.GetFormat() == qv::kFormatAscii)
        Helpers::SetItemText(item, "T" + std::to_string(value));
      return;  // dotted items: their elements are set through the file only
    }
    // Enumerations take the number itself. Every other single-element item gets a text with a
    // fraction (105 gives "105.5"), so decimal texts pass through the file.
    if (item.GetDataType() == qv::kDataTypeEnumeration)
      item.SetValueAsInt(value);
    else
      item.SetValueAsText(std::to_string(value) + ".5");
  }

  // Shared by two tests, so the same steps run under the default locale and under the German one.
  void RoundTrip();

  QTemporaryDir Dir;
  std::unique_ptr<TFakeStatistics> Stat;
};

// Saves, changes and opens again: every item as saved.
void ConfigFile::RoundTrip() {
  FillItems(100);
  Item("FWVersionString").SetAllValuesAsText("STKEA30020B1");
  const std::string file = Path("a.spz");
  // Saves through the window's own path and compares the result with Text(). Because the two
  // match, later checks can use Text() in place of the file.
  Form->SaveConfiguration(file);
  const std::string saved = ReadAll(file);
  EXPECT_EQ(saved, Text());
  // The day energies in the file's unit, the other day values as they are.
  EXPECT_NE(saved.find("<StatDayProdL1>1.02</StatDayProdL1>"), std::string::npos);
  EXPECT_NE(saved.find("<StatDayInputL1>1.05</StatDayInputL1>"), std::string::npos);
  EXPECT_NE(saved.find("<StatDaySurplus>100.25</StatDaySurplus>"), std::string::npos);

  // Keeps the DKVersion value from the time of the save. The open never takes DKVersion from the
  // file, so this value is put back before the final comparison.
  const std::string savedDk = Item("DKVersion").GetValueAsText();
  FillItems(7000);
  Item("FWVersionString").SetAllValuesAsText("STKEA00010");
  // Shows that the refill changed the saved state; if it had not, an equal text after the open
  // would prove nothing.
  ASSERT_NE(Text(), saved);
  const std::string dk = Item("DKVersion").GetValueAsText();
  Boxes.Calls.clear();
  ASSERT_TRUE(Form->OpenConfiguration(file));
  // 1.02 from the file times 3600 gives 3672.00, the value saved from seed 100.
  EXPECT_EQ(Stat->List.Item(0).GetValueAsText(), "3672.00");
  EXPECT_EQ(Item("DKVersion").GetValueAsText(), dk);  // never the file's
  // Everything but the device's own version word is the file's again.
  Item("DKVersion").SetValueAsText(savedDk);
  EXPECT_EQ(Text(), saved);
  EXPECT_FALSE(Form->LoadingFile());
  EXPECT_EQ(Stat->Reloads, 1);
  // The open shows exactly one box, and that box confirms the load.
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "Configuration file has been loaded.");
}

TEST_F(ConfigFile, SavedFileOpensToTheSameItems) { RoundTrip(); }

// The same under a German locale (decimal commas in the C library and in Qt).
TEST_F(ConfigFile, SavedFileOpensToTheSameItemsUnderGermanLocale) {
  // The members are initialised in declaration order before the body runs. Previous and PreviousQt
  // therefore capture both locales before anything changes them, and the destructor restores both
  // even when the ASSERT below ends the test.
  struct TGerman {
    std::string Previous = std::setlocale(LC_ALL, nullptr);
    QLocale PreviousQt;
    // Records whether the system provides the German C locale; the test cannot run without it.
    bool Set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    TGerman() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~TGerman() {
      std::setlocale(LC_ALL, Previous.c_str());
      QLocale::setDefault(PreviousQt);
    }
  } german;
  ASSERT_TRUE(german.Set) << "the de_DE.UTF-8 locale is missing: run scripts/install-deps.sh";
  RoundTrip();
}

TEST_F(ConfigFile, GoldenFileIsWellFormed) {
  FillItems(1);
  Item("FWVersionString").SetAllValuesAsText("STKEA01212100A");
  const std::string file = Path("golden.spz");
  Form->SaveConfiguration(file);
  const std::string text = ReadAll(file);
  // Lines end in '\n' only.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // rfind with start 0 returns 0 only when the text begins with the prefix: the declaration, the
  // root, then FWType and FWVersion as its first children at a two-space indent.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpio_tesk_settings>\n  "
                       "<FWType>E</FWType>\n  <FWVersion>12</FWVersion>\n",
                       0),
            0u)
      << text.substr(0, 200);
  EXPECT_NE(text.find("\n  <DKVersion>"), std::string::npos);
  // xmllint exits with status 0 only for well-formed XML. The test needs xmllint on the PATH.
  const std::string command = "xmllint --noout '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// An older file: its keys, and the same keys ignored once "dkversion" is there.
TEST_F(ConfigFile, OlderKeysApplyOnlyToOlderFiles) {
  // Lower-case keys and no DKVersion: a file in the older form.
  const std::string older =
      "<surpio_tesk_settings><phaseorder>1</phaseorder><fwtype>M</fwtype>"
      "<fwversion>12</fwversion><imul>3</imul><errors>65541</errors>"
      "<sn>0123456789</sn></surpio_tesk_settings>";
  struct TCase {
    const char* Extra;
    bool Applied;
  };
  // The input pages' items, as the pages register them.
  for (const char* title : {"I0Phase", "I1Phase", "I2Phase", "I0Mul", "I1Mul", "I2Mul"})
    Form->AddDataItem(title, "", 0, 0, 0, 1, 1, qv::kDataTypeI32);
  // Searches the main list by title, so the items added just above are found; it throws with the
  // title when none matches.
  const auto Item = [this](const char* title) -> TQVDataItem& {
    TDataItemList& list = *Form->MainItemList();
    for (std::int32_t i = 0; i < list.Count(); ++i)
      if (list.Item(i).GetTitle() == title) return list.Item(i);
    throw std::runtime_error(title);
  };
  // The first case is the older file as it stands. The second adds DKVersion, which makes it a
  // current file, so the older keys must be ignored.
  for (const TCase& c : {TCase{"", true}, TCase{"<DKVersion>1</DKVersion>", false}}) {
    SCOPED_TRACE(c.Extra);
    // Each case first sets these items to 9 and the firmware text to "none", so every expectation
    // shows whether the file changed the item.
    for (const char* title :
         {"I0Phase", "I1Phase", "I2Phase", "I1Mul", "InfLowTarif", "ErrorDCOverload"})
      Item(title).SetValueAsInt(9);
    Helpers::SetItemText(Item("FWVersionString"), "none");
    std::string text = older;
    // Inserts the extra element right before the closing root tag.
    text.insert(text.find("</surpio"), c.Extra);
    WriteAll(Path("old.spz"), text);
    ASSERT_TRUE(Form->OpenConfiguration(Path("old.spz")));
    if (c.Applied) {
      // With phaseorder 1 the test expects phases 0, 2 and 1. imul 3 lands in I1Mul, errors 65541
      // sets both ErrorDCOverload and InfLowTarif, and fwtype with fwversion gives the expected
      // firmware text.
      EXPECT_EQ(Item("I0Phase").GetValueAsInt(), 0);
      EXPECT_EQ(Item("I1Phase").GetValueAsInt(), 2);
      EXPECT_EQ(Item("I2Phase").GetValueAsInt(), 1);
      EXPECT_EQ(Item("I1Mul").GetValueAsInt(), 3);
      EXPECT_EQ(Item("ErrorDCOverload").GetValueAsInt(), 1);
      EXPECT_EQ(Item("InfLowTarif").GetValueAsInt(), 1);
      EXPECT_EQ(Helpers::GetItemText(Item("FWVersionString")), "STKEA01212100A");
      EXPECT_EQ(Item("SerialNumber").GetValueAsText(), "0123456789");
    } else {
      EXPECT_EQ(Item("I1Phase").GetValueAsInt(), 9);
      EXPECT_EQ(Item("I1Mul").GetValueAsInt(), 9);
      EXPECT_EQ(Helpers::GetItemText(Item("FWVersionString")), "none");
    }
  }
}

// An older file has no schedule counts: a row in use raises its output's
// count to cover it, and a current file's counts stay as written.
TEST_F(ConfigFile, OlderFileSchedulesRaiseTheirCounts) {
  // Schedule group 2 must exist, so the schedule items of outputs 0 to 2 are registered.
  ASSERT_NE(Form->Pages().ScheduleGroups[2], nullptr);
  // Same lookup as in the previous test, but taking std::string, because the titles here are built
  // from numbers.
  const auto Item = [this](const std::string& title) -> TQVDataItem& {
    TDataItemList& list = *Form->MainItemList();
    for (std::int32_t i = 0; i < list.Count(); ++i)
      if (list.Item(i).GetTitle() == title) return list.Item(i);
    throw std::runtime_error(title);
  };
  // Output 0 uses its second row, output 1 its first, output 2 none (the
  // mode is the flags word's low four bits), as the file's rows set them.
  const std::array<std::array<std::int64_t, 2>, 3> flags{{{0, 2}, {1, 0}, {240, 0}}};
  struct TCase {
    const char* Extra;
    std::array<std::int64_t, 3> Counts;
  };
  // Expected counts: output 0 uses row 1, so its count is 2; output 1 uses row 0, so 1; 240 has
  // all four low bits clear, so output 2 has none, 0. The phaseorder key makes the older file hold
  // an item, since an empty root is refused. The current file leaves the counts at 0.
  for (const TCase& c : {TCase{"<phaseorder>1</phaseorder>", {2, 1, 0}},
                         TCase{"<DKVersion>1</DKVersion>", {0, 0, 0}}}) {
    SCOPED_TRACE(c.Extra);
    for (int output = 0; output < 3; ++output) {
      // Each case resets the counts to 0 and sets the row flags on the items, because the file
      // itself holds no rows.
      Item("TimSchCount" + std::to_string(output)).SetValueAsInt(0);
      for (int row = 0; row < 2; ++row)
        Item("TSFlags" + std::to_string(output) + "n" + std::to_string(row))
            .SetValueAsInt(flags[output][row]);
    }
    WriteAll(Path("rows.spz"),
             "<surpio_tesk_settings>" + std::string(c.Extra) + "</surpio_tesk_settings>");
    ASSERT_TRUE(Form->OpenConfiguration(Path("rows.spz")));
    for (int output = 0; output < 3; ++output)
      EXPECT_EQ(Item("TimSchCount" + std::to_string(output)).GetValueAsInt(), c.Counts[output])
          << output;
  }
}

// Files that hold no configuration, a syntax error and a refused value leave
// every item as it was.
TEST_F(ConfigFile, FaultyFilesApplyNothing) {
  // good is both the state every faulty file must leave and the content of good.spz, which the
  // refused-value part opens later.
  FillItems(5);
  const std::string good = Text();
  WriteAll(Path("good.spz"), good);
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Message;  // the box shown; empty: an error
  };
  // Four ways of holding no configuration: a foreign root, a settings file, only unknown keys, an
  // empty root. They are refused with a box; a broken document and a non-number day energy throw
  // instead.
  const TCase cases[] = {
      {"wrong root", "<?xml version=\"1.0\"?>\n<other><RegMode>1</RegMode></other>\n",
       "File doesn't contain a valid data configuration."},
      {"settings file",
       "<surpio_tesk_settings><device_drivers/><RegMode>1</RegMode></surpio_tesk_settings>",
       "File doesn't contain a valid data configuration."},
      {"no items", "<surpio_tesk_settings><unknown>1</unknown></surpio_tesk_settings>",
       "File doesn't contain a valid data configuration."},
      {"empty root", "<surpio_tesk_settings></surpio_tesk_settings>",
       "File doesn't contain a valid data configuration."},
      {"syntax", "<surpio_tesk_settings><RegMode>1</RegMode></surpio_tesk_settings></x>", ""},
      {"day energy no number",
       "<surpio_tesk_settings><StatDayProdL1>a lot</StatDayProdL1></surpio_tesk_settings>", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(Path("bad.spz"), c.Text);
    Boxes.Calls.clear();
    // Tests the first character, so an empty Message selects the throwing branch.
    if (*c.Message != 0) {
      EXPECT_FALSE(Form->OpenConfiguration(Path("bad.spz")));
      ASSERT_EQ(Boxes.Calls.size(), 1u);
      EXPECT_EQ(Boxes.Calls[0].Text, c.Message);
      EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Stop);
    } else {
      EXPECT_THROW(Form->OpenConfiguration(Path("bad.spz")), std::exception);
      EXPECT_TRUE(Boxes.Calls.empty());
    }
    // Neither a refusal nor an exception leaves the window marked as loading a file.
    EXPECT_FALSE(Form->LoadingFile());
    EXPECT_EQ(Text(), good);
  }

  // A value the runtime refuses (the firmware text, after the first items
  // were set): named, and the values set before it are put back.
  FillItems(900);
  // The items now hold FillItems(900) while good.spz holds FillItems(5), so an open that applied
  // anything would change Text().
  const std::string before = Text();
  // From here the stub refuses every SetAllValuesAsText call.
  Folder.Stub().SetResult("QVDataItemSetIQVDataItemAllValuesAsText", false);
  try {
    Form->OpenConfiguration(Path("good.spz"));
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // rfind with start 0 equals 0 only when the message begins with the item's title and ": ".
    EXPECT_EQ(std::string(e.what()).rfind("FWVersionString: ", 0), 0u) << e.what();
  }
  Folder.Stub().SetResult("QVDataItemSetIQVDataItemAllValuesAsText", true);
  // Equal to before: every value set ahead of the refused one was put back.
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Stat->Reloads, 0);
}

TEST_F(ConfigFile, DayEnergyUnitIsExactAndLocaleFree) {
  // Saves the Qt default first; the German default with its decimal comma shows that the
  // conversions ignore Qt's locale.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct TCase {
    const char* Item;
    const char* File;
  };
  // The file holds item / 3600 to the hundredth: 36.00 gives 0.01 and -72.00 gives -0.02. Ties go
  // to the even hundredth, so 18.00 (0.005) gives 0.00 and 54.00 (0.015) gives 0.02; 17.99 gives
  // 0.00.
  for (const TCase& c : {TCase{"0.00", "0.00"}, TCase{"36.00", "0.01"}, TCase{"-72.00", "-0.02"},
                         TCase{"17.99", "0.00"}, TCase{"18.00", "0.00"}, TCase{"54.00", "0.02"},
                         // Beyond 2^31 hundredths.
                         TCase{"360000000.00", "100000.00"}}) {
    SCOPED_TRACE(c.Item);
    // value_or("?") turns a refused conversion into "?", which never equals an expected text.
    EXPECT_EQ(TLegacy::DayStatToFile(c.Item).value_or("?"), c.File);
  }
  // The way back multiplies by 3600: 0.01 gives 36.00.
  EXPECT_EQ(TLegacy::DayStatFromFile("100000.00").value_or("?"), "360000000.00");
  EXPECT_EQ(TLegacy::DayStatFromFile("0.01").value_or("?"), "36.00");
  // A decimal comma is refused even under the German default, and so is 1e300.
  EXPECT_FALSE(TLegacy::DayStatFromFile("0,01"));
  EXPECT_FALSE(TLegacy::DayStatFromFile("1e300"));
  QLocale::setDefault(previous);
}

// The device's own version text and the external-station items come from a
// file only while no device is connected.
TEST_F(ConfigFile, DeviceTextsApplyOnlyWhileDisconnected) {
  // FWVersionString and ErrorWeavio belong to the device; PowerOffset is an ordinary item that
  // applies in both states.
  WriteAll(Path("dev.spz"),
           "<surpio_tesk_settings><FWVersionString>STKEA00099</FWVersionString>"
           "<ErrorWeavio>7</ErrorWeavio><PowerOffset>2</PowerOffset></surpio_tesk_settings>");
  for (const std::int32_t status : {qv::kStatusConnected, qv::kStatusDisconnected}) {
    SCOPED_TRACE(status);
    // Reset before each run, so the values after the open come either from the file or from these
    // lines.
    Helpers::SetItemText(Item("FWVersionString"), "STKEA30020B1");
    Item("ErrorWeavio").SetValueAsText("1");
    Item("PowerOffset").SetValueAsText("1");
    // Sets the connection status before the open, since the open decides by it.
    Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", status);
    ASSERT_TRUE(Form->OpenConfiguration(Path("dev.spz")));
    const bool applied = status == qv::kStatusDisconnected;
    EXPECT_EQ(Helpers::GetItemText(Item("FWVersionString")),
              applied ? "STKEA00099" : "STKEA30020B1");
    EXPECT_EQ(Item("ErrorWeavio").GetValueAsText(), applied ? "7" : "1");
    EXPECT_EQ(Item("PowerOffset").GetValueAsText(), "2");
  }
}

// Whatever the runtime's locale writes, the file holds "." decimals and
// "dd.mm.yyyy hh:nn:ss"; the way back gives the runtime a text it reads.
TEST(ConfigFileText, IsLocaleFree) {
  // Radix is the decimal sign the runtime uses. Back is the text that must be handed to the
  // runtime again.
  struct TCase {
    const char* Runtime;
    std::int32_t Format;
    char Radix;
    const char* File;
    const char* Back;
  };
  // Decimals only swap the radix, so "12,50" is written "12.50" and read back as "12,50". Date and
  // time texts with any separators become dd.mm.yyyy hh:nn:ss in both directions. HMS hours may
  // exceed 24 ("120:05:00").
  for (const TCase& c : {TCase{"12,50", qv::kFormatDec, ',', "12.50", "12,50"},
                         TCase{"12.50", qv::kFormatDec, '.', "12.50", "12.50"},
                         TCase{"-0,5", qv::kFormatDec, ',', "-0.5", "-0,5"},
                         TCase{"05/03/2024 07:08:09", qv::kFormatDateTime, '.',
                               "05.03.2024 07:08:09", "05.03.2024 07:08:09"},
                         TCase{"05-03-2024 07.08.09", qv::kFormatDateTime, ',',
                               "05.03.2024 07:08:09", "05.03.2024 07:08:09"},
                         TCase{"05/03/2024", qv::kFormatDate, ',', "05.03.2024", "05.03.2024"},
                         TCase{"07.08.09", qv::kFormatTime, ',', "07:08:09", "07:08:09"},
                         TCase{"120.05.00", qv::kFormatHMS, ',', "120:05:00", "120:05:00"}}) {
    SCOPED_TRACE(c.Runtime);
    EXPECT_EQ(TConfigFile::ToFileText(c.Runtime, c.Format, c.Radix), c.File);
    EXPECT_EQ(TConfigFile::FromFileText(c.File, c.Format, c.Radix), c.Back);
  }
}

TEST(Legacy, NamesAndOutputDefaults) {
  struct TCase {
    std::int32_t N;
    const char* Binary;
    const char* Temperature;
    const char* Memory;
    const char* Output;
    const char* Image;
    std::int32_t Default;
  };
  // In these rows, N 0 to 4 are SSR outputs, 5 and 6 relays, and 7 and above external outputs
  // named RO with RP memories. Both defaults are 1 for N 1 to 4 and 0 for the rest, and both are
  // checked against the same column.
  for (const TCase& c : {TCase{0, "LT", "D/Q0", "M0", "SSR 0", "OUT_SSR", 0},
                         TCase{1, "LT", "M1", "RO1", "SSR 1", "OUT_SSR", 1},
                         TCase{2, "FB", "M2", "RO2", "SSR 2", "OUT_SSR", 1},
                         TCase{4, "M2", "M4", "RO4", "SSR 4", "OUT_SSR", 1},
                         TCase{5, "M3", "M5", "RO5", "Relay 1", "OUT_RELAY", 0},
                         TCase{6, "M4", "M6", "RO6", "Relay 2", "OUT_RELAY", 0},
                         TCase{7, "M5", "M7", "RP1", "RO1", "OUT_EXT", 0},
                         TCase{12, "M10", "M12", "RP6", "RO6", "OUT_EXT", 0},
                         TCase{13, "M11", "M13", "RP7", "M1", "OUT_EXT", 0}}) {
    SCOPED_TRACE(c.N);
    EXPECT_EQ(TLegacy::BinaryInputName(c.N), c.Binary);
    EXPECT_EQ(TLegacy::TemperatureName(c.N), c.Temperature);
    EXPECT_EQ(TLegacy::MemoryName(c.N), c.Memory);
    EXPECT_EQ(TLegacy::OutputName(c.N), c.Output);
    EXPECT_STREQ(TLegacy::OutputImage(c.N), c.Image);
    EXPECT_EQ(TLegacy::DefaultOutputType(c.N), c.Default);
    EXPECT_EQ(TLegacy::DefaultOutputFunction(c.N), c.Default);
  }
}

// The prefixes from the message table follow it; "IL", "FB", "LT" and "D/Q"
// stay.
TEST(Legacy, NamesTakeTheMessageTablesTexts) {
  // Replaces texts in the global message table; ResetMessages below puts them back for later
  // tests.
  SetMessage(TMsg::OSsr, "Pol");
  SetMessage(TMsg::ORelay, "Rele");
  SetMessage(TMsg::NamePrefixM, "Pm");
  SetMessage(TMsg::NamePrefixRO, "Ro");
  SetMessage(TMsg::NamePrefixRP, "Rp");
  struct TCase {
    std::int32_t N;
    const char* Power;
    const char* Binary;
    const char* Temperature;
    const char* Memory;
    const char* Output;
  };
  // The M, RO and RP prefixes become Pm, Ro and Rp, and the SSR and relay words become "Pol" and
  // "Rele". IL, FB, LT and D/Q stay as they were.
  for (const TCase& c : {TCase{0, "IL0", "LT", "D/Q0", "Pm0", "Pol 0"},
                         TCase{2, "IL2", "FB", "Pm2", "Ro2", "Pol 2"},
                         TCase{4, "FB", "Pm2", "Pm4", "Ro4", "Pol 4"},
                         TCase{5, "Pm1", "Pm3", "Pm5", "Ro5", "Rele 1"},
                         TCase{7, "Pm3", "Pm5", "Pm7", "Rp1", "Ro1"},
                         TCase{13, "Pm9", "Pm11", "Pm13", "Rp7", "Pm1"}}) {
    SCOPED_TRACE(c.N);
    EXPECT_EQ(TLegacy::PowerInputName(c.N), c.Power);
    EXPECT_EQ(TLegacy::BinaryInputName(c.N), c.Binary);
    EXPECT_EQ(TLegacy::TemperatureName(c.N), c.Temperature);
    EXPECT_EQ(TLegacy::MemoryName(c.N), c.Memory);
    EXPECT_EQ(TLegacy::OutputName(c.N), c.Output);
  }
  // After the reset, the default text "Relay 1" returns.
  ResetMessages();
  EXPECT_EQ(TLegacy::OutputName(5), "Relay 1");
}

TEST_F(ConfigFile, ActionsUseTheConfigurationDialogs) {
  FillItems(3);
  std::vector<QString> filters;
  QString answer = QString::fromStdString(Path("dialog.spz"));
  // Answers every dialog with dialog.spz and records each dialog's Filter and DefaultExt, joined
  // by "/".
  TFileDialogShell::SetHook([&](const TFileDialogShell& dialog) -> std::optional<QString> {
    filters.push_back(dialog.Filter + QLatin1Char('/') + dialog.DefaultExt);
    return answer;
  });
  Form->Actions().ACSave->trigger();
  const std::string file = ReadAll(answer.toStdString());
  // Refills the items but restores DKVersion, as in RoundTrip, since the open never takes it from
  // the file.
  const std::string dk = Item("DKVersion").GetValueAsText();
  FillItems(40);
  Item("DKVersion").SetValueAsText(dk);
  Form->Actions().ACOpen->trigger();
  EXPECT_EQ(Text(), file);
  // The filter string as the dialogs carry it, with the default extension after "/"; the save
  // dialog and the open dialog must both show it.
  const QString filter = QStringLiteral("Surpio Tesk  configuration files (*.spz)|*.spz/spz");
  EXPECT_EQ(filters, (std::vector<QString>{filter, filter}));
  ASSERT_EQ(Boxes.Calls.size(), 2u);
  EXPECT_EQ(Boxes.Calls[0].Text, "Configuration file has been saved.");
  EXPECT_EQ(Boxes.Calls[1].Text, "Configuration file has been loaded.");
  // The dialogs remember the folder for the settings.
  for (const char* name : {"ODMain", "SDMain"})
    EXPECT_EQ(Form->findChild<TFileDialogShell*>(QString::fromLatin1(name))->InitialDir,
              Dir.path() + QLatin1Char('/'));
}

}  // namespace

// The first argument opens at start; one naming no file is ignored silently.
TEST(ConfigFileAtStart, FirstArgumentOpens) {
  // A folder of its own, since this test has no fixture.
  QTemporaryDir dir;
  const std::string file = dir.filePath(QStringLiteral("start.spz")).toStdString();
  WriteAll(file, "<surpio_tesk_settings><PowerOffset>12.5</PowerOffset></surpio_tesk_settings>");
  struct TCase {
    QString Argument;
    bool Opens;
  };
  for (const TCase& c : {TCase{QString::fromStdString(file), true},
                         TCase{dir.filePath(QStringLiteral("missing.spz")), false}}) {
    SCOPED_TRACE(c.Argument.toStdString());
    // Each case builds a fresh window with its own configuration folder, box recorder and stub
    // program folder.
    test::TConfigFolder config;
    test::TMessageBoxes boxes;
    test::TProgramFolder folder(SURPIO_STUB_GOOD);
    TSplashForm splash;
    TMainForm form(splash, folder.Path());
    // The first element is the program name; the file to open is the argument after it.
    form.SetArguments({QStringLiteral("surpiodesk"), c.Argument});
    // One idle run starts the window and opens the argument.
    form.AEMainIdle();
    ASSERT_TRUE(form.Running());
    EXPECT_EQ(form.Items().Get("PowerOffset").GetValueAsText() == "12.5", c.Opens);
    const bool loaded = std::any_of(boxes.Calls.begin(), boxes.Calls.end(), [](const auto& call) {
      return call.Text == "Configuration file has been loaded.";
    });
    EXPECT_EQ(loaded, c.Opens);
    // A missing file shows no box at all.
    EXPECT_EQ(boxes.Calls.size(), c.Opens ? 1u : 0u);
  }
}

}  // namespace surpio::desk
