// The statistics page's CSV export and import: files on disk, dialogs and
// messages.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/stats/stat_csv_file.h"
#include "desktop/stats/stat_frame.h"
#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"
#include "tests/desktop/pages/fake_page_items.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/stats/fake_stat_host.h"

namespace surpio::desk::test {
namespace {

// A file that cannot be opened compares as "(missing)" rather than failing the test here.
std::string Content(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll().toStdString();
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // An ASSERT inside a void helper leaves only this helper, so the calling test goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Failing after 0 bytes, after 10 bytes, or one byte before the end must keep "earlier;\n". A
// limit of -1 disables the failure, and the save then succeeds. After every case the folder holds
// exactly one file, so no partial or temporary file is left next to the target.
TEST(StatCsvFile, AWriterFailingHalfWayKeepsTheEarlierFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("stats_month.csv"));
  const std::string text = "date;a;\n1.1.2024;1.00;\nnote;\n";
  struct TCase {
    qint64 FailAfter;
    bool Saved;
  };
  for (const TCase& c : {TCase{0, false}, TCase{10, false},
                         TCase{static_cast<qint64>(text.size()) - 1, false}, TCase{-1, true}}) {
    Put(path, "earlier;\n");
    StatCsv::SetSaveFailureAfter(c.FailAfter);
    EXPECT_EQ(StatCsv::SaveText(path, text), c.Saved) << c.FailAfter;
    // The failure is reset at once, so that a failed expectation cannot leave it active for the
    // later cases.
    StatCsv::SetSaveFailureAfter(-1);
    EXPECT_EQ(Content(path), c.Saved ? text : "earlier;\n") << c.FailAfter;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
  }
  // A path inside a folder that does not exist cannot be saved.
  EXPECT_FALSE(StatCsv::SaveText(folder.filePath(QStringLiteral("missing/x.csv")), text));
}

TEST(StatCsvFile, ReadsLinesOfAnyLineEndUpToTheCap) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("in.csv"));
  // This content mixes CRLF and LF endings and has no final newline; each variant must split, and
  // the blank line stays as an empty entry.
  Put(path, "a;\r\nb;\n\nc;");
  const auto lines = StatCsv::LoadLines(path);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (std::vector<std::string>{"a;", "b;", "", "c;"}));
  // One byte over kMaxFileSize is refused, as are a missing file and a folder.
  Put(path, QByteArray(StatCsv::kMaxFileSize + 1, ';'));
  EXPECT_FALSE(StatCsv::LoadLines(path).has_value());
  EXPECT_FALSE(StatCsv::LoadLines(folder.filePath(QStringLiteral("none.csv"))).has_value());
  EXPECT_FALSE(StatCsv::LoadLines(folder.path()).has_value()) << "a folder";
}

// One record per dialog opened through the hook: its object name, proposed file name, filter and
// default extension.
struct TDialogCall {
  std::string Name, Proposed, Filter, Ext;
};

class StatCsvActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default locale is saved and then set to C, so numbers use dots unless a test chooses
    // otherwise; TearDown restores it.
    Locale = QLocale();
    QLocale::setDefault(QLocale::c());
    Stat.TabShown = false;
    Stat.OwnListReceived = true;
    Page = std::make_unique<TFrmStat>(Host, Stat, nullptr);
    Page->Init(0);
    // The page's date is 5.3.2024, so file rows are dated relative to that day.
    Page->FStatDate = static_cast<double>(kToday);
    // The hook stands in for the real dialog. It records the call and answers with a path in the
    // temporary folder, or with nullopt (a cancel) when Chosen is empty.
    TFileDialogShell::SetHook([this](const TFileDialogShell& dialog) -> std::optional<QString> {
      Dialogs.push_back({dialog.objectName().toStdString(), dialog.ProposedName.toStdString(),
                         dialog.Filter.toStdString(), dialog.DefaultExt.toStdString()});
      if (Chosen.isEmpty()) return std::nullopt;
      return Folder.filePath(Chosen);
    });
  }
  void TearDown() override {
    // Clears the hook and the failure setting and restores the locale, so the next test starts
    // clean.
    TFileDialogShell::SetHook({});
    StatCsv::SetSaveFailureAfter(-1);
    QLocale::setDefault(Locale);
  }
  // This relies on every item created by the fake host being a TFakePageItem.
  static TFakePageItem& Fake(TPageItem* item) { return *static_cast<TFakePageItem*>(item); }
  // Every week, month and year item.
  [[nodiscard]] std::vector<TFakePageItem*> Histories() const {
    // The order is fixed: for each stored day its group, output and input items, then month days,
    // then year months. The import tests rely on this order when they compare values index by
    // index with the `before` list.
    std::vector<TFakePageItem*> items;
    const auto add = [&](TPageItem* item) { items.push_back(&Fake(item)); };
    for (int d = 0; d < kStatStoredDays; ++d) {
      for (const auto& group : Page->FWeekItems[d])
        for (TPageItem* item : group) add(item);
      for (TPageItem* item : Page->FWeekOutputItems[d]) add(item);
      add(Page->FWeekInputItems[d]);
    }
    for (const auto& day : Page->FMonthItems)
      for (TPageItem* item : day) add(item);
    for (const auto& month : Page->FYearItems)
      for (TPageItem* item : month) add(item);
    return items;
  }
  // Distinct values in every history item (0 with zero set).
  void Fill(bool zero = false) {
    // Successive items get (n × 7919) mod 100000 for n = 1, 2, 3…, for example 7919, 15838, 23757;
    // with zero set every item gets 0.
    std::int64_t n = 1;
    for (TFakePageItem* item : Histories()) item->Put(zero ? 0 : (n++ * 7919) % 100000);
  }
  [[nodiscard]] std::string File(const char* name) const { return Content(Folder.filePath(name)); }

  static inline const std::int64_t kToday = shared::DateToDays(2024, 3, 5);
  QLocale Locale;
  QTemporaryDir Folder;
  TFakePageHost Host;
  TFakeStatHost Stat{Host};
  TMessageBoxes Boxes;
  std::unique_ptr<TFrmStat> Page;
  QString Chosen;  // the dialogs' answer; empty: cancelled
  std::vector<TDialogCall> Dialogs;
};

