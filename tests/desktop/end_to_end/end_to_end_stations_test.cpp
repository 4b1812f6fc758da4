// The Weavio tab against the real runtime and the simulated device: the
// mode brings outputs 7 to 12, a station the device announces is offered
// and answered, the network store runs in every write, and the stations'
// live values move. Needs an X server (xvfb-run); saves screenshots when
// SURPIO_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/pages/ext_add_station_form.h"
#include "desktop/pages/ext_frame.h"
#include "desktop/pages/ext_mapping.h"
#include "desktop/pages/page_item.h"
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

class EndToEndStations : public EndToEnd {
 protected:
  static TQVDataItem* MainItem(TMainForm& form, const std::string& title) {
    TDataItemList* list = form.MainItemList();
    for (std::int32_t i = 0; i < list->Count(); ++i) {
      if (list->Item(i).GetTitle() == title) return &list->Item(i);
    }
    return nullptr;
  }
  // Each write: its first line, then the parameters, then one network
  // store, then the EEPROM store as its last line.
  static ::testing::AssertionResult StoreInEveryWrite(const std::vector<std::string>& lines,
                                                      int writes) {
    int seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("bDisableReg:1=1") == std::string::npos) continue;
      std::size_t net = 0, store = 0;
      for (std::size_t j = i + 1; j < lines.size() && store == 0; ++j) {
        if (lines[j].find("bEEWrite:1=1") != std::string::npos) {
          if (net != 0) return ::testing::AssertionFailure() << "two network stores";
          net = j;
        }
        if (lines[j].find("bWriteConfig:1=1") != std::string::npos) store = j;
      }
      if (net == 0 || store == 0 || net < i + 2) {
        return ::testing::AssertionFailure()
               << "write at line " << i << ": network store " << net << ", EEPROM store " << store;
      }
      ++seen;
    }
    if (seen != writes) return ::testing::AssertionFailure() << seen << " writes logged";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(EndToEndStations, ModeStationsDialogAndNetworkStore) {
  TEndToEndSession session(Bin, {.WriteLog = true, .Connect = true});
  ASSERT_TRUE(session.Start());
  auto [form, boxes] = session.Parts();
  const std::string writeLog = session.WriteLog();
  TFrmExt* page = form.ExtPage();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(form.RemoteOutputs());

  // Access point: the device takes the mode when it stores; outputs 7 to
  // 12 come and are read.
  page->CoBMode->setCurrentIndex(1);
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  ASSERT_TRUE(WaitIdle([&] { return form.RemoteOutputs(); }, 5000));
  ASSERT_NE(form.Pages().Outputs[11], nullptr);
  EXPECT_TRUE(WaitIdle(
      [&] {
        TQVDataItem* name = MainItem(form, "Name11");
        return name != nullptr && name->GetDataReceived() == 1;
      },
      5000));

  // A station announced: the dialog comes up on the Weavio tab and adds it
  // as station 1.
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PCConfig"));
  tabs->setCurrentIndex(0);
  QElapsedTimer shown;
  qint64 dialogAfter = -1;
  int tabWhenShown = -1;
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TExtAddStationForm*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    answer.stop();
    dialogAfter = shown.elapsed();
    tabWhenShown = tabs->currentIndex();
    Shot(*dialog, "weavio_dialog");
    dialog->EDName->setText(QStringLiteral("Boiler 1"));
    dialog->CoBRS->setCurrentIndex(0);
    dialog->BUOK->click();
  });
  answer.start();
  shown.start();
  session.Device().write("announce\n");
  ASSERT_TRUE(WaitIdle([&] { return dialogAfter >= 0; }, 6000));
  EXPECT_LE(dialogAfter, 3000);
  EXPECT_EQ(tabWhenShown, 4);
  // More stations for the table: 2 to 5 in use (4 does not answer), 6 free.
  TExtStations& stations = page->Stations();
  for (int s : {1, 2, 3, 4}) {
    stations.Item(s, TExtStationItem::eType)->SetValueAsInt(s == 2 ? 1 : 2);
    for (int i = 0; i < 8; ++i)
      stations.Item(s, TExtStationItem::abMAC)->SetValuesAsInt(i, i == 7 ? 10 + s : i);
    SetItemText(*stations.Item(s, TExtStationItem::acLabel), "Room " + std::to_string(s + 1));
  }
  // Mappings: station 1's relay driven by RO6 (output 12), station 2's
  // temperature read into temperature 1, station 3's memory point on
  // memory 3 (output 9).
  struct TEntry {
    int Station, Type, Source, Destination;
  };
  const std::array<TEntry, 3> entries = {{{1, 2, 1, 6}, {2, 4, 1, 1}, {3, 1, 1, 3}}};
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const std::string prefix = "WeavioMap" + std::to_string(e + 1);
    MainItem(form, prefix + "Sta")->SetValueAsInt(entries[e].Station);
    MainItem(form, prefix + "Type")->SetValueAsInt(entries[e].Type);
    MainItem(form, prefix + "Src")->SetValueAsInt(entries[e].Source);
    MainItem(form, prefix + "Dest")->SetValueAsInt(entries[e].Destination);
  }
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  ASSERT_TRUE(WaitIdle([&] { return stations.Label(0) == "Boiler 1"; }, 5000))
      << stations.Label(0);
  EXPECT_EQ(stations.Value(0, TExtStationItem::eType), 2);
  EXPECT_EQ(stations.MacText(0), "0.21.141.0.0.0.2.7");
  EXPECT_EQ(page->Item(TExtNewItem::eNewStationResponse)->GetValueAsInt(), 1);
  EXPECT_EQ(stations.Label(2), "Room 3");

  // Live values move within 2 s.
  const QString ping = page->StationModel().CellText(0, 8);
  const QString messages = page->StationModel().CellText(0, 7);
  EXPECT_TRUE(WaitIdle(
      [&] {
        return page->StationModel().CellText(0, 8) != ping &&
               page->StationModel().CellText(0, 7) != messages;
      },
      2000))
      << ping.toStdString();
  EXPECT_TRUE(stations.Alive(0));
  EXPECT_FALSE(stations.Alive(3));
  const auto mapped = [&](int entry, int column) {
    QAbstractItemModel* model = page->Mapping().SGMappings->model();
    return model->index(entry, column).data().toString().toStdString();
  };
  ASSERT_TRUE(WaitIdle([&] { return mapped(0, 6) == "75 %"; }, 3000)) << mapped(0, 6);
  EXPECT_EQ(mapped(0, 2), "Rel1");
  EXPECT_EQ(mapped(0, 3), "\u2190");
  EXPECT_EQ(mapped(0, 4), "RO6");
  EXPECT_EQ(mapped(0, 5), "Remote 12");
  EXPECT_EQ(mapped(1, 3), "\u2192");
  EXPECT_EQ(mapped(1, 6), "");
  EXPECT_EQ(mapped(2, 5), "Remote 9");
  const std::string value = mapped(2, 6);
  const std::string mappedPing = mapped(2, 7);
  EXPECT_TRUE(WaitIdle([&] { return mapped(2, 6) != value && mapped(2, 7) != mappedPing; }, 2000))
      << value << " " << mappedPing;

  // The warning and a cleared row, for the picture.
  page->Item(TExtGlobalItem::bIncompatibleStation)->SetValueToWriteAsInt(3);
  EXPECT_TRUE(WaitIdle([&] { return page->LBStationIncompatible->isVisible(); }, 3000));
  page->ClearStation(4);
  tabs->setCurrentIndex(4);
  WaitIdle([] { return false; }, 300);
  Shot(*tabs, "weavio_access_point");
  page->Item(TExtGlobalItem::bIncompatibleStation)->SetValueToWriteAsInt(0);

  // Turned off: outputs 7 to 12 go.
  page->CoBMode->setCurrentIndex(0);
  ASSERT_TRUE(WriteAndReadBack(form, boxes));
  EXPECT_TRUE(WaitIdle([&] { return !form.RemoteOutputs(); }, 5000));
  EXPECT_EQ(form.Pages().Outputs[6], nullptr);

  EXPECT_EQ(Count(boxes.Calls, Message(TMsg::ErrConfigWrite)), 0);
  EXPECT_TRUE(StoreInEveryWrite(ReadLines(writeLog), 3));
}

}  // namespace
}  // namespace surpio::desk
