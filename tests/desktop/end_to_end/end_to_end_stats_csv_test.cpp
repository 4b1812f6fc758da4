// Statistics CSV files against the real runtime and the simulated device:
// an imported month and year reach the device with the next write, and the
// exported chart file holds the ring as the device keeps it. Needs an X
// server (xvfb-run).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/runtime_call.h"
#include "desktop/pages/qv_page_item.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/stats/realtime_chart_rules.h"
#include "desktop/stats/stat_frame.h"
#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"
#include "tests/desktop/end_to_end/end_to_end_fixture.h"
#include "tests/desktop/end_to_end/end_to_end_session.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

class EndToEndStatsCsv : public EndToEnd {};

// Turns a day count into unpadded "d.m.y", the date form the CSV rows and the chart export use.
std::string DateText(std::int64_t day) {
  std::int64_t y = 0;
  int m = 0, d = 0;
  shared::DaysToDate(day, y, m, d);
  return shared::PascalFormat("%d.%d.%d", d, m, y);
}

// Reads the runtime's usage value of a page item's wrapped data item. It returns -1 when the item
// is not runtime-backed.
std::int32_t Usage(TPageItem* item) {
  auto* runtime = dynamic_cast<TQVPageItem*>(item);
  if (runtime == nullptr) return -1;
  return detail::CallGet<TExportId::QVDataItemGetIQVDataItemUsage, std::int32_t>(
      runtime->Wrapped().Handle());
}