TEST_F(StatCsvActions, MonthAndYearExportImportExportIsIdentical) {
  // For each locale and each kind, the test exports filled values, zeroes them, imports the first
  // file, then exports again. The second file must match the first byte for byte.
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(locale);
    for (const bool month : {true, false}) {
      SCOPED_TRACE(locale.name().toStdString() + (month ? " month" : " year"));
      Fill();
      Boxes.Calls.clear();
      Dialogs.clear();
      Chosen = QStringLiteral("first.csv");
      month ? Page->BUExportMonthClick() : Page->BUExportYearClick();
      Fill(true);
      // Answer 1 is "Yes" to the import question.
      Boxes.Answers = {1};
      month ? Page->BUImportMonthClick() : Page->BUImportYearClick();
      Chosen = QStringLiteral("second.csv");
      month ? Page->BUExportMonthClick() : Page->BUExportYearClick();

      const std::string proposed = month ? "stats_month.csv" : "stats_year.csv";
      // The three dialogs are: save, open, save.
      ASSERT_EQ(Dialogs.size(), 3U);
      EXPECT_EQ(Dialogs[0].Name, "SDExport");
      EXPECT_EQ(Dialogs[1].Name, "ODImport");
      for (const TDialogCall& call : Dialogs) {
        EXPECT_EQ(call.Proposed, proposed);
        EXPECT_EQ(call.Filter, "CSV files (*.csv)|*.csv");
        EXPECT_EQ(call.Ext, "csv");
      }
      // Two boxes appear: the question before the import and the information after it.
      ASSERT_EQ(Boxes.Calls.size(), 2U);
      EXPECT_EQ(Boxes.Calls[0].Text, Message(TMsg::QueryStatImport));
      EXPECT_EQ(Boxes.Calls[1].Text, Message(TMsg::InfStatImport));
      EXPECT_EQ(File("second.csv"), File("first.csv"));
      // Only the German month file has a run of comma zeros. The C locale writes dots, and the
      // year file has no such run.
      EXPECT_EQ(File("first.csv").find(";0,00;0,00;0,00;") != std::string::npos,
                month && locale.language() == QLocale::German)
          << "the page's own numbers follow the locale";
      // The import leaves one pending statistics write, with each history item used exactly once;
      // EndStatWrite closes it before the next round.
      EXPECT_TRUE(Page->StatWritePending());
      for (TFakePageItem* item : Histories()) ASSERT_EQ(item->Usage, 1) << item->Title;
      Page->EndStatWrite();
    }
  }
}

