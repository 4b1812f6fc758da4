// The statistics page against the real runtime and the simulated device:
// the running day and the history as the device model counts them, the
// erase request and the statistics write of the configuration write.
// Needs an X server (xvfb-run); saves screenshots when
// SURPIO_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "desktop/shell/main_actions.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/message_table.h"
#include "desktop/shell/splash_form.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_window.h"
#include "tests/desktop/shell/end_to_end_fixture.h"
#include "tests/desktop/shell/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

class EndToEndStats : public EndToEnd {};

std::size_t FirstLine(const std::vector<std::string>& lines, const std::string& text,
                      std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

TEST_F(EndToEndStats, EraseAndStatisticsWriteReachTheDevice) {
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
    TFrmStat& page = *form.StatWindow()->Page();
    ASSERT_TRUE(WaitIdle([&] { return page.BUStatReset->isEnabled(); }, 5000));

    // Erase: No sends nothing, Yes one write of the request bit.
    boxes.Answers = {2, 1};
    page.BUStatReset->click();
    page.BUStatReset->click();
    const auto resets = [&] {
      const std::vector<std::string> lines = ReadLines(writeLog);
      return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("sStatCtrl.bReset:1=1") != std::string::npos;
      });
    };
    EXPECT_TRUE(WaitIdle([&] { return resets() == 1; }, 5000)) << resets();

    // Imported statistics go with the next write, stored by their own request.
    page.SetStatUsage(1);
    page.SetStatImported();
    const std::size_t before = ReadLines(writeLog).size();
    ASSERT_TRUE(WriteAndReadBack(form, boxes));
    const std::vector<std::string> all = ReadLines(writeLog);
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before),
                                         all.end());
    const std::size_t disable = FirstLine(lines, "bDisableReg:1=1");
    const std::size_t week = FirstLine(lines, "sStat.asDay[6].sTotal.lProd=");
    const std::size_t store = FirstLine(lines, "sStatCtrl.bWrite:1=1");
    const std::size_t config = FirstLine(lines, "bWriteConfig:1=1");
    EXPECT_LT(disable, week);
    EXPECT_LT(week, store);
    EXPECT_LT(store, config);
    EXPECT_LT(config, lines.size());
    EXPECT_FALSE(page.StatWritePending());

    // Usage back at 0: the next write sends no statistics.
    const std::size_t second = ReadLines(writeLog).size();
    ASSERT_TRUE(WriteAndReadBack(form, boxes));
    const std::vector<std::string> after = ReadLines(writeLog);
    EXPECT_EQ(FirstLine(after, "sStat.asDay[", second), after.size());
    EXPECT_EQ(FirstLine(after, "sStatCtrl.bWrite:1=1", second), after.size());

    form.Actions().ACDisconnect->trigger();
    boxes.Answers = {1};
    form.close();
  }
  device.closeWriteChannel();
  EXPECT_TRUE(device.waitForFinished(5000));
}

}  // namespace
}  // namespace surpio::desk
