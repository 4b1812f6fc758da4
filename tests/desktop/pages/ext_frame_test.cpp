// The external stations page over in-memory items: registration, the station
// table, the warnings, the add-station dialog and the window's moments.

#include "desktop/pages/ext_frame.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "desktop/binding/xml_loc.h"
#include "desktop/pages/ext_add_station_form.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/device/command_gateway.h"
#include "desktop/shell/language/message_table.h"
#include "tests/desktop/pages/fake_page_items.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk::test {
namespace {

// The page is built over a fake item host. Its hooks record events and log lines, and the dialog
// hook records which row was preselected.
class ExtFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    TFrmExt::THooks hooks;
    hooks.EndReadProgress = [this] { Events.push_back("end read"); };
    hooks.ShowTab = [this] { Events.push_back("show tab"); };
    hooks.Log = [this](std::int32_t, const std::string& text) { Logs.push_back(text); };
    // The dialog hook records the preselected row, selects Choose if it is set, and returns Answer
    // in place of running the dialog.
    hooks.RunDialog = [this](TExtAddStationForm& dialog) {
      Events.push_back("dialog " + std::to_string(dialog.CoBRS->currentIndex()));
      if (Choose) dialog.CoBRS->setCurrentIndex(*Choose);
      return Answer;
    };
    Page = std::make_unique<TFrmExt>(Host, std::move(hooks), nullptr);
    // Init registers the page's items with the host, so Item() can find them by title afterwards.
    Page->Init();
  }
  TFakePageItem& Item(const std::string& title) {
    TFakePageItem* item = Host.Item(title);
    // A missing title throws, so a wrong name fails the test instead of returning null.
    if (item == nullptr) throw std::runtime_error("no item " + title);
    return *item;
  }
  // Writes the listed bytes to the item's value indices 0, 1, 2 and so on, in order.
  void SetBytes(const std::string& title, std::initializer_list<int> bytes) {
    int i = 0;
    for (const int byte : bytes) Item(title).SetValuesAsInt(i++, byte);
  }
  // Station n (1 to 6) in use with that label.
  void UseStation(int n, const std::string& label) {
    // Type 2 shows as "wireless" in the table. The MAC's last byte is the station number, so MACs
    // from this helper end in 1 to 6.
    const std::string prefix = "WeavioSta" + std::to_string(n);
    Item(prefix + "Type").Put(2);
    SetBytes(prefix + "MAC", {0, 21, 141, 0, 0, 0, 1, n});
    Item(prefix + "Name").SetAllValuesAsText(label);
  }
  std::string Cell(int s, int column) {
    return Page->StationModel().CellText(s, column).toStdString();
  }
  // A station announced: type 2 and its MAC, no answer yet.
  void Announce() {
    Item("WeavioNewType").Put(2);
    SetBytes("WeavioNewMAC", {0, 21, 141, 0, 0, 0, 2, 7});
    Item("WeavioNewName").SetAllValuesAsText("Boiler");
    Item("WeavioNewResponse").Put(0);
  }
  // Announcement seen, two timer ticks, then the dialog's run.
  void CheckUntilDialog() {
    Page->CheckNewStation();
    Page->TIExtTimer();
    Page->TIExtTimer();
    Page->CheckNewStation();
  }
  // Counts how often the dialog hook ran. Other events do not count.
  [[nodiscard]] int Dialogs() const {
    return static_cast<int>(std::count_if(Events.begin(), Events.end(), [](const std::string& e) {
      return e.starts_with("dialog");
    }));
  }

  TFakePageHost Host;
  std::unique_ptr<TFrmExt> Page;
  std::vector<std::string> Events;
  std::vector<std::string> Logs;
  // Returned by the dialog hook. True answers 1 and fills a station row; false answers 2, which
  // means ignore.
  bool Answer = true;
  // When set, the dialog's row is changed to this index before the hook returns. -1 leaves no row
  // chosen.
  std::optional<int> Choose;
};