TEST_F(StatCsvActions, ImportOutcomes) {
  struct TCase {
    const char* Name;
    int Answer;           // to the question: 1 Yes, 2 No
    const char* File;     // chosen; nullptr: cancelled
    const char* Content;  // written first; nullptr: no such file
    TMsg Result;          // TMsg::Count: no result shown
    bool Imported;
  };
  for (const TCase& c : {
           // "declined" (answer 2) opens no dialog. "cancelled" shows only the question. "missing"
           // reports an import error. In "nothing usable" the only dated line is today's, which is
           // skipped. The one-day line is for 4.3.2024, the day before today.
           TCase{"declined", 2, "in.csv", "4.3.2024;1;2;0;3;4;\n", TMsg::Count, false},
           TCase{"cancelled", 1, nullptr, nullptr, TMsg::Count, false},
           TCase{"missing", 1, "none.csv", nullptr, TMsg::ErrStatImport, false},
           TCase{"nothing usable", 1, "in.csv", "date;x;\n5.3.2024;1;2;0;3;4;\nnote;\n",
                 TMsg::ErrFileEmptyInvalid, false},
           TCase{"one day", 1, "in.csv", "date;\n4.3.2024;1;2;0;3;4;\n", TMsg::InfStatImport, true},
       }) {
    SCOPED_TRACE(c.Name);
    // Values and usage counts are reset, and any earlier in.csv is removed so the "missing" case
    // really finds no file.
    Fill(true);
    for (TFakePageItem* item : Histories()) item->Usage = 0;
    Boxes.Calls.clear();
    Dialogs.clear();
    Chosen = c.File != nullptr ? QString::fromLatin1(c.File) : QString();
    QFile::remove(Folder.filePath(QStringLiteral("in.csv")));
    if (c.Content != nullptr) Put(Folder.filePath(QStringLiteral("in.csv")), c.Content);
    Boxes.Answers = {c.Answer};
    Page->BUImportMonthClick();
    // The file dialog opens only after a "Yes".
    EXPECT_EQ(Dialogs.size(), c.Answer == 1 ? 1U : 0U);
    if (c.Result == TMsg::Count) {
      EXPECT_EQ(Boxes.Calls.size(), 1U);
    } else {
      ASSERT_EQ(Boxes.Calls.size(), 2U);
      EXPECT_EQ(Boxes.Calls[1].Text, Message(c.Result));
    }
    EXPECT_EQ(Page->StatWritePending(), c.Imported);
    // The 4.3.2024 line fills month index 0 and stored day 0. Its first number 1 becomes 100
    // hundredths of production, and its fifth number 4 becomes 400 for LT consumption in the sum
    // group.
    EXPECT_EQ(Fake(Page->FMonthItems[0][seProd]).GetValueAsInt(), c.Imported ? 100 : 0);
    EXPECT_EQ(Fake(Page->FWeekItems[0][kStatSumGroup][seConsLT]).GetValueAsInt(),
              c.Imported ? 400 : 0);
    for (TFakePageItem* item : Histories())
      ASSERT_EQ(item->Usage, c.Imported ? 1 : 0) << item->Title;
    Page->EndStatWrite();
  }
}

// A file of the other kind is refused whole; the header's cell count tells
// it. Files of the own kind, short lines and files without a header stay
// as they were.
TEST_F(StatCsvActions, ImportRefusesTheOtherKindsFile) {
  // Both exports start from the same filled values; only their headers' cell counts tell the two
  // kinds apart.
  Fill();
  Chosen = QStringLiteral("month.csv");
  Page->BUExportMonthClick();
  Chosen = QStringLiteral("year.csv");
  Page->BUExportYearClick();
  const std::string monthFile = File("month.csv");
  const std::string yearFile = File("year.csv");
  // The header line of the month file, including its newline.
  const std::string monthHeader = monthFile.substr(0, monthFile.find('\n') + 1);
  const std::string shortLine = "4.3.2024;1;2;0;3;4;\n";  // the day before today
  struct TCase {
    const char* Name;
    bool Month;  // month import, else year import
    std::string Content;
    bool Imported;
  };
  const TCase cases[] = {
      {"year file into the month", true, yearFile, false},
      {"month file into the year", false, monthFile, false},
      {"month header and a short line", true, monthHeader + shortLine, true},
      {"no header, a six-cell first line", true, shortLine, true},
      {"year file into the year", false, yearFile, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from the filled values and zero usage, and records the values so that a
    // refused file can be shown to change nothing.
    Fill();
    std::vector<std::int64_t> before;
    for (TFakePageItem* item : Histories()) {
      item->Usage = 0;
      before.push_back(item->GetValueAsInt());
    }
    Boxes.Calls.clear();
    Put(Folder.filePath(QStringLiteral("in.csv")), QByteArray::fromStdString(c.Content));
    Chosen = QStringLiteral("in.csv");
    Boxes.Answers = {1};
    c.Month ? Page->BUImportMonthClick() : Page->BUImportYearClick();
    ASSERT_EQ(Boxes.Calls.size(), 2U);
    EXPECT_EQ(Boxes.Calls[1].Text,
              Message(c.Imported ? TMsg::InfStatImport : TMsg::ErrFileEmptyInvalid));
    EXPECT_EQ(Page->StatWritePending(), c.Imported);
    // For a case ending in the short line, 4.3.2024 is the day before today, so its 1 becomes
    // production 100 in month index 0.
    if (c.Imported && c.Content.ends_with(shortLine)) {
      EXPECT_EQ(Fake(Page->FMonthItems[0][seProd]).GetValueAsInt(), 100);
    }
    if (!c.Imported) {
      const std::vector<TFakePageItem*> items = Histories();
      for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(items[i]->GetValueAsInt(), before[i]) << items[i]->Title;
        ASSERT_EQ(items[i]->Usage, 0) << items[i]->Title;
      }
    }
    Page->EndStatWrite();
  }
}

