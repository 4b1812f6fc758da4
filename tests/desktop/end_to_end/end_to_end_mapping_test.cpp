// The device mapping table against the real runtime and the simulated
// device: entries chosen in the grid's editors reach the device with a
// write and come back with the read, the remote output's live values move
// in the grid, and a cleared entry is cleared in the device. Needs an X
// server (xvfb-run); saves a screenshot when SURPIO_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "desktop/pages/ext_frame.h"
#include "desktop/pages/ext_mapping.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/pages/page_item.h"
#include "desktop/pages/qv_page_item.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/forms/splash_form.h"
#include "tests/desktop/end_to_end/end_to_end_fixture.h"
#include "tests/desktop/end_to_end/end_to_end_session.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {
namespace {

using test::WaitIdle;

class EndToEndMapping : public EndToEnd {
 protected:
  static std::string Text(QTableView& grid, int entry, int column) {
    return grid.model()->data(grid.model()->index(entry, column)).toString().toStdString();
  }
  // Picks choice in the combo editor of entry's column, as the user would.
  static void Choose(QTableView& grid, int entry, int column, int choice) {
    const QModelIndex cell = grid.model()->index(entry, column);
    QAbstractItemDelegate* delegate = grid.itemDelegate();
    const std::unique_ptr<QComboBox> combo(
        qobject_cast<QComboBox*>(delegate->createEditor(grid.viewport(), {}, cell)));
    ASSERT_TRUE(combo);
    delegate->setEditorData(combo.get(), cell);
    combo->setCurrentIndex(choice);
    delegate->setModelData(combo.get(), grid.model(), cell);
  }
  // The page's item of that title.
  static TPageItem& Item(TFrmExt& page, const std::string& title) {
    for (TPageItem* item : page.PageItems()) {
      auto* runtime = dynamic_cast<TQVPageItem*>(item);
      if (runtime != nullptr && runtime->Wrapped().GetTitle() == title) return *item;
    }
    throw std::runtime_error("no item " + title);
  }
};

TEST_F(EndToEndMapping, EntriesReachTheDeviceShowLiveValuesAndClear) {
  TEndToEndSession session(Bin, {.WriteLog = true, .Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  const std::string writeLog = session.WriteLog();
  TFrmExt& page = *form.ExtPage();
  TExtMapping& mapping = page.Mapping();
  QTableView& grid = *mapping.SGMappings;

  // Entry 1: station 1's output to RO2 (the device's output 8); entry 2:
  // a temperature of station 2, from the station.
  ASSERT_GE(grid.model()->rowCount(), 1);
  Choose(grid, 0, 0, 1);
  Choose(grid, 0, 1, 2);
  Choose(grid, 0, 4, 2);
  mapping.BUAddEntryClick();
  Choose(grid, 1, 0, 2);
  Choose(grid, 1, 1, 4);
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  const std::vector<std::string> lines = ReadLines(writeLog);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("asMap[0].bDest") != std::string::npos;
  }));
  // What the read brought back from the device.
  EXPECT_EQ(Item(page, "WeavioMap1Sta").GetValueAsInt(), 1);
  EXPECT_EQ(Item(page, "WeavioMap1Type").GetValueAsInt(), 2);
  EXPECT_EQ(Item(page, "WeavioMap1Dest").GetValueAsInt(), 2);
  EXPECT_EQ(Item(page, "WeavioMap2Type").GetValueAsInt(), 4);
  ASSERT_TRUE(WaitIdle([&] { return grid.model()->rowCount() == 2; }, 2000));
  EXPECT_EQ(Text(grid, 0, 3), "\u2190");
  EXPECT_EQ(Text(grid, 0, 4), "RO2");
  EXPECT_EQ(Text(grid, 1, 3), "\u2192");

  // The remote output's value and ping move in the grid.
  const std::string value = Text(grid, 0, 6);
  const std::string ping = Text(grid, 0, 7);
  EXPECT_TRUE(WaitIdle(
      [&] { return Text(grid, 0, 6) != value && Text(grid, 0, 7) != ping; }, 2000))
      << value << " " << ping;
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  tabs->setCurrentIndex(4);
  WaitIdle([] { return false; }, 300);
  Shot(*tabs, "weavio_mapping");

  // A cleared entry is cleared in the device.
  mapping.ClearEntry(0);
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  for (const char* title : {"WeavioMap1Sta", "WeavioMap1Type", "WeavioMap1Dest"})
    EXPECT_EQ(Item(page, title).GetValueAsInt(), 0) << title;
  EXPECT_EQ(Item(page, "WeavioMap2Sta").GetValueAsInt(), 2);
  EXPECT_EQ(Text(grid, 0, 0), "unused");
  EXPECT_EQ(Count(boxes.Calls, Message(TMsg::ErrConfigWrite)), 0);
}

}  // namespace
}  // namespace surpio::desk
