// Storing the window's controls into the items, over the stub runtime: the
// fields' rules, the pages through their slots, and the item-update slot
// emptied while it runs.
#include "desktop/shell/items/control_store.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <stdexcept>
#include <utility>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/items/main_items_table.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// Written into items before a store, so a test can tell an item the store left alone from one it
// wrote. No expected value in these tests equals it.
constexpr std::int64_t kUntouched = 4321;

// Fixture over a running main window. Item looks an item up by title, Value reads it as an
// integer, and Mark sets it to kUntouched.
class ControlStore : public test::TRunningForm {
 protected:
  TQVDataItem& Item(const char* title) { return Form->Items().Get(title); }
  std::int64_t Value(const char* title) { return Item(title).GetValueAsInt(); }
  void Mark(const char* title) { Item(title).SetValueAsInt(kUntouched); }
};

TEST_F(ControlStore, FieldTextsGiveTheirItemsValues) {
  // Each row gives one line edit's text and the items the store must write from it. Invalid reset
  // times such as "abc" or "25:00" fall back to 6:00, an empty longitude gives 15 and an empty
  // delay 7200. Power texts are stored in hundredths with halves rounded to even, so "0.125 kW"
  // gives 12 and "-1.50 kW" gives -150.
  const struct {
    const char* Field;
    const char* Text;
    std::vector<std::pair<const char*, std::int64_t>> Values;
  } rows[] = {
      {"EDDXResetTime", "abc", {{"DXResetHour", 6}, {"DXResetMin", 0}}},
      {"EDDXResetTime", "25:00", {{"DXResetHour", 6}, {"DXResetMin", 0}}},
      {"EDDXResetTime", "7:05", {{"DXResetHour", 7}, {"DXResetMin", 5}}},
      {"EDLongitude", "", {{"Longitude", 15}}},
      {"EDLongitude", "-12 \u00B0", {{"Longitude", -12}}},
      {"EDLatitude", "north", {{"Latitude", 50}}},
      {"EDDelayTimeDX", "", {{"DelayTimeDX", 7200}}},
      {"EDDelayTimeDX", "90 s", {{"DelayTimeDX", 90}}},
      {"EDTestTimeLimit", "abc", {{"TestTimeLimit", 0}}},
      {"EDPowerOffset", "0.125 kW", {{"PowerOffset", 12}}},
      {"EDPowerOffset", "-1.50 kW", {{"PowerOffset", -150}}},
      {"EDDXProductionLimit", "0.05 kW", {{"DXProductionLimit", 5}}},
  };
  for (const auto& row : rows) {
    // Marking before each store proves that the values come from this row's text and not from an
    // earlier row.
    for (const auto& [title, value] : row.Values) Mark(title);
    Find<QLineEdit>(row.Field)->setText(QString::fromUtf8(row.Text));
    Form->StoreControlsToItems();
    for (const auto& [title, value] : row.Values) {
      EXPECT_EQ(Value(title), value) << row.Field << " \"" << row.Text << "\" " << title;
    }
  }
}

TEST_F(ControlStore, BoxesCombosAndTheDescription) {
  Find<QLineEdit>("EDDesc")->setText(QStringLiteral("Garage"));
  Find<QCheckBox>("CBTestBlocking")->setChecked(true);
  Find<QCheckBox>("CBUseDST")->setChecked(true);
  Find<QCheckBox>("CBTimeSync")->setChecked(false);
  Find<QCheckBox>("CBReset")->setChecked(false);
  Find<QComboBox>("CoBRegMode")->setCurrentIndex(1);
  Find<QComboBox>("CoBPWMFreq")->setCurrentIndex(3);
  Find<QComboBox>("CoBDXResetType")->setCurrentIndex(1);
  Find<QComboBox>("CoBTimeZone")->setCurrentIndex(20);
  Find<QComboBox>("CoBStatSurplus0L2")->setCurrentIndex(3);
  // A combo that is gone counts as its first entry.
  delete Find<QComboBox>("CoBStatProd0L3");
  // Marked first, so the 0 seen after the store proves that the store wrote it for the deleted
  // combo.
  Mark("StatConfig2Prod");
  // The reset and clock items are marked too. With CBReset and CBTimeSync unchecked, the store
  // must leave them as they are.
  for (const char* title : {"Reset", "SetDay", "SetSec"}) Mark(title);

  // Check boxes and combos map directly, except that CBTestBlocking is stored inverted as
  // TestNonBlocking. Each combo's current index becomes its item's integer value, and EDDesc's
  // text goes into Description.
  Form->StoreControlsToItems();
  EXPECT_EQ(Item("Description").GetAllValuesAsText(), "Garage");
  EXPECT_EQ(Value("TestNonBlocking"), 0);
  EXPECT_EQ(Value("UseDST"), 1);
  EXPECT_EQ(Value("TimeSync"), 0);
  EXPECT_EQ(Value("RegMode"), 1);
  EXPECT_EQ(Value("PWMFreq"), 3);
  EXPECT_EQ(Value("DXResetType"), 1);
  EXPECT_EQ(Value("TimeZone"), 20);
  EXPECT_EQ(Value("StatConfig1Surp"), 3);
  EXPECT_EQ(Value("StatConfig2Prod"), 0);
  // Neither the clock nor a reset is asked for.
  EXPECT_EQ(Value("Reset"), kUntouched);
  EXPECT_EQ(Value("SetDay"), kUntouched);
  EXPECT_EQ(Value("SetSec"), kUntouched);

  // Flipping the boxes flips the results: unchecked blocking stores TestNonBlocking 1, and a
  // checked CBReset stores 2 into Reset.
  Find<QCheckBox>("CBTestBlocking")->setChecked(false);
  Find<QCheckBox>("CBReset")->setChecked(true);
  Form->StoreControlsToItems();
  EXPECT_EQ(Value("TestNonBlocking"), 1);
  EXPECT_EQ(Value("Reset"), 2);
}