TEST_F(StatCsvActions, AFailedExportShowsTheMessageAndKeepsTheEarlierFile) {
  Fill();
  Put(Folder.filePath(QStringLiteral("out.csv")), "earlier;\n");
  Chosen = QStringLiteral("out.csv");
  // The export fails after 200 bytes: one error box appears, no information box follows, and the
  // earlier content stays in place.
  StatCsv::SetSaveFailureAfter(200);
  Page->BUExportMonthClick();
  ASSERT_EQ(Boxes.Calls.size(), 1U);
  EXPECT_EQ(Boxes.Calls[0].Text, Message(TMsg::ErrStatExport));
  EXPECT_EQ(File("out.csv"), "earlier;\n");
}

TEST_F(StatCsvActions, ChartExportFollowsTheDeviceRing) {
  // The stamp is packed as hours in the lowest byte, minutes in the next byte and seconds in the
  // third byte.
  Fake(Page->FChartPeriodItem).Put(1);                       // 2 s
  Fake(Page->FChartStampItem).Put(10 | 20 << 8 | 30 << 16);  // 10:20:30
  Fake(Page->FChartDataPtrItem).Put(0);
  Fake(Page->FChartDivisorItems[1]).Put(1);
  Fake(Page->FChartDivisorItems[0]).Put(100);
  // Element i of series s holds i + s. Because the data pointer is 0, the rows run from element 3
  // back around to element 0.
  for (int s = 0; s < kStatChartSeries; ++s)
    for (int i = 0; i < kStatChartValues; ++i)
      Fake(Page->FChartValueItems[s]).SetValuesAsInt(i, i + s);
  Stat.Date = {2024, 3, 5};
  Chosen = QStringLiteral("chart.csv");

  // Before the first read the slot combos have no selection: no file.
  Page->BUExportChartClick();
  ASSERT_EQ(Boxes.Calls.size(), 1U);
  EXPECT_EQ(Boxes.Calls[0].Text, Message(TMsg::ErrStatExport));
  EXPECT_TRUE(Dialogs.empty());
  // Each combo gets two entries and selects the second. The header writes its ";" as "," so the
  // name cannot split a cell.
  for (QComboBox* combo : Page->CoBChartSeries) {
    combo->addItems({QStringLiteral("Unassigned"), QStringLiteral("IL1 (Power; L1)")});
    combo->setCurrentIndex(1);
  }
  // A period the table does not know: refused before a file is asked for.
  Fake(Page->FChartPeriodItem).Put(9);
  Page->BUExportChartClick();
  ASSERT_EQ(Boxes.Calls.size(), 2U);
  EXPECT_EQ(Boxes.Calls[1].Text, shared::PascalFormat(Message(TMsg::StatChartPeriodUnknown), 9));
  EXPECT_TRUE(Dialogs.empty());
  EXPECT_EQ(File("chart.csv"), "(missing)");

  Fake(Page->FChartPeriodItem).Put(1);
  // With period 1 restored, the export succeeds and adds no message box.
  Page->BUExportChartClick();
  EXPECT_EQ(Boxes.Calls.size(), 2U);
  ASSERT_EQ(Dialogs.size(), 1U);
  EXPECT_EQ(Dialogs[0].Proposed, "stats_realtime_chart.csv");
  const std::string text = File("chart.csv");
  // line(n) returns the nth line, counting from 0, without its newline.
  const auto line = [&](int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  EXPECT_EQ(line(0),
            "date;IL1 (Power, L1);IL1 (Power, L1);IL1 (Power, L1);IL1 (Power, L1);"
            "IL1 (Power, L1);IL1 (Power, L1);IL1 (Power, L1);");
  // Oldest first: ring element 3, 286 s before the stamp; the temperature
  // slot in tenths, the others in hundredths.
  EXPECT_EQ(line(1), "5.3.2024 10:15:44;0.03;0.4;0.05;0.06;0.07;0.08;0.09;");
  EXPECT_EQ(line(144), "5.3.2024 10:20:30;0.00;0.1;0.02;0.03;0.04;0.05;0.06;");
  // After 144 data rows the file ends with a newline, so the line that follows is empty.
  EXPECT_EQ(line(145), "");
}

}  // namespace
}  // namespace surpio::desk::test