TEST_F(ExtFrame, RegistersGlobalStationAnnouncementAndStoreItemsInOrder) {
  std::vector<std::string> titles;
  std::vector<std::string> symbols;
  for (TPageItem* item : Page->PageItems()) {
    titles.push_back(static_cast<TFakePageItem*>(item)->Title);
    symbols.push_back(static_cast<TFakePageItem*>(item)->Symbol);
  }
  const auto at = [&](const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) - titles.begin();
  };
  EXPECT_EQ(at("WeavioMode"), 0);
  EXPECT_EQ(at("WeavioIncompatible"), 2);
  EXPECT_EQ(at("WeavioSta1Type"), 3);
  // The first station item sits at index 3. Six stations of 11 items each end at 3 + 66 - 1 = 68.
  EXPECT_EQ(at("WeavioSta6Timeout"), 3 + 6 * 11 - 1);
  EXPECT_LT(at("WeavioSta6Timeout"), at("WeavioNewType"));
  // The announcement block runs from WeavioNewType to WeavioNewIgnoredReset, 10 items in all.
  EXPECT_EQ(at("WeavioNewIgnoredReset"), at("WeavioNewType") + 9);
  EXPECT_EQ(titles.back(), "WeavioEEWrite");
  EXPECT_EQ(symbols.back(), "../src/weavio.c@sExtCtrl.bEEWrite:1");
  EXPECT_EQ(symbols[static_cast<std::size_t>(at("WeavioSta6IP"))],
            "../src/weavio.c@asStation[5].uIp.abByte");
  EXPECT_EQ(symbols[0], "../src/weavio.c@sExt.eMode");
  EXPECT_EQ(Item("WeavioSta2Name").Usage, 1);
  EXPECT_EQ(Item("WeavioSta2Name").Format, 4);
  EXPECT_EQ(Item("WeavioNewResponse").Usage, 1);
}

TEST_F(ExtFrame, StationCellsShowTheItemsAndAClearedRowItsPlaceholders) {
  UseStation(2, "Garage");
  Item("WeavioSta2ConfigName").SetAllValuesAsText("cfg");
  Item("WeavioSta2SN").Put(0xAB12);
  SetBytes("WeavioSta2IP", {192, 168, 1, 40});
  Item("WeavioSta2LQI").Put(87);
  Item("WeavioSta2Msg").Put(1234);
  Item("WeavioSta2Ping").Put(15);
  // Row values for a used station 2, and the placeholders a cleared row shows in the same nine
  // columns.
  const std::vector<std::string> shown = {"wireless", "0.21.141.0.0.0.1.2", "Garage", "cfg",
                                          "0000AB12", "192.168.1.40",       "87",     "1234",
                                          "15"};
  const std::vector<std::string> cleared = {
      "unused", "0.0.0.0.0.0.0.0", "", "", "00000000", "0.0.0.0", "0", "0", "0"};
  for (int column = 0; column < 9; ++column) EXPECT_EQ(Cell(1, column), shown[column]) << column;
  // Column 9 is the clear column; it holds no text.
  EXPECT_EQ(Cell(1, 9), "");
  Page->TIExtTimer();
  EXPECT_FALSE(Page->StationModel().flags(Page->StationModel().index(0, 9)) &
               Qt::ItemIsEditable);  // station 1 is empty: nothing to clear

  // The index is zero-based, so this clears station 2, shown in row 1.
  Page->ClearStation(1);
  for (int column = 0; column < 9; ++column) EXPECT_EQ(Cell(1, column), cleared[column]) << column;
  EXPECT_EQ(Item("WeavioSta2Alive").GetValueAsInt(), 0);
  EXPECT_EQ(Item("WeavioSta2MAC").GetValuesAsInt(1), 0);

  // The station reports changed settings: its row is read again.
  Item("WeavioSta2Type").Put(1);
  // A timeout of 0 leaves the row as it was. A timeout of 3 rereads the row and asks the device
  // again for the type, MAC and name.
  EXPECT_FALSE(Host.Update("WeavioSta2Timeout", 0));
  EXPECT_EQ(Cell(1, 0), "unused");
  EXPECT_FALSE(Host.Update("WeavioSta2Timeout", 3));
  EXPECT_EQ(Cell(1, 0), "ethernet");
  for (const char* title : {"WeavioSta2Type", "WeavioSta2MAC", "WeavioSta2Name"}) {
    EXPECT_EQ(Item(title).Calls.back(), "TriggerRead") << title;
  }
}

