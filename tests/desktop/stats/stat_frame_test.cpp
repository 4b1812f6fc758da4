// The statistics page over in-memory items: its item table, the routing of
// updates, the ring's read cycle, the reset and the statistics write.

#include "desktop/stats/stat_frame.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/xml_loc.h"
#include "desktop/pages/output_frame.h"
#include "desktop/shell/device/command_gateway.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_window.h"
#include "shared/qv_api/qv_codes.h"
#include "tests/desktop/pages/fake_page_items.h"
#include "tests/desktop/shell/window/shell_fixture.h"
#include "tests/desktop/stats/fake_stat_host.h"

namespace surpio::desk::test {
namespace {

class StatFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page is built over the fake host and statistics host with no parent widget, and Init(0)
    // runs before every test, so each test starts from a page that has already registered its
    // items.
    Page = std::make_unique<TFrmStat>(Host, Stat, nullptr);
    Page->Init(0);
  }
  // Counts only the "TriggerRead" entries in the own list's call log, so other logged calls such
  // as "ResetDataReceived" or "TriggerWrite" never raise the count.
  [[nodiscard]] std::size_t ListReads() const {
    return static_cast<std::size_t>(
        std::count(Stat.List->Calls.begin(), Stat.List->Calls.end(), "TriggerRead"));
  }

  TFakePageHost Host;
  TFakeStatHost Stat{Host};
  std::unique_ptr<TFrmStat> Page;
};

TEST(StatItems, DefinitionOrderTitlesAndSymbols) {
  const std::vector<TStatItemDef>& items = StatItems();
  // The table holds the main-list items first and the own-list items after them, and nothing else.
  ASSERT_EQ(items.size(), kStatMainItems + kStatOwnItems);
  std::set<std::string> titles;
  for (const TStatItemDef& item : items) titles.insert(item.Title);
  // Titles must be unique: a duplicate would shrink the set below the vector's size.
  EXPECT_EQ(titles.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The list split is positional: every index below kStatMainItems belongs to Main and every
    // later one to Own.
    EXPECT_EQ(items[i].List, i < kStatMainItems ? TStatList::Main : TStatList::Own) << i;
  }

  struct TCase {
    std::size_t Index;
    const char* Title;
    const char* Symbol;
    std::int32_t Usage;
    double Multiplier;
  };
  // Every symbol inside the statistics record starts with this prefix, so each case gives only the
  // part after it.
  constexpr const char* P = "../src/stat.c@sStat.";
  const std::string p(P);
  for (const TCase& c : {
           // Each day block has 29 items: four groups of four energies (0 to 15), twelve outputs
           // (16 to 27) and one input (28). Stored day d starts at 29 + d * 29, so ConsLT of group
           // 3 on day 6 is 29 + 174 + 14 = 217, and the last week item is 231.
           TCase{0, "StatDaySurplus0", "sDay.asPhases[0].lSurplus", 0, 0.01},
           TCase{15, "StatDayProd3", "sDay.sTotal.lProd", 0, 0.01},
           TCase{27, "StatDayOutput11", "sDay.alOutEnergy[11]", 0, 0.01},
           TCase{28, "StatDayInput0", "sDay.alInEnergy[0]", 0, 0.01},
           TCase{29, "StatWeekSurplus0_0", "asDay[0].asPhases[0].lSurplus", 0, 0.01},
           TCase{29 + 6 * 29 + 14, "StatWeekConsLT6_3", "asDay[6].sTotal.lConsLT", 0, 0.01},
           TCase{29 + 2 * 29 + 27, "StatWeekOutput2_11", "asDay[2].alOutEnergy[11]", 0, 0.01},
           TCase{29 + 7 * 29 - 1, "StatWeekInput6_0", "asDay[6].alInEnergy[0]", 0, 0.01},
           TCase{232, "StatMonthSurplus0", "asMDay[0].lSurplus", 0, 0.01},
           TCase{355, "StatMonthProd30", "asMDay[30].lProd", 0, 0.01},
           TCase{403, "StatYearProd11", "asMonth[11].lProd", 0, 0.01},
           TCase{404, "StatDateStamp", "sDayDateStamp", 0, 1},
           TCase{408, "StatChartPeriod", "lChartPeriod", 1, 1},
           TCase{409, "StatChartIndex0", "asChartConfig[0].yIndex", 1, 1},
           TCase{422, "StatChartDivisor6", "asChartConfig[6].yDivisor", 0, 1},
           TCase{423, "StatChartStamp", "sChartTimeStamp", 0, 1},
           TCase{424, "StatChartDataPtr", "wChartDataPtrCopy", 0, 1},
           TCase{431, "StatChartValues6", "asChartData[6].awVal", 0, 1},
       }) {
    const TStatItemDef& item = items.at(c.Index);
    EXPECT_EQ(item.Title, c.Title) << c.Index;
    EXPECT_EQ(item.Symbol, p + c.Symbol) << c.Title;
    EXPECT_EQ(item.Usage, c.Usage) << c.Title;
    EXPECT_EQ(item.Multiplier, c.Multiplier) << c.Title;
    // Digits follow the multiplier: items scaled by 0.01 show two decimals, and unscaled ones show
    // one.
    EXPECT_EQ(item.Digits, c.Multiplier == 1 ? 1 : 2) << c.Title;
  }
  // The control bits stand outside the statistics record.
  EXPECT_EQ(items.at(405).Symbol, "../src/stat.c@sStatCtrl.bReset:1");
  // The chart-modified flag is the one control item here expected to have usage 1.
  EXPECT_EQ(items.at(406).Symbol, "../src/stat.c@yStatChartModified");
  EXPECT_EQ(items.at(406).Usage, 1);
  EXPECT_EQ(items.at(407).Symbol, "../src/stat.c@sStatCtrl.bWrite:1");
  // The chart-values item is an array whose count is kStatChartValues, not a single value.
  EXPECT_EQ(items.at(425).Count, kStatChartValues);
}