TEST_F(ControlStore, TimeSyncTakesThePcClockInWholeSeconds) {
  const QDateTime now(QDate(2024, 2, 29), QTime(23, 59, 58, 999));
  // The store takes the clock as a callable, here a fixed time of 23:59:58.999. The milliseconds
  // are dropped, not rounded, so SetSec becomes 58 and not 59.
  const TControlStore store(Form.get(), Form->Items(), [now] { return now; });
  Find<QCheckBox>("CBTimeSync")->setChecked(true);
  TItemUpdateHandler slot;
  // An empty slot and no pages, so only the window's own controls are stored.
  store.Store(slot, TPageSlots{});
  const std::pair<const char*, std::int64_t> expected[] = {
      {"SetDay", 29}, {"SetMonth", 2}, {"SetYear", 2024}, {"SetHour", 23},
      {"SetMin", 59}, {"SetSec", 58},  {"TimeSync", 1}};
  for (const auto& [title, value] : expected) EXPECT_EQ(Value(title), value) << title;
}

// Records its StoreToItems calls, whether the item-update slot was empty
// then, and throws when told to.
class TStoringPage final : public TPageSeam {
 public:
  // Keeps the slot by reference, so StoreToItems sees the caller's variable as it is at that
  // moment during the store.
  TStoringPage(std::string name, std::vector<std::string>& log, const TItemUpdateHandler& slot)
      : FName(std::move(name)), FLog(log), FSlot(slot) {}
  bool Throws = false;
  void StoreToItems() override {
    // Appends " (echo)" when the slot is non-empty at call time. The expected logs never contain
    // it, so the store must empty the slot while the pages run.
    FLog.push_back(FName + (FSlot ? " (echo)" : ""));
    if (Throws) throw std::runtime_error("refused");
  }

 private:
  std::string FName;
  std::vector<std::string>& FLog;
  const TItemUpdateHandler& FSlot;
};

TEST_F(ControlStore, PagesInOrderWithoutEchoAndTheSlotComesBack) {
  std::vector<std::string> log;
  int echoes = 0;
  TItemUpdateHandler slot = [&echoes](void*, void*, void*) { ++echoes; };
  const auto page = [&](const char* name) {
    return std::make_unique<TStoringPage>(name, log, slot);
  };
  // Nine pages are placed, but the input-statistics and output-status pages never appear in the
  // log. Stored are the inputs, then each channel's output before its schedule group, then
  // stations and statistics.
  auto in0 = page("input 0"), in3 = page("input 3"), inStat = page("input statistics"),
       status0 = page("status 0"), out0 = page("output 0"), sch0 = page("schedule 0"),
       out11 = page("output 11"), stations = page("stations"), stats = page("statistics");
  TPageSlots pages;
  pages.Inputs[0] = in0.get();
  pages.Inputs[3] = in3.get();
  pages.InputStat = inStat.get();
  pages.OutputStatus[0] = status0.get();
  pages.Outputs[0] = out0.get();
  pages.ScheduleGroups[0] = sch0.get();
  pages.Outputs[11] = out11.get();
  pages.Stations = stations.get();
  pages.Statistics = stats.get();
  const TControlStore store(Form.get(), Form->Items());

  store.Store(slot, pages);
  EXPECT_EQ(log, (std::vector<std::string>{"input 0", "input 3", "output 0", "schedule 0",
                                           "output 11", "stations", "statistics"}));
  // After the store the caller's handler is back in the slot, and calling it directly counts one
  // echo.
  ASSERT_TRUE(slot);
  slot(nullptr, nullptr, nullptr);
  EXPECT_EQ(echoes, 1);

  // A page that fails ends the store; the slot is back all the same.
  log.clear();
  out11->Throws = true;
  EXPECT_THROW(store.Store(slot, pages), std::runtime_error);
  // The log stops at the failing output 11, so stations and statistics are never asked.
  EXPECT_EQ(
      log, (std::vector<std::string>{"input 0", "input 3", "output 0", "schedule 0", "output 11"}));
  ASSERT_TRUE(slot);
  slot(nullptr, nullptr, nullptr);
  // Two echoes in total, one per direct call. The store itself never calls the slot.
  EXPECT_EQ(echoes, 2);
}

}  // namespace
}  // namespace surpio::desk