TEST_F(ExtFrame, OneClickClearsAUsedStationAndTheLabelEditsAsText) {
  UseStation(2, "Garage");
  // Mode 1 gives six rows, so station 2 has a row to click.
  Host.Update("WeavioMode", 1);
  Page->TIExtTimer();
  // The view needs a size before visualRect can give a clickable cell centre.
  Page->resize(1000, 700);
  QTableView& grid = *Page->SGStations;
  const auto click = [&](int s) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(Page->StationModel().index(s, 9)).center());
  };
  click(0);  // empty: nothing to clear
  EXPECT_FALSE(Page->Stations().Cleared(0));
  click(1);
  EXPECT_TRUE(Page->Stations().Cleared(1));
  EXPECT_EQ(Item("WeavioSta2Type").GetValueAsInt(), 0);
  EXPECT_EQ(GetItemText(Item("WeavioSta2Name")), "");
  EXPECT_FALSE(Page->StationModel().flags(Page->StationModel().index(1, 2)) & Qt::ItemIsEditable)
      << "a cleared row's label is not edited";

  UseStation(3, "Old");
  const QModelIndex label = Page->StationModel().index(2, 2);
  // Opens the label editor. The test then checks its name, current text and 16-character limit.
  grid.edit(label);
  auto* editor = grid.findChild<QLineEdit*>(QStringLiteral("EDStationLabel"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("Old"));
  EXPECT_EQ(editor->maxLength(), 16);
  editor->setText(QStringLiteral("Cellar"));
  // Ends the open edit, which writes the editor's text into the station's name item.
  Page->EndEditing();
  EXPECT_EQ(GetItemText(Item("WeavioSta3Name")), "Cellar");
}

TEST_F(ExtFrame, AliveAboveNineLightsThePingAndNamesTheHint) {
  UseStation(1, "A");
  // Alive 9 leaves the ping light off; alive 10 turns it on and switches the hint text.
  for (const auto& [alive, picture, hint] :
       {std::tuple{9, false, TMsg::HintSn}, std::tuple{10, true, TMsg::HintSa}}) {
    Item("WeavioSta1Alive").Put(alive);
    EXPECT_EQ(Page->Stations().Alive(0), picture);
    EXPECT_EQ(Page->StationModel().Hint(0, 8).toStdString(), Message(hint));
  }
  // The hint sits 10 right of and 20 below the cell's corner.
  auto* hint = Page->findChild<TExtCellHint*>();
  ASSERT_NE(hint, nullptr);
  // Column 8 has a hint, so it is shown at the cell's top-left plus (10, 20) in global
  // coordinates. Column 3 has none, which hides it.
  hint->ShowAt(Page->SGStations, 0, 8, Page->StationModel().Hint(0, 8));
  const QRect cell = Page->SGStations->visualRect(Page->StationModel().index(0, 8));
  EXPECT_EQ(hint->pos(),
            Page->SGStations->viewport()->mapToGlobal(cell.topLeft() + QPoint(10, 20)));
  EXPECT_EQ(hint->text().toStdString(), Message(TMsg::HintSa));
  hint->ShowAt(Page->SGStations, 0, 3, Page->StationModel().Hint(0, 3));
  EXPECT_FALSE(hint->isVisible());
  // Indices outside 0 to 5 give false.
  EXPECT_FALSE(Page->Stations().Alive(6));
  EXPECT_FALSE(Page->Stations().Alive(-1));
  EXPECT_EQ(Page->StationModel().Hint(0, 9).toStdString(), "Clear entry");
  EXPECT_TRUE(Page->StationModel().Hint(0, 3).isEmpty());
}