TEST_F(StatFrame, ClaimsEveryItemItRegisteredAndNoOther) {
  // Main-list items are registered on the host, while own-list items are created through the
  // statistics host's list, so the two counts are separate.
  EXPECT_EQ(Host.Count(), kStatMainItems);
  ASSERT_NE(Stat.List, nullptr);
  EXPECT_EQ(Stat.List->Made.size(), kStatOwnItems);
  for (const char* title : {"StatDayProd3", "StatWeekOutput2_11", "StatWeekSurplus3_1",
                            "StatChartDivisor6", "StatReset", "StatWrite", "StatChartModified"}) {
    // Titles from the day, the week and the control items are all expected to be claimed when the
    // host routes an update.
    EXPECT_TRUE(Host.Update(title, 1)) << title;
  }
  TFakePageHost other;
  TFakePageItem foreign(other, "X", "x", 0, 1, 0, 1, 1);
  // ItemUpdated refuses a handle that belongs to another host.
  EXPECT_FALSE(Page->ItemUpdated(foreign.Handle()));
  // It also refuses the own list's first item, so only host-registered items are routed through
  // ItemUpdated.
  EXPECT_FALSE(Page->ItemUpdated(Stat.List->Made.front()->Handle()));
}

TEST_F(StatFrame, ChartPeriodAndSeriesSelectionsStayWithinTheirCombos) {
  const int last = Page->CoBChartTimeBase->count() - 1;
  // Nine time bases, from "1 s" at index 0 to "600 s" at index 8.
  ASSERT_EQ(last, 8);
  EXPECT_EQ(Page->CoBChartTimeBase->itemText(0).toStdString(), "1 s");
  EXPECT_EQ(Page->CoBChartTimeBase->itemText(last).toStdString(), "600 s");
  // Out-of-range periods are clamped: -4 shows index 0 and 99 shows the last index, 8. In-range
  // values such as 3 are shown as they are.
  for (auto [value, shown] : {std::pair{3, 3}, {-4, 0}, {99, last}, {0, 0}}) {
    Host.Update("StatChartPeriod", value);
    EXPECT_EQ(Page->CoBChartTimeBase->currentIndex(), shown) << value;
  }
}

