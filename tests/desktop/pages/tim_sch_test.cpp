// Time schedules: the flags word and times, and the schedule page over fake
// items.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <tuple>

#include "desktop/pages/schedule_rules.h"
#include "desktop/pages/tim_sch_frame.h"
#include "desktop/pages/tim_sch_group_frame.h"
#include "tests/desktop/pages/fake_page_items.h"

namespace surpio::desk {
namespace {

// The test table gives each word, what the controls should show for it, and how many of the seven
// day boxes are set. Feeding the decoded flags back to EncodeScheduleFlags with the same word must
// return that word unchanged, so bits that no control shows (such as 0x80C0) are never lost.
TEST(ScheduleRules, FlagsRoundTripKeepingUnknownBits) {
  struct TCase {
    std::uint32_t Word;
    std::int32_t Mode;
    bool LowTariff, Energy;
    int DaysSet;
  };
  const TCase cases[] = {
      {0x7F21, kModeRestricted, false, true, 7},  // all days, energy limit
      {0x0007, kModeEnforced, false, false, 0},   // mode 7 shows enforced
      {0x0112, kModeEnforced, true, false, 1},
      {0x80C0, kModeUnused, false, false, 0},  // only bits no control shows
      {0xFFFF, kModeEnforced, true, true, 7},
  };
  for (const TCase& c : cases) {
    const TScheduleFlags shown = DecodeScheduleFlags(c.Word);
    EXPECT_EQ(shown.Mode, c.Mode) << std::hex << c.Word;
    EXPECT_EQ(shown.LowTariff, c.LowTariff);
    EXPECT_EQ(shown.EnergyLimit, c.Energy);
    EXPECT_EQ(std::count(shown.Days.begin(), shown.Days.end(), true), c.DaysSet);
    // The received word is passed as the base, so any field whose control still holds its decoded
    // value keeps the bits it arrived with.
    EXPECT_EQ(EncodeScheduleFlags(shown, c.Word), c.Word) << std::hex << c.Word;
  }
}

TEST(ScheduleRules, ChangedControlsReplaceTheirBitsOnly) {
  // Only the mode and day 6 change, so the result differs from 0x80C7 only in its low mode bits
  // and the added 0x4000, while 0x80C0 stays.
  TScheduleFlags shown = DecodeScheduleFlags(0x80C7);  // mode 7, bits 6, 7, 15
  shown.Mode = kModeRestricted;
  shown.Days[6] = true;
  EXPECT_EQ(EncodeScheduleFlags(shown, 0x80C7), 0x80C1 | 0x4000);
  // From nothing received: the controls alone.
  TScheduleFlags fresh;
  fresh.Mode = kModeEnforced;
  fresh.LowTariff = true;
  fresh.Days[0] = true;
  // With 0 as the received word nothing is carried over, so the word is built from the controls
  // alone: enforced, low tariff and day 0 give 0x0112.
  EXPECT_EQ(EncodeScheduleFlags(fresh, 0), 0x0112);
}

TEST(ScheduleRules, TimesShowAsStored) {
  // Minutes are written as h:mm with no wrap at midnight: 485 is 8 h 5 min, 1500 shows as 25:00
  // and a negative count keeps its sign.
  EXPECT_EQ(ScheduleTimeText(0), "0:00");
  EXPECT_EQ(ScheduleTimeText(485), "8:05");
  EXPECT_EQ(ScheduleTimeText(1439), "23:59");
  EXPECT_EQ(ScheduleTimeText(1500), "25:00");
  EXPECT_EQ(ScheduleTimeText(-5), "-0:05");
  // Only 0 to 1439 minutes count as a time of day, which is the check that marks an out-of-day
  // time in a row.
  EXPECT_FALSE(IsTimeOfDay(1440));
  EXPECT_FALSE(IsTimeOfDay(-1));
  EXPECT_TRUE(IsTimeOfDay(1439));
}

// Stands for the output page: it registers the count item and passes its
// updates on to the schedule page.
struct TCountOwner : TPageSeam {
  TPageSeam* SchedulePage = nullptr;
  // With no schedule page attached, every update is reported as not handled.
  bool ItemUpdated(const void* handle) override {
    return SchedulePage != nullptr && SchedulePage->ItemUpdated(handle);
  }
};

// A schedule page of output 2 with its count item, as the window sets it up.
class TimSchGroup : public ::testing::Test {
 protected:
  TimSchGroup() {
    Count = static_cast<test::TFakePageItem*>(
        Host.AddDataItem(Output, "TimSchCount2", "count", 1, 1, 0, 1, 1, 4));
    Page.Init(2);
    Page.UpdateCaptions();
    Page.SetCountItem(Count);
    // Layouts counts height-change callbacks, so the tests can check that showing or hiding rows
    // asks for a new layout.
    Page.SetOnHeightChanged([this] { ++Layouts; });
    Output.SchedulePage = &Page;
  }