TEST_F(ExtFrame, TheModeDecidesTheRowsAndTheWantedRemoteOutputs) {
  // Until a mode has been seen, there is nothing to say about remote outputs.
  EXPECT_FALSE(Page->RemoteOutputsWanted().has_value());
  for (const auto& [mode, rows, remote] :
       {std::tuple{1, 6, true}, std::tuple{2, 1, true}, std::tuple{0, 1, false}}) {
    EXPECT_TRUE(Host.Update("WeavioMode", mode));
    Page->TIExtTimer();
    EXPECT_EQ(Page->StationModel().rowCount(), rows) << mode;
    EXPECT_EQ(Page->CoBMode->currentIndex(), mode);
    EXPECT_EQ(Page->RemoteOutputsWanted(), std::optional<bool>(remote)) << mode;
  }
}

TEST_F(ExtFrame, IncompatibleStationWarning) {
  // The label holds format markers to show they pass through as plain text.
  UseStation(3, "%1 %s");
  struct TCase {
    int Station;
    const char* Shown;  // null: hidden
  };
  // Station 0 hides the warning. Station 3 is named by its MAC and label. Station 9 has no row, so
  // both show as "?".
  for (const TCase& c :
       {TCase{0, nullptr},
        TCase{3, "Station 0.21.141.0.0.0.1.3 (%1 %s) is incompatible. Please update its firmware."},
        TCase{9, "Station ? (?) is incompatible. Please update its firmware."}}) {
    Item("WeavioIncompatible").Put(c.Station);
    Page->TIExtTimer();
    Page->TIExtTimer();
    EXPECT_EQ(Page->LBStationIncompatible->isVisibleTo(Page.get()), c.Shown != nullptr);
    if (c.Shown != nullptr) {
      EXPECT_EQ(Page->LBStationIncompatible->text().toStdString(), c.Shown);
    }
  }
  // One log line over all three cases, although each case runs the timer twice.
  ASSERT_EQ(Logs.size(), 1u);  // once, not every second
  EXPECT_NE(Logs[0].find('9'), std::string::npos);
}

TEST_F(ExtFrame, IgnoredStationsEnableAndCheckTheReset) {
  for (const auto& [count, enabled] :
       {std::pair{0, false}, std::pair{2, true}, std::pair{0, false}}) {
    // The reset checkbox is enabled only while the device reports ignored stations.
    EXPECT_TRUE(Host.Update("WeavioNewIgnoredCount", count));
    EXPECT_EQ(Page->CBIgnoredReset->isEnabled(), enabled) << count;
  }
  EXPECT_TRUE(Host.Update("WeavioNewIgnoredReset", 1));
  EXPECT_TRUE(Page->CBIgnoredReset->isChecked());
  Page->CoBMode->setCurrentIndex(2);
  Page->CBIgnoredReset->setChecked(false);
  // StoreToItems writes the mode combo into WeavioNewMode and the checkbox into
  // WeavioNewIgnoredReset.
  Page->StoreToItems();
  EXPECT_EQ(Item("WeavioNewMode").GetValueAsInt(), 2);
  EXPECT_EQ(Item("WeavioNewIgnoredReset").GetValueAsInt(), 0);
}