// Each case blocks the read with one condition only and restores it afterwards, so the next case
// tests its own condition alone.
TEST_F(StatFrame, RingIsReadOnlyWhenTheChartTabMayReadIt) {
  struct TCase {
    const char* Name;
    bool TFakeStatHost::*Flag;
    bool Value;
  };
  Page->PCStat->setCurrentIndex(TFrmStat::kChartTab);
  // ResetOnRead runs before the ticks, so the first allowed tick starts a new read cycle.
  Page->ResetOnRead();
  for (const TCase& c : {TCase{"not allowed to read", &TFakeStatHost::MayRead, false},
                         TCase{"not allowed to write", &TFakeStatHost::MayWrite, false},
                         TCase{"not connected", &TFakeStatHost::IsConnected, false},
                         TCase{"downloading", &TFakeStatHost::Downloading, true},
                         TCase{"main list not received", &TFakeStatHost::MainReceived, false},
                         TCase{"statistics tab hidden", &TFakeStatHost::TabShown, false}}) {
    // The flag is set through a pointer to a member of the statistics host.
    Stat.*c.Flag = c.Value;
    Page->TIMainTimer();
    EXPECT_EQ(ListReads(), 0u) << c.Name;
    Stat.*c.Flag = !c.Value;
  }
  Page->PCStat->setCurrentIndex(TFrmStat::kDayTab);
  Page->TIMainTimer();
  // Even with every permission present, the day tab does not read the ring.
  EXPECT_EQ(ListReads(), 0u) << "day tab";

  Page->PCStat->setCurrentIndex(TFrmStat::kChartTab);
  Page->TIMainTimer();
  EXPECT_EQ(ListReads(), 1u);
  // The received flag is reset before the read is triggered, so the first logged call is the
  // reset.
  EXPECT_EQ(Stat.List->Calls.front(), "ResetDataReceived");
}

TEST_F(StatFrame, RingReadAgainWhenDeliveredOrAfterFiveTicks) {
  int draws = 0;
  Page->ChartHooks.Draw = [&] { ++draws; };
  Page->PCStat->setCurrentIndex(TFrmStat::kChartTab);
  Page->ResetOnRead();
  // First tick: the read is queued at once.
  Page->TIMainTimer();
  ASSERT_EQ(ListReads(), 1u);
  // Never delivered: four quiet ticks, the fifth queues it again.
  for (int tick = 1; tick <= 4; ++tick) {
    Page->TIMainTimer();
    EXPECT_EQ(ListReads(), 1u) << tick;
  }
  Page->TIMainTimer();
  // The fifth tick after an undelivered read queues the read again.
  EXPECT_EQ(ListReads(), 2u);
  EXPECT_EQ(draws, 0);
  // Delivered: drawn and read again at the next tick.
  Stat.List->Received = true;
  Page->TIMainTimer();
  // A delivery is drawn on the next tick, and a new read is queued on that same tick.
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(ListReads(), 3u);
  // Delivered while the tab is hidden: drawn, not read.
  Stat.List->Received = true;
  Stat.TabShown = false;
  Page->TIMainTimer();
  EXPECT_EQ(draws, 2);
  // With the tab hidden, the delivered data is still drawn, but no new read is queued.
  EXPECT_EQ(ListReads(), 3u);
}

TEST_F(StatFrame, StoredDayStaysShownUntilTheDeviceDateComesAfterStartUp) {
  QLineEdit* prod = Page->FPhaseStats[0]->EDProd;
  // Stored-day values use multiplier 0.01 with divisor 1, so the raw value 1234 shows as 12.34
  // kWh.
  Host.Update("StatWeekProd2_0", 1234);
  // Combo index 3 is stored day 2: index 0 is the running day, shown as FShownDay -1.
  Page->CoBStatDayChange(3);
  ASSERT_EQ(Page->FShownDay, 2);
  EXPECT_EQ(prod->text().toStdString(), "12.34 kWh");
  // 3600 * 500 would show as 5.00 kWh for the running day, but it is ignored while a stored day is
  // picked.
  Host.Update("StatDayProd0", 3600 * 500);
  EXPECT_EQ(prod->text().toStdString(), "12.34 kWh");

  // The stamp packs the year << 16, the month << 8 and the day, which gives 132776705 here.
  constexpr std::int64_t kFirstOfMarch = (2026 << 16) | (3 << 8) | 1;
  for (auto [running, shownDay, text] :
       {std::tuple{false, 2, "12.34 kWh"}, std::tuple{true, -1, "5.00 kWh"}}) {
    Stat.IsRunning = running;
    Host.Update("StatDateStamp", kFirstOfMarch);
    EXPECT_EQ(Page->CoBStatDay->itemText(0).toStdString(), "1.3.2026");
    EXPECT_EQ(Page->FShownDay, shownDay) << running;
    EXPECT_EQ(prod->text().toStdString(), text) << running;
  }
}