  test::TFakePageItem& Item(const std::string& title) { return *Host.Item(title); }
  TFrmTimSch& Row(int i) { return *Page.Row(i); }

  test::TFakePageHost Host;
  TCountOwner Output;
  TFrmTimSchGroup Page{Host};
  test::TFakePageItem* Count = nullptr;
  int Layouts = 0;
};

TEST_F(TimSchGroup, RegistersRowsOfItsOutput) {
  EXPECT_EQ(Item("TSOnTime2n1").Symbol, "../src/outputs.c@asTimeSch[2][1].wOnTime");
  EXPECT_EQ(Item("TSEnergy2n0").Symbol, "../src/outputs.c@asTimeSch[2][0].lEnergyLimit");
  EXPECT_EQ(Row(1).objectName(), "FrmTimSch2n1");
  // Eleven is the two rows' items plus the count item, so registering one more item per row would
  // change this total.
  EXPECT_EQ(Host.Count(), 11u);
  // The page answers for its rows' items and the count item.
  EXPECT_TRUE(Host.Update("TSFlags2n1", 0));
  // A handle the page never registered, here the owner's own address, is not claimed.
  EXPECT_FALSE(Page.ItemUpdated(&Output));
  // The count item belongs to the output page, and it reaches the schedule page only through
  // TCountOwner's forwarding.
  EXPECT_TRUE(Host.Update("TimSchCount2", 1));
  EXPECT_EQ(Page.GetTimSch(1), static_cast<TTimSch*>(&Row(1)));
  // Only rows 0 and 1 exist, so index 2 gives null instead of a row.
  EXPECT_EQ(Page.GetTimSch(2), nullptr);
  EXPECT_EQ(Page.GetTimSch(0)->FlagsItem(), &Item("TSFlags2n0"));
}

TEST_F(TimSchGroup, CountShowsRowsAndBoundsAddAndRemove) {
  Page.Refresh();
  Host.Update(*Count);  // count 0
  EXPECT_TRUE(Row(0).isHidden());
  EXPECT_TRUE(Row(1).isHidden());
  // The height is measured with no rows shown and is unchanged with one row shown, so the page
  // keeps room for one row even when the count is 0.
  const int oneRow = Page.height();
  Host.Update("TimSchCount2", 1);
  EXPECT_EQ(Page.height(), oneRow);
  EXPECT_FALSE(Row(0).isHidden());
  // A count of 5 is above the two rows, and every existing row is shown without any error.
  Host.Update("TimSchCount2", 5);
  EXPECT_FALSE(Row(1).isHidden());
  EXPECT_GT(Page.height(), oneRow);
  Page.Refresh();
  // Add is disabled at or above the row count, and clicking it anyway leaves 5 in place; Remove
  // does the same at 0.
  EXPECT_FALSE(Page.BUAdd->isEnabled());
  Page.BUAddClick();
  EXPECT_EQ(Count->GetValueAsInt(), 5);

  Host.Update("TimSchCount2", 0);
  Page.Refresh();
  EXPECT_FALSE(Page.BURemove->isEnabled());
  Page.BURemoveClick();
  EXPECT_EQ(Count->GetValueAsInt(), 0);
  // Three clicks starting from 0 stop at 2, the number of rows.
  Page.BUAddClick();
  Page.BUAddClick();
  Page.BUAddClick();
  EXPECT_EQ(Count->GetValueAsInt(), 2);
  EXPECT_FALSE(Row(1).isHidden());
  Page.BURemoveClick();
  EXPECT_EQ(Count->GetValueAsInt(), 1);
  EXPECT_TRUE(Row(1).isHidden());
  EXPECT_GT(Layouts, 0);

  // Without a count item, the add and remove clicks have nothing to write to.
  Page.SetCountItem(nullptr);
  Page.BUAddClick();  // nothing without a count item
  EXPECT_EQ(Count->GetValueAsInt(), 1);
}

TEST_F(TimSchGroup, FunctionTakenOncePerRead) {
  // The first function reported is taken and a second one before the next read is ignored, so both
  // rows keep 2.
  Page.OutputFunctionChanged(2);
  Page.OutputFunctionChanged(0);
  EXPECT_EQ(Row(0).Function(), 2);
  EXPECT_EQ(Row(1).Function(), 2);
  // PrepareRead triggers a read of the row items and reopens the function, so the next report, 0,
  // is taken and the 1 after it is dropped.
  Page.PrepareRead();
  EXPECT_EQ(Item("TSPower2n1").Calls.back(), "TriggerRead");
  Page.OutputFunctionChanged(0);
  Page.OutputFunctionChanged(1);
  EXPECT_EQ(Page.Function(), 0);
  EXPECT_EQ(Row(1).Function(), 0);

  // Relay: no power; PWM: power only when enforced.
  Page.Refresh();
  // Function 0 hides the power edit. Function 2 shows it, but it is enabled only when the row's
  // mode is enforced.
  EXPECT_TRUE(Row(0).EDTSPower->isHidden());
  Page.PrepareRead();
  Page.OutputFunctionChanged(2);
  Host.Update("TSFlags2n0", kModeRestricted);
  Page.Refresh();
  EXPECT_FALSE(Row(0).EDTSPower->isHidden());
  EXPECT_FALSE(Row(0).EDTSPower->isEnabled());
  Host.Update("TSFlags2n0", kModeEnforced);
  Page.Refresh();
  EXPECT_TRUE(Row(0).EDTSPower->isEnabled());
}

TEST_F(TimSchGroup, RowShowsAndStoresFlagsKeepingUnknownBits) {
  TFrmTimSch& row = Row(0);
  // The 0x80C0 bits added to the word show in no control, yet StoreToItems writes them back
  // untouched.
  Host.Update("TSFlags2n0", 0x7F21 | 0x80C0);
  EXPECT_EQ(row.CoBTSMode->currentText(), "restricted");
  EXPECT_TRUE(row.CBTSEnergy->isChecked());
  EXPECT_FALSE(row.CBTSLT->isChecked());
  for (QCheckBox* day : row.CBDays) EXPECT_TRUE(day->isChecked());
  Page.StoreToItems();
  EXPECT_EQ(Item("TSFlags2n0").GetValueAsInt(), 0x7F21 | 0x80C0);

  Host.Update("TSFlags2n0", 0x0007);
  EXPECT_EQ(row.CoBTSMode->currentText(), "enforced");
  Page.StoreToItems();
  // A mode 7 word shows as enforced but is stored as 7 again, because the unchanged control keeps
  // the received bits. Changing the mode and day 2 then yields 0x0401.
  EXPECT_EQ(Item("TSFlags2n0").GetValueAsInt(), 7);
  row.CoBTSMode->setCurrentIndex(kModeRestricted);
  row.CBDays[2]->setChecked(true);
  Page.StoreToItems();
  EXPECT_EQ(Item("TSFlags2n0").GetValueAsInt(), 0x0401);
}

TEST_F(TimSchGroup, TimesOutsideADayAreShownAndKept) {
  TFrmTimSch& row = Row(0);
  Host.Update("TSOnTime2n0", 1500);
  EXPECT_EQ(row.EDTSOn->text(), "25:00");
  // A stored time outside a day still shows as text, and a tooltip is set on the edit.
  EXPECT_FALSE(row.EDTSOn->toolTip().isEmpty());
  Host.Update("TSFlags2n0", kModeEnforced);
  Page.Refresh();
  // In enforced mode the out-of-day time is drawn in red.
  EXPECT_EQ(row.EDTSOn->palette().color(QPalette::Text), QColor(Qt::red));
  // An exit without modification leaves the stored 1500 as it was.
  row.EDTSOnExit();  // focus passing through
  Page.StoreToItems();
  EXPECT_EQ(Item("TSOnTime2n0").GetValueAsInt(), 1500);

  // A modified "9:3" is normalised on exit to 9:03, clears the tooltip and stores 9 × 60 + 3 =
  // 543.
  row.EDTSOn->setText("9:3");
  row.EDTSOn->setModified(true);
  row.EDTSOnExit();
  EXPECT_EQ(row.EDTSOn->text(), "9:03");
  EXPECT_TRUE(row.EDTSOn->toolTip().isEmpty());
  Page.StoreToItems();
  EXPECT_EQ(Item("TSOnTime2n0").GetValueAsInt(), 543);

  // Each entry holds an edit, its exit handler, the text typed and the text the edit must show
  // once the exit handler has run.
  const std::tuple<QLineEdit*, void (TFrmTimSch::*)(), const char*, const char*> exits[] = {
      {row.EDTSOn, &TFrmTimSch::EDTSOnExit, "24:00", "8:00"},
      {row.EDTSOff, &TFrmTimSch::EDTSOffExit, "noon", "16:00"},
      {row.EDTSEnergy, &TFrmTimSch::EDTSEnergyExit, "0.05", "0.10 kWh"},
      {row.EDTSPower, &TFrmTimSch::EDTSPowerExit, "150", "100 %"},
  };
  for (const auto& [edit, exit, typed, shown] : exits) {
    edit->setText(typed);
    edit->setModified(true);
    (row.*exit)();
    EXPECT_EQ(edit->text(), shown) << typed;
  }
}

TEST_F(TimSchGroup, DefaultsAndTemperatureHidden) {
  // SetDefaults writes the count and every row's items. The energy default of 500 is later shown
  // as 5.00 kWh.
  Page.SetDefaults();
  EXPECT_EQ(Count->GetValueAsInt(), 0);
  EXPECT_EQ(Item("TSOnTime2n1").GetValueAsInt(), 480);
  EXPECT_EQ(Item("TSOffTime2n1").GetValueAsInt(), 960);
  EXPECT_EQ(Item("TSEnergy2n1").GetValueAsInt(), 500);
  EXPECT_EQ(Item("TSPower2n1").GetValueAsInt(), 100);
  // ForceUpdate has the host deliver the stored values again, and only then do the rows' edits
  // show the defaults.
  Page.ForceUpdate();
  Host.DeliverForced();
  EXPECT_EQ(Row(1).EDTSOn->text(), "8:00");
  EXPECT_EQ(Row(1).EDTSEnergy->text(), "5.00 kWh");
  // The temperature condition and limit controls stay hidden on this page.
  EXPECT_TRUE(Row(0).CBTSTempCond->isHidden());
  EXPECT_TRUE(Row(0).EDTSTempLimit->isHidden());
}

}  // namespace
}  // namespace surpio::desk