TEST_F(ExtFrame, NewStationDialogPreselectsTheFirstFreeStation) {
  struct TCase {
    int Used;       // stations 1 .. Used in use
    int Preselect;  // row index
  };
  // Two used stations preselect row 2, the first free one. With all six used or none used, row 0
  // is preselected.
  for (const TCase& c : {TCase{2, 2}, TCase{6, 0}, TCase{0, 0}}) {
    // SetDefaults clears the stations and the answer left by the previous case.
    Page->SetDefaults();
    Events.clear();
    for (int n = 1; n <= c.Used; ++n) UseStation(n, "S" + std::to_string(n));
    Announce();
    Page->CheckNewStation();
    Page->TIExtTimer();
    Page->CheckNewStation();
    EXPECT_EQ(Dialogs(), 0) << "opens two ticks after the announcement";
    Page->TIExtTimer();
    Page->CheckNewStation();
    // Before the dialog runs, the read progress is ended and the page's tab is shown, in that
    // order.
    ASSERT_EQ(Events, (std::vector<std::string>{"end read", "show tab",
                                                "dialog " + std::to_string(c.Preselect)}))
        << c.Used;
    const int s = c.Preselect + 1;
    // Answer 1, and the chosen station takes the announced type, MAC (last byte 7) and name.
    EXPECT_EQ(Item("WeavioNewResponse").GetValueAsInt(), 1);
    EXPECT_EQ(Item("WeavioSta" + std::to_string(s) + "Type").GetValueAsInt(), 2);
    EXPECT_EQ(Item("WeavioSta" + std::to_string(s) + "MAC").GetValuesAsInt(7), 7);
    EXPECT_EQ(GetItemText(Item("WeavioSta" + std::to_string(s) + "Name")), "Boiler");
  }
}

TEST_F(ExtFrame, DialogFieldsAndRowsShowDeviceTextsLiterally) {
  UseStation(1, "%1 %s");
  Announce();
  Item("WeavioNewSN").Put(0xDEADBEEF);
  SetBytes("WeavioNewIP", {10, 0, 0, 9});
  Item("WeavioNewVersion").SetAllValuesAsText("1.2");
  Answer = false;
  CheckUntilDialog();
  const TExtAddStationForm& dialog = Page->Dialog();
  EXPECT_EQ(dialog.EDType->text().toStdString(), "wireless");
  EXPECT_EQ(dialog.EDMac->text().toStdString(), "0.21.141.0.0.0.2.7");
  EXPECT_EQ(dialog.EDSN->text().toStdString(), "DEADBEEF");
  EXPECT_EQ(dialog.EDIP->text().toStdString(), "10.0.0.9");
  EXPECT_EQ(dialog.EDVersion->text().toStdString(), "1.2");
  EXPECT_EQ(dialog.EDName->maxLength(), 16);
  // The dialog's size is 360 by 286, scaled for the dialog's screen.
  EXPECT_EQ(dialog.size(), QSize(Scaled(&dialog, 360), Scaled(&dialog, 286)));
  EXPECT_EQ(dialog.CoBRS->count(), 6);
  EXPECT_EQ(dialog.CoBRS->itemText(0).toStdString(), "Station 1 (%1 %s)");
  EXPECT_EQ(dialog.CoBRS->itemText(1).toStdString(), "Station 2 ()");
}

TEST_F(ExtFrame, IgnoreAnswersTwoAndDoesNotReopen) {
  Announce();
  Answer = false;
  CheckUntilDialog();
  // Ignoring answers 2. Five more rounds open no second dialog and leave station 1 unused.
  EXPECT_EQ(Item("WeavioNewResponse").GetValueAsInt(), 2);
  for (int i = 0; i < 5; ++i) {
    Page->TIExtTimer();
    Page->CheckNewStation();
  }
  EXPECT_EQ(Dialogs(), 1);
  EXPECT_EQ(Item("WeavioSta1Type").GetValueAsInt(), 0);
}

TEST_F(ExtFrame, AddWithoutARowShowsTheMessageAndAnswersNothing) {
  TMessageBoxes boxes;
  Announce();
  // No row is chosen, so the page shows the stop message and leaves the answer at 0.
  Choose = -1;
  CheckUntilDialog();
  ASSERT_EQ(boxes.Calls.size(), 1u);
  EXPECT_EQ(boxes.Calls[0].Text, Message(TMsg::ErrMacTable));
  EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Stop);
  EXPECT_EQ(Item("WeavioNewResponse").GetValueAsInt(), 0);
}