TEST_F(StatFrame, ChartsTakeTheirTabsWidth) {
  for (QWidget* tab : {Page->TSChart, Page->TSWeek, Page->TSMonth, Page->TSYear})
    tab->resize(1200, 700);
  Page->TSChartResize();
  Page->TSWeekResize();
  Page->TSMonthResize();
  Page->TSYearResize();
  // The chart keeps equal margins on both sides, so its width is the tab width minus twice its
  // left offset.
  EXPECT_EQ(Page->CHWeek->width(), 1200 - 2 * Page->CHWeek->x());
  for (auto [prod, cons] : {std::pair{Page->CHMonthProd, Page->CHMonthCons},
                            std::pair{Page->CHYearProd, Page->CHYearCons}}) {
    EXPECT_EQ(prod->width(), 1200 - 2 * prod->x());
    EXPECT_EQ(cons->width(), prod->width());
  }
  // The real-time chart's container spans its tab.
  EXPECT_EQ(Page->PNChartContainer->width(), Page->TSChart->contentsRect().width());
}

TEST_F(StatFrame, ResetWritesOnlyOnYesThroughTheGateway) {
  TMessageBoxes boxes;
  // Only the first answer leaves no write; the second answer produces exactly one write.
  for (auto [answer, writes] : {std::pair{2, 0u}, {1, 1u}}) {
    boxes.Answers.push_back(answer);
    // The button is enabled again before each click, because click() does nothing on a disabled
    // button.
    Page->BUStatReset->setEnabled(true);
    Page->BUStatReset->click();
    EXPECT_EQ(Host.Writes.size(), writes) << answer;
  }
  ASSERT_EQ(Host.Writes.size(), 1u);
  EXPECT_EQ(Host.Writes[0], (std::pair<std::string, std::int64_t>{"StatReset", 1}));
  // Its completion is the page's own, not the window's.
  EXPECT_EQ(Host.WriteOwners[0], dynamic_cast<TCommandOwner*>(Page.get()));
  ASSERT_EQ(boxes.Calls.size(), 2u);
  EXPECT_EQ(boxes.Calls.back().Text, Message(TMsg::QueryStatClear));
  EXPECT_EQ(boxes.Calls.back().Buttons, TMsgButtons::YesNo);
  Page.reset();
  // Destroying the page makes the host forget its pending command exactly once.
  EXPECT_EQ(Host.Forgotten.size(), 1u);
}

TEST_F(StatFrame, StatUsageTouchesExactlyTheHistoryItems) {
  Page->SetStatUsage(1);
  std::size_t touched = 0;
  for (std::size_t i = 0; i < kStatMainItems; ++i) {
    const TStatItemDef& def = StatItems().at(i);
    const TFakePageItem* item = Host.Item(def.Title);
    const bool history = def.Title.starts_with("StatWeek") || def.Title.starts_with("StatMonth") ||
                         def.Title.starts_with("StatYear");
    // Only the last call on each item counts, so an item counts as touched only if its final usage
    // call set it to 1.
    const bool set = !item->Calls.empty() && item->Calls.back() == "SetUsage 1";
    EXPECT_EQ(set, history) << def.Title;
    touched += set ? 1 : 0;
  }
  // The touched items are 7 stored days of 29 items, 31 month days of 4 energies and 12 months of
  // 4 energies: 203 + 124 + 48 = 375.
  EXPECT_EQ(touched, 7u * 29 + 31 * 4 + 12 * 4);
}

