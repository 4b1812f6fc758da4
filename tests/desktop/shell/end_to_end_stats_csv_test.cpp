// Statistics CSV files against the real runtime and the simulated device:
// an imported month and year reach the device with the next write, and the
// exported chart file holds the ring as the device keeps it. Needs an X
// server (xvfb-run).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/runtime_call.h"
#include "desktop/pages/qv_page_item.h"
#include "desktop/shell/file_dialog_shell.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/message_table.h"
#include "desktop/shell/splash_form.h"
#include "desktop/stats/stat_frame.h"
#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"
#include "tests/desktop/shell/end_to_end_fixture.h"
#include "tests/desktop/shell/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

// Adds nothing to EndToEnd. Each test starts its own simulated device and settings folder, and
// skips itself unless SURPIO_QV_RUNTIME is set.
class EndToEndStatsCsv : public EndToEnd {};

// Turns a day count into the day.month.year text that the CSV date column carries. For example,
// today - 1 gives yesterday's date, which the import places at day 0 (asDay[0], asMDay[0]).
std::string DateText(std::int64_t day) {
  std::int64_t y = 0;
  int m = 0, d = 0;
  shared::DaysToDate(day, y, m, d);
  return shared::PascalFormat("%d.%d.%d", d, m, y);
}

// Reads the runtime's usage counter of a page item. Any item that is not a runtime item gives -1,
// so it fails both the 1 and the 0 expectations.
std::int32_t Usage(TPageItem* item) {
  auto* runtime = dynamic_cast<TQVPageItem*>(item);
  if (runtime == nullptr) return -1;
  return detail::CallGet<TExportId::QVDataItemGetIQVDataItemUsage, std::int32_t>(
      runtime->Wrapped().Handle());
}

// True when any logged write line contains text. A line like "asMDay[10].lProd=321" also matches
// inside a longer line.
bool Wrote(const std::vector<std::string>& writes, const std::string& text) {
  return std::any_of(writes.begin(), writes.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(EndToEndStatsCsv, ImportedMonthAndYearReachTheDeviceWithTheNextWrite) {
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
    auto* page = dynamic_cast<TFrmStat*>(form.Pages().Statistics);
    ASSERT_NE(page, nullptr);
    // The statistics date may carry a fraction of a day. Flooring it keeps today - 1 and today -
    // 11 on whole days.
    const auto today = static_cast<std::int64_t>(std::floor(page->FStatDate));

    // Stored day 0 (sum only), month day 10, and year month 0.
    const QString month = folder.filePath(QStringLiteral("month.csv"));
    const QString year = folder.filePath(QStringLiteral("year.csv"));
    const auto put = [](const QString& path, const std::string& text) {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) &&
             file.write(text.data(), static_cast<qint64>(text.size())) ==
                 static_cast<qint64>(text.size());
    };
    // The decimals arrive as hundredths: 1.23 is written as 123 and 7,89 as 789, so a comma works
    // as the decimal mark too. The second row's fifteen leading zero fields put 3.21 into
    // asMDay[10].lProd.
    ASSERT_TRUE(put(month, "date;\n" + DateText(today - 1) + ";1.23;4.56;0;7,89;0.12;\n" +
                               DateText(today - 11) +
                               ";0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;3.21;6.54;0;9.87;2.10;\n"));
    ASSERT_TRUE(put(year, "date;\n" + DateText(today - 1) + ";11.11;22.22;0;33.33;44.44;\n"));
    QString chosen = month;
    // The hook captures chosen by reference, so setting chosen to year before the second click
    // makes the same hook answer the year import.
    TFileDialogShell::SetHook(
        [&](const TFileDialogShell&) { return std::optional<QString>(chosen); });
    // Each import is answered with two box answers of 1.
    boxes.Answers = {1, 1};
    page->BUImportMonthClick();
    chosen = year;
    boxes.Answers = {1, 1};
    page->BUImportYearClick();
    // Clears the hook so that no later dialog gets the CSV path.
    TFileDialogShell::SetHook({});
    EXPECT_EQ(Count(boxes.Calls, Message(TMsg::InfStatImport)), 2);
    // Usage 1 marks the imported month item as waiting for the next write.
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
    // After the write, the week sum item of day 0, month day 10 and year month 0 are all back at
    // usage 0. This shows the write consumed every imported value.
    for (TPageItem* item : {page->FWeekItems[0][kStatSumGroup][seProd],
                            page->FMonthItems[10][seProd], page->FYearItems[0][seProd]}) {
      EXPECT_EQ(Usage(item), 0);
    }
    EXPECT_FALSE(page->StatWritePending());
    boxes.Answers = {1};
    // The answer queued just before this is for the box that closing the form raises.
    form.close();
  }
  // The device was started with --stop-on-stdin-eof, so closing its input ends the process within
  // the wait.
  device.closeWriteChannel();
  EXPECT_TRUE(device.waitForFinished(5000));
}

}  // namespace
}  // namespace surpio::desk