TEST_F(ExtFrame, AnAnswerSurvivesAReadUntilAWriteSendsIt) {
  UseStation(1, "Old");
  Announce();
  Choose = 0;
  CheckUntilDialog();
  ASSERT_EQ(Dialogs(), 1);
  // A read brings the device's state back: no answer, the old station 1.
  Page->ResetOnRead();
  Item("WeavioNewResponse").Put(0);
  UseStation(1, "Old");
  for (int i = 0; i < 4; ++i) {
    Page->CheckNewStation();
    Page->TIExtTimer();
  }
  EXPECT_EQ(Dialogs(), 1);
  // The page re-applies its pending answer after the read, so response 1 and the new station
  // survive without a second dialog.
  EXPECT_EQ(Item("WeavioNewResponse").GetValueAsInt(), 1);
  EXPECT_EQ(GetItemText(Item("WeavioSta1Name")), "Boiler");
  EXPECT_EQ(Item("WeavioSta1MAC").GetValuesAsInt(6), 2);

  // Once a write sent it, a device still waiting is asked again.
  Host.ForWrite = true;
  Page->StoreToItems();
  Item("WeavioNewResponse").Put(0);
  CheckUntilDialog();
  EXPECT_EQ(Dialogs(), 2);
}

TEST_F(ExtFrame, StoreRequestGoesThroughTheHostWhenTheFirmwareHasIt) {
  // Without a Resolved hook, the store symbol is never counted as resolved.
  EXPECT_FALSE(Page->NetStoreAvailable());  // nothing says the symbol resolved
  struct TOwner final : TCommandOwner {
    void CommandDone(TCommandKind, std::int32_t) override {}
  } owner;
  TCommandGateway gateway(nullptr, owner);
  // The request goes to the host as a write of WeavioEEWrite=1, with the given owner attached.
  EXPECT_TRUE(Page->RequestEEPROMWrite(gateway, owner));
  ASSERT_EQ(Host.Writes.size(), 1u);
  EXPECT_EQ(Host.Writes[0], (std::pair<std::string, std::int64_t>{"WeavioEEWrite", 1}));
  EXPECT_EQ(Host.WriteOwners[0], &owner);

  TFrmExt::THooks hooks;
  bool resolved = true;
  // Availability follows the hook at each call, so turning resolved off later makes it false
  // again.
  hooks.Resolved = [&](TPageItem& item) {
    return resolved && static_cast<TFakePageItem&>(item).Title == "WeavioEEWrite";
  };
  TFakePageHost other;
  TFrmExt page(other, std::move(hooks), nullptr);
  page.Init();
  EXPECT_TRUE(page.NetStoreAvailable());
  resolved = false;
  EXPECT_FALSE(page.NetStoreAvailable());
}

TEST_F(ExtFrame, DefaultsClearStationsModeAndAnswer) {
  UseStation(4, "X");
  Item("WeavioNewResponse").Put(2);
  Item("WeavioNewMode").Put(1);
  Page->SetDefaults();
  EXPECT_EQ(Item("WeavioSta4Type").GetValueAsInt(), 0);
  EXPECT_EQ(GetItemText(Item("WeavioSta4Name")), "");
  // Defaults empty the rows without marking them cleared, so no placeholders show.
  EXPECT_FALSE(Page->Stations().Cleared(3));  // no placeholders after defaults
  EXPECT_EQ(Item("WeavioNewResponse").GetValueAsInt(), 0);
  EXPECT_EQ(Item("WeavioNewMode").GetValueAsInt(), 0);
}