TEST_F(StatFrame, StatisticsWriteRunsOnlyAfterAnImport) {
  // No write is pending until an import has happened.
  EXPECT_FALSE(Page->StatWritePending());
  Page->SetStatUsage(1);
  Page->SetStatImported();
  ASSERT_TRUE(Page->StatWritePending());
  Page->TriggerWrite();
  // TriggerWrite starts the own list's write, which is logged as its last call.
  EXPECT_EQ(Stat.List->Calls.back(), "TriggerWrite");

  // This owner ignores completions. It only serves to show that the write is registered with the
  // owner passed in, not with the page.
  struct TOwner final : TCommandOwner {
    void CommandDone(TCommandKind, std::int32_t) override {}
  } owner;
  TCommandGateway gateway(nullptr, owner);
  EXPECT_TRUE(Page->RequestStatWrite(gateway, owner));
  ASSERT_EQ(Host.Writes.size(), 1u);
  EXPECT_EQ(Host.Writes[0], (std::pair<std::string, std::int64_t>{"StatWrite", 1}));
  EXPECT_EQ(Host.WriteOwners[0], &owner);

  Page->EndStatWrite();
  // Ending the write clears the pending state and sets the history items back to usage 0, as shown
  // by the first and last history items.
  EXPECT_FALSE(Page->StatWritePending());
  EXPECT_EQ(Host.Item("StatYearProd11")->Calls.back(), "SetUsage 0");
  EXPECT_EQ(Host.Item("StatWeekInput6_0")->Calls.back(), "SetUsage 0");
}

TEST_F(StatFrame, ResetAndImportNeedEveryPermission) {
  // The page is refreshed before the three buttons are read, because the enabled states are
  // updated there.
  const auto enabled = [&] {
    Page->Refresh();
    return std::array{Page->BUStatReset->isEnabled(), Page->BUImportMonth->isEnabled(),
                      Page->BUImportYear->isEnabled()};
  };
  EXPECT_EQ(enabled(), (std::array{true, true, true}));
  // Losing any one of these four permissions disables all three buttons.
  for (bool TFakeStatHost::*flag : {&TFakeStatHost::MayRead, &TFakeStatHost::MayWrite,
                                    &TFakeStatHost::IsConnected, &TFakeStatHost::MainReceived}) {
    Stat.*flag = false;
    EXPECT_EQ(enabled(), (std::array{false, false, false}));
    Stat.*flag = true;
  }
  Stat.Downloading = true;
  EXPECT_EQ(enabled(), (std::array{false, false, false}));
  // Export does not depend on the download state.
  EXPECT_TRUE(Page->BUExportMonth->isEnabled());
}

TEST_F(StatFrame, EveryChartCarriesTheFormsPaletteIndex) {
  // The search finds charts nested at any depth, so the charts inside the day charts are counted
  // too.
  const QList<KChartView*> charts = Page->findChildren<KChartView*>();
  // Seven page charts and two in each of the four day charts.
  ASSERT_EQ(charts.size(), 15);
  for (const KChartView* chart : charts)
    EXPECT_EQ(chart->ColorPaletteIndex(), 13) << chart->objectName().toStdString();
}

TEST_F(StatFrame, LanguageCaptionsTabsAndDerivedTexts) {
  TXmlLoc document;
  // Only these five keys are given; other captions keep what they were.
  document.SetText(
      "<language><stat_week>Woche</stat_week><stat_export>Exportieren...</stat_export>"
      "<stat_clear>Löschen...</stat_clear><stat_inputs>Täglich %s:</stat_inputs>"
      "<stat_series>Reihe</stat_series></language>");
  document.Section = document.Nodes().NodeByName("language");
  Page->LoadLanguage(document);
  EXPECT_EQ(Page->PCStat->tabText(2).toStdString(), "Woche");
  EXPECT_EQ(Page->BUStatReset->text().toStdString(), "Löschen...");
  // The inputs caption has its %s filled with "FB".
  EXPECT_EQ(Page->LBInStats->text().toStdString(), "Täglich FB:");
  for (QPushButton* button :
       {Page->BUExportMonth, Page->BUExportYear, Page->BUExportChart, Page->BUExportAllTime})
    EXPECT_EQ(button->text().toStdString(), "Exportieren...");
  // Series labels are numbered from one with a colon added, so index 6 reads "Reihe 7:".
  EXPECT_EQ(Page->LBChartSeries[6]->text().toStdString(), "Reihe 7:");
  // The message table is reset after the language load.
  ResetMessages();
}