// This is a substring match, so "lConsLT=12" would also be found in a line holding "=123".
bool Wrote(const std::vector<std::string>& writes, const std::string& text) {
  return std::any_of(writes.begin(), writes.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(EndToEndStatsCsv, ImportedMonthAndYearReachTheDeviceWithTheNextWrite) {
  TEndToEndSession session(Bin, {.WriteLog = true, .Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  const std::string writeLog = session.WriteLog();
  auto* page = dynamic_cast<TFrmStat*>(form.Pages().Statistics);
  ASSERT_NE(page, nullptr);
  // FStatDate counts days, and its fraction is the time of day; floor gives today's day number.
  const auto today = static_cast<std::int64_t>(std::floor(page->FStatDate));

  QTemporaryDir folder;
  // Stored day 0 (sum only), month day 10, and year month 0.
  const QString month = folder.filePath(QStringLiteral("month.csv"));
  const QString year = folder.filePath(QStringLiteral("year.csv"));
  const auto put = [](const QString& path, const std::string& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size());
  };
  // Values are in hundredths and accept either separator. For yesterday, 1.23 becomes lProd=123
  // and "7,89" becomes lConsHT=789. The row for 11 days back carries 3.21 and 2.10 in its day-10
  // columns, which give asMDay[10].lProd=321 and lConsLT=210.
  ASSERT_TRUE(put(month, "date;\n" + DateText(today - 1) + ";1.23;4.56;0;7,89;0.12;\n" +
                             DateText(today - 11) +
                             ";0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;3.21;6.54;0;9.87;2.10;\n"));
  // In the year file, 11.11 becomes asMonth[0].lProd=1111 and 44.44 becomes lConsLT=4444.
  ASSERT_TRUE(put(year, "date;\n" + DateText(today - 1) + ";11.11;22.22;0;33.33;44.44;\n"));
  QString chosen = month;
  // The hook captures chosen by reference, so reassigning it before the year import switches the
  // file the dialog returns.
  TFileDialogShell::SetHook(
      [&](const TFileDialogShell&) { return std::optional<QString>(chosen); });
  // Each import raises two message boxes, both answered 1; the check below expects two import
  // notices.
  boxes.Answers = {1, 1};
  page->BUImportMonthClick();
  chosen = year;
  boxes.Answers = {1, 1};
  page->BUImportYearClick();
  // The hook is cleared so later dialogs are not answered with this file.
  TFileDialogShell::SetHook({});
  EXPECT_EQ(Count(boxes.Calls, Message(TMsg::InfStatImport)), 2);
  // An imported value stays marked in use (1) until a write sends it.
  EXPECT_EQ(Usage(page->FMonthItems[0][seProd]), 1);

  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  const std::vector<std::string> writes = ReadLines(writeLog);
  for (const char* text :
       {"asDay[0].sTotal.lProd=123", "asDay[0].sTotal.lSurplus=456",
        "asDay[0].sTotal.lConsHT=789", "asDay[0].sTotal.lConsLT=12",
        "asDay[0].asPhases[0].lProd=0", "asMDay[0].lProd=123", "asMDay[10].lProd=321",
        "asMDay[10].lConsLT=210", "asMonth[0].lProd=1111", "asMonth[0].lConsLT=4444"}) {
    EXPECT_TRUE(Wrote(writes, text)) << text;
  }
  // After the write has sent them, the imported items drop back to usage 0 and no statistics write
  // is pending.
  for (TPageItem* item : {page->FWeekItems[0][kStatSumGroup][seProd],
                          page->FMonthItems[10][seProd], page->FYearItems[0][seProd]}) {
    EXPECT_EQ(Usage(item), 0);
  }
  EXPECT_FALSE(page->StatWritePending());
}

TEST_F(EndToEndStatsCsv, ExportedChartFileHoldsTheRingAsRead) {
  TEndToEndSession session(Bin, {.Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  auto* page = dynamic_cast<TFrmStat*>(form.Pages().Statistics);
  ASSERT_NE(page, nullptr);
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  ASSERT_NE(tabs, nullptr);
  // Shows the top tab that holds the statistics page so its chart tab is really on screen.
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->widget(i)->isAncestorOf(page)) tabs->setCurrentIndex(i);
  }
  page->PCStat->setCurrentIndex(TFrmStat::kChartTab);
  // The page timer reads the ring while the chart tab is shown.
  ASSERT_TRUE(WaitIdle([&] { return page->GetItemList()->DataReceived(); }, 10000));
  // A selection in every series combo shows that the device's slot choices have been read.
  ASSERT_TRUE(WaitIdle(
      [&] {
        return std::all_of(page->CoBChartSeries.begin(), page->CoBChartSeries.end(),
                           [](QComboBox* combo) { return combo->currentIndex() >= 0; });
      },
      5000))
      << "the slot combos show the device's choices";

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("chart.csv"));
  TFileDialogShell::SetHook(
      [&](const TFileDialogShell&) { return std::optional<QString>(path); });
  page->BUExportChartClick();
  TFileDialogShell::SetHook({});
  // gtest evaluates the streamed text only on failure, so back() runs only when Calls is
  // non-empty.
  EXPECT_TRUE(boxes.Calls.empty()) << boxes.Calls.back().Text;
  const std::vector<std::string> lines = ReadLines(path.toStdString());
  // The file holds a header plus 144 rows.
  ASSERT_EQ(lines.size(), 145U);
  // The file was built from the items as they are now: row i holds ring
  // element p + 3 + i, the newest (row 143) the element at the pointer.
  const std::int64_t pointer = page->FChartDataPtrItem->GetValueAsInt();
  int nonZero = 0;
  for (int row = 0; row < 144; ++row) {
    // The ring holds 146 elements. With pointer 140, row 0 reads element 143, row 3 wraps to 0,
    // and row 143 reads (140+146)%146 = 140, the pointer itself.
    const auto position = static_cast<std::int32_t>((pointer + 3 + row) % 146);
    std::string expected;
    for (int s = 0; s < kStatChartSeries; ++s) {
      const auto raw = static_cast<double>(page->FChartValueItems[s]->GetValuesAsInt(position));
      nonZero += raw != 0 ? 1 : 0;
      // A divisor of 1 marks a temperature in tenths: raw 235 gives "23.5", while any other
      // divisor gives hundredths, "2.35".
      const bool temperature = page->FChartDivisorItems[s]->GetValueAsInt() == 1;
      std::string cell = temperature ? shared::PascalFormat("%.1f", raw / 10.0)
                                     : shared::PascalFormat("%.2f", raw / 100.0);
      // The export writes numbers with the locale's decimal point, so the expected text uses it
      // too.
      std::replace(cell.begin(), cell.end(), '.', QLocale().decimalPoint().at(0).toLatin1());
      expected += cell + ";";
    }
    // The +1 skips the header; only the cells after the first ';' are compared, leaving out the
    // time column.
    const std::string& line = lines[static_cast<std::size_t>(row) + 1];
    ASSERT_EQ(line.substr(line.find(';') + 1), expected) << "row " << row;
  }
  EXPECT_GT(nonZero, 0) << "the device's waveforms";
  // The newest row is dated by the device's date items and the ring's stamp.
  const auto value = [&](const char* title) { return form.Items().Find(title)->GetValueAsInt(); };
  const double newest =
      ChartStampTime(value("Year"), value("Month"), value("Day"),
                     static_cast<std::uint32_t>(page->FChartStampItem->GetValueAsInt()), 0.0);
  // Rounding to whole seconds before the split keeps a time like 12:00:00 from showing up as
  // 11:59:59. A fraction of 0.5 gives 43200 s, which is 12:00:00.
  const auto seconds = static_cast<std::int64_t>(std::llround(newest * 86400));
  const std::int64_t day = seconds / 86400;
  const auto ofDay = static_cast<int>(seconds % 86400);
  // The newest row's first cell is "d.m.y hh:mm:ss".
  EXPECT_EQ(lines[144].substr(0, lines[144].find(';')),
            DateText(day) + shared::PascalFormat(" %.2d:%.2d:%.2d", ofDay / 3600, ofDay / 60 % 60,
                                                 ofDay % 60));
}

}  // namespace
}  // namespace surpio::desk