TEST_F(ExtFrame, LanguageKeysUnderTheRootReplaceTheTexts) {
  TXmlLoc document;
  document.SetText(
      "<surpiodesk_common_language_set><weavio>Sit</weavio><weavio_mode>Rezim:</weavio_mode>"
      "<weavio_mode_ap>pristupovy bod</weavio_mode_ap><weavio_station_mac>MAC "
      "adresa</weavio_station_mac>"
      "<weavio_station_new>Nova "
      "stanice</weavio_station_new><weavio_station_type_eth>kabel</weavio_station_type_eth>"
      "<weavio_station_ignore>Nechat</weavio_station_ignore><weavio_station_serial>Cislo</"
      "weavio_station_serial>"
      "</surpiodesk_common_language_set>");
  // The page reads keys only under the section node set here.
  document.Section = document.Nodes().NodeByName("surpiodesk_common_language_set");
  Page->LoadLanguage(document);
  EXPECT_EQ(Page->LBMode->text(), QStringLiteral("Rezim:"));
  EXPECT_EQ(Page->CoBMode->itemText(1), QStringLiteral("pristupovy bod"));
  // Mode 2 has no key in the document, so its English text stays.
  EXPECT_EQ(Page->CoBMode->itemText(2), QStringLiteral("station (STA)"));  // no key: kept
  EXPECT_EQ(Page->StationModel().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("MAC adresa"));
  // The title joins the weavio and weavio_station_new texts with " - ". The dialog adds a colon
  // after the MAC label.
  EXPECT_EQ(Page->Dialog().windowTitle(), QStringLiteral("Sit - Nova stanice"));
  EXPECT_EQ(Page->Dialog().LBMac->text(), QStringLiteral("MAC adresa:"));
  EXPECT_EQ(Page->Dialog().BUCancel->text(), QStringLiteral("Nechat"));
  // The message table is changed for the whole process. ResetMessages at the end restores it for
  // later tests.
  EXPECT_EQ(Message(TMsg::WeavioStationSerial), "Cislo");
  Item("WeavioSta1Type").Put(1);
  EXPECT_EQ(Cell(0, 0), "kabel");
  // An empty text keeps the one before.
  document.SetText(
      "<surpiodesk_common_language_set><weavio_mode></weavio_mode>"
      "</surpiodesk_common_language_set>");
  document.Section = document.Nodes().NodeByName("surpiodesk_common_language_set");
  Page->LoadLanguage(document);
  EXPECT_EQ(Page->LBMode->text(), QStringLiteral("Rezim:"));
  ResetMessages();
}

}  // namespace
}  // namespace surpio::desk::test

namespace surpio::desk::test {
namespace {

// The page on the running window over the stub runtime.
class ExtWindow : public TRunningForm {
 protected:
  // Sets the mode item, then delivers the item-update event with that item's handle, as a runtime
  // update would.
  void Mode(std::int64_t value) {
    TPageItem* mode = Form->ExtPage()->Item(TExtGlobalItem::eMode);
    mode->SetValueAsInt(value);
    Form->EventItemUpdate(const_cast<void*>(mode->Handle()));
  }
};

TEST_F(ExtWindow, AModeUpdateShowsOrHidesTheRemoteOutputsAtTheNextIdleStep) {
  TFrmExt* page = Form->ExtPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->Initialized());
  EXPECT_EQ(Form->Pages().Stations, page);
  auto* tabs = Find<QTabWidget>("PCConfig");
  // The stations page sits inside the fifth configuration tab, titled Weavio.
  EXPECT_EQ(tabs->tabText(4), QStringLiteral("Weavio"));
  EXPECT_TRUE(tabs->widget(4)->isAncestorOf(page));

  ASSERT_FALSE(Form->RemoteOutputs());
  Mode(1);
  // The mode update only records the wish. Output page 6 exists only after the next idle step.
  EXPECT_EQ(Form->Pages().Outputs[6], nullptr) << "nothing is built inside the update";
  Form->AEMainIdle();
  EXPECT_TRUE(Form->RemoteOutputs());
  EXPECT_NE(Form->Pages().Outputs[11], nullptr);
  // Flipping back and forth frees and makes the pages cleanly each time.
  for (int i = 0; i < 100; ++i) {
    Mode(i % 2 == 0 ? 0 : 1);
    Form->AEMainIdle();
    EXPECT_EQ(Form->RemoteOutputs(), i % 2 != 0) << i;
    EXPECT_EQ(Form->Pages().Outputs[6] != nullptr, i % 2 != 0) << i;
  }
}

}  // namespace
}  // namespace surpio::desk::test