class StatWindow : public TRunningForm {};

TEST_F(StatWindow, PageStandsOnTheStatisticsTabWithItsItemsAndViews) {
  TFrmStat* page = Form->StatWindow()->Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Form->Pages().Statistics, page);
  EXPECT_TRUE(page->ItemsDefined());
  EXPECT_NE(page->GetItemList(), nullptr);

  // The default-tab combo offers every tab but the hidden last one.
  auto* tabs = Find<QComboBox>("CoBDefaultStatTab");
  // The last tab is hidden, so the combo lists one entry fewer than the tab count.
  ASSERT_EQ(tabs->count(), TFrmStat::kTabs - 1);
  EXPECT_EQ(tabs->itemText(0), page->PCStat->tabText(0));
  EXPECT_EQ(tabs->itemText(4), page->PCStat->tabText(4));
  // The default entry is index 1, the day tab, which is also the tab the page opens on.
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(page->PCStat->currentWidget(), page->TSDay);

  // Outputs 7 to 12 follow the window's remote outputs; names reach the views.
  const auto shown = [&](int o) { return page->GetOutDayStat(o)->isVisibleTo(page->TSDay); };
  EXPECT_TRUE(shown(5));
  // Output 7 stays hidden until the window shows its remote outputs.
  EXPECT_FALSE(shown(6));
  Form->ShowRemoteOutputs();
  EXPECT_TRUE(shown(11));
  auto* output = dynamic_cast<TFrmOutput*>(Form->Pages().Outputs[11]);
  ASSERT_NE(output, nullptr);
  // A name raised by an output page reaches that output's day view, in parentheses.
  output->NameEvent().Notify("Pool");
  EXPECT_NE(page->GetOutDayStat(11)->LBOutputName->text().toStdString().find("(Pool):"),
            std::string::npos);
  Form->HideRemoteOutputs();
  EXPECT_FALSE(shown(11));
  // There are only twelve outputs, so asking for index 12 returns null.
  EXPECT_EQ(page->GetOutDayStat(12), nullptr);

  // A saved configuration holds every stored day's item.
  TDataItemList& main = *Form->MainItemList();
  for (std::int32_t i = 0; i < main.Count(); ++i) {
    // Every running-day item is given the text "36" before the save.
    if (main.Item(i).GetTitle().starts_with("StatDay")) main.Item(i).SetValueAsText("36");
  }
  QTemporaryDir folder;
  const std::string path = folder.filePath(QStringLiteral("a.spz")).toStdString();
  Form->SaveConfiguration(path);
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  const std::string saved = text.str();
  std::size_t weekItems = 0;
  // The search restarts one character after each match, so it counts every opening "<StatWeek"
  // tag.
  for (std::size_t at = saved.find("<StatWeek"); at != std::string::npos;
       at = saved.find("<StatWeek", at + 1))
    ++weekItems;
  // 203 is 7 stored days times 29 items each.
  EXPECT_EQ(weekItems, 203u);
}

TEST_F(StatWindow, ConnectedAlsoWhenTheLastPassWasIdle) {
  for (const auto& [status, connected] :
       std::vector<std::pair<std::int32_t, bool>>{{shared::qv::kStatusConnected, true},
                                                  {shared::qv::kStatusIdle, true},
                                                  {shared::qv::kStatusLastFailed, false},
                                                  {shared::qv::kStatusDisconnected, false}}) {
    // The stubbed connection status is swapped before each query: connected and idle count as
    // connected, while last-failed and disconnected do not.
    Folder.Stub().SetNumber("QVProjectGetIQVProjectConnectionStatus", status);
    EXPECT_EQ(Form->StatWindow()->Connected(), connected) << status;
  }
}

}  // namespace
}  // namespace surpio::desk::test
