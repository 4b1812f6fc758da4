// The output settings page: its type and function rules, and the page over
// fake items.
#include "desktop/pages/output_frame.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "desktop/pages/output_rules.h"
#include "desktop/pages/tim_sch_frame.h"
#include "desktop/pages/tim_sch_group_frame.h"
#include "tests/desktop/pages/fake_page_items.h"

namespace surpio::desk {
namespace {

// Each row lists which of the four functions one output type accepts. Types 0, 5 and -1 (outside
// the table) accept only relay.
TEST(OutputRules, TypeAllowsFunctions) {
  struct TCase {
    std::int32_t Type;
    std::array<bool, 4> Allowed;  // relay, proportional, PWM, SINEDRIVER
  };
  const TCase cases[] = {
      {0, {true, false, false, false}},  {1, {true, true, true, true}},
      {2, {true, true, true, true}},     {3, {true, true, false, false}},
      {4, {true, false, true, true}},    {5, {true, false, false, false}},
      {-1, {true, false, false, false}},
  };
  for (const TCase& c : cases) {
    for (std::int32_t f = 0; f < 4; ++f) {
      EXPECT_EQ(FunctionAllowed(c.Type, f), c.Allowed[f]) << "type " << c.Type << " func " << f;
      // CoerceFunction keeps an allowed function and turns any other into relay, so type 3 with
      // PWM (2) gives relay.
      EXPECT_EQ(CoerceFunction(c.Type, f), c.Allowed[f] ? f : kFuncRelay);
    }
    // A negative function is refused for every type.
    EXPECT_FALSE(FunctionAllowed(c.Type, -1));
  }
}

TEST(OutputRules, ReceivedFunctionWinsAndPanelsFollow) {
  // In these cases a positive second argument decides, so 3 shows PWM, while 0 or a negative value
  // leaves the first argument's function.
  EXPECT_EQ(ShownFunction(0, 3), kFuncPWM);
  EXPECT_EQ(ShownFunction(1, 0), kFuncProportional);
  EXPECT_EQ(ShownFunction(2, -4), kFuncPWM);

  // Relay shows its four relay panels and inversion. PWM shows max power, PWM and relay 2 below
  // it. Proportional shows max and full power with no inversion.
  const TOutputPanels relay = PanelsOf(kFuncRelay);
  EXPECT_TRUE(relay.Relay1 && relay.Relay2 && relay.Relay3 && relay.Relay4 && relay.Inverted);
  EXPECT_FALSE(relay.MaxPower || relay.PWM || relay.FullPower || relay.Relay2BelowPWM);
  const TOutputPanels pwm = PanelsOf(kFuncPWM);
  EXPECT_TRUE(pwm.MaxPower && pwm.PWM && pwm.Relay2 && pwm.Relay2BelowPWM && pwm.Inverted);
  EXPECT_FALSE(pwm.Relay1 || pwm.Relay3 || pwm.Relay4);
  const TOutputPanels prop = PanelsOf(kFuncProportional);
  EXPECT_TRUE(prop.MaxPower && prop.FullPower);
  EXPECT_FALSE(prop.Relay1 || prop.Relay2 || prop.PWM || prop.Inverted);
}

TEST(OutputRules, CountDownAndLimits) {
  // Negative values give -value - 1, so -10 gives 9, and values from zero up stay as they are.
  // INT64_MIN maps to INT64_MAX, where negating it would overflow.
  EXPECT_EQ(CountDownSeconds(-1), 0);
  EXPECT_EQ(CountDownSeconds(-10), 9);
  EXPECT_EQ(CountDownSeconds(25), 25);
  EXPECT_EQ(CountDownSeconds(INT64_MIN), INT64_MAX);

  EXPECT_EQ(MaxPowerOfType(3), 200);
  EXPECT_EQ(MaxPowerOfType(4), 10000);
  EXPECT_EQ(MaxPowerOfType(7), 4);

  // In both cases Min is the lowest of the three values.
  const TOutputPowers ordered = OrderedPowers({100, 50, 80});
  EXPECT_EQ(ordered.Min, 50);
  EXPECT_EQ(OrderedPowers({100, 50, 20}).Min, 20);
}

// The page's two callbacks read SumRegulation and TestAllowed, so a test flips these fields to
// change what the page sees at its next Refresh. Host is declared before Page and therefore
// outlives it.
class OutputFrame : public ::testing::Test {
 protected:
  OutputFrame() : Page(Host, {[this] { return SumRegulation; }, [this] { return TestAllowed; }}) {
    Page.Init(0);
    Page.UpdateCaptions();
  }

  test::TFakePageItem& Item(const std::string& title) { return *Host.Item(title); }
  // The user types text into the edit and leaves it.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setModified(true);
  }

  bool SumRegulation = false;
  bool TestAllowed = true;
  test::TFakePageHost Host;
  TFrmOutput Page;
};

TEST_F(OutputFrame, RegistersItsItemsBySlot) {
  // A second page on the same host registers items ending in 11, next to the fixture's slot-0
  // items.
  TFrmOutput eleventh(Host, {});
  eleventh.Init(11);
  const test::TFakePageItem& func = Item("Func11");
  EXPECT_EQ(func.Symbol, "../src/outputs.c@asOutputCfg[11].yFunc");
  EXPECT_EQ(Item("Time11On").Symbol, "../src/outputs.c@asOutputCfg[11].lRelayTimeOn");
  EXPECT_EQ(Item("Timer0Off").Symbol, "../src/outputs.c@asOutputCfg[0].lRelay_TF");
  EXPECT_EQ(Item("Name11").Format, 4);
  EXPECT_DOUBLE_EQ(Item("Power11").Multiplier, 0.01);
  // The PWM minimum is disabled on slot 11 but enabled on slot 0.
  EXPECT_FALSE(eleventh.EDPWMRangeMin->isEnabled());
  EXPECT_TRUE(Page.EDPWMRangeMin->isEnabled());
}

TEST_F(OutputFrame, FunctionChoiceFollowsTheType) {
  Host.Update("", 3);  // yType, the one item without a title
  EXPECT_TRUE(Page.CoBFunc->isEnabled());
  EXPECT_TRUE(Page.FunctionEnabled(kFuncProportional));
  EXPECT_FALSE(Page.FunctionEnabled(kFuncPWM));  // drawn grey, still selectable
  // Type 3 does not allow PWM, so the handler coerces the choice, and both the item and the combo
  // end at relay.
  Page.CoBFunc->setCurrentIndex(kFuncPWM);
  Page.CoBFuncChange();
  EXPECT_EQ(Item("Func0").GetValueAsInt(), kFuncRelay);
  EXPECT_EQ(Page.CoBFunc->currentIndex(), kFuncRelay);

  Host.Update("", 0);
  Host.Update("Func0", 0);
  // Type 0 allows only relay, so the combo leaves nothing to choose.
  EXPECT_FALSE(Page.CoBFunc->isEnabled());

  // Showing a value never writes it back.
  Item("Func0").Calls.clear();
  Host.Update("", 1);
  Host.Update("Func0", 1);
  EXPECT_TRUE(Item("Func0").Calls.empty());
}

TEST_F(OutputFrame, ReceivedFunctionOverridesAndSineDriverIsAdded) {
  std::vector<std::int32_t> announced;
  Page.FunctionEvent().Add({this, "test"}, [&](std::int32_t f) { announced.push_back(f); });
  Host.Update("", 1);
  Host.Update("Func0", 0);
  Host.Update("FuncRecv0", 3);
  // A received function overrides the configured one and locks the combo.
  EXPECT_EQ(Page.CoBFunc->currentText(), "PWM");
  EXPECT_FALSE(Page.CoBFunc->isEnabled());
  EXPECT_FALSE(Page.PNPWM->isHidden());
  EXPECT_TRUE(Page.PNRelay1->isHidden());
  // In PWM, relay 2's panel moves below the PWM panel.
  EXPECT_GT(Page.PNRelay2->y(), Page.PNPWM->y());

  Host.Update("FuncRecv0", 0);
  // The SINEDRIVER entry exists only while the function is 3, and a repeated 3 does not add it
  // twice.
  EXPECT_EQ(Page.CoBFunc->count(), 3);
  Host.Update("Func0", 3);
  EXPECT_EQ(Page.CoBFunc->count(), 4);
  EXPECT_EQ(Page.CoBFunc->currentText(), "SINEDRIVER");
  Host.Update("Func0", 3);
  EXPECT_EQ(Page.CoBFunc->count(), 4);
  Host.Update("Func0", 9);
  // Unlike the input page, a function of 9 clears the selection instead of clamping it.
  EXPECT_EQ(Page.CoBFunc->currentIndex(), -1);
  // What listeners heard: 0 from Func0, then 2 as received PWM wins, then 0 when the received
  // value drops, then 3, 3 again, and finally the raw 9.
  EXPECT_EQ(announced, (std::vector<std::int32_t>{0, 2, 0, 3, 3, 9}));
}

TEST_F(OutputFrame, PanelsNeitherOverlapNorLeaveGaps) {
  // For each function, the visible panels must stack: each starts at the previous one's bottom,
  // the first sits below the power edit, and the page is tall enough for the last.
  for (std::int32_t f : {kFuncRelay, kFuncProportional, kFuncPWM, kFuncSineDriver}) {
    Host.Update("Func0", f);
    int bottom = -1;  // the first shown panel starts below the power row
    for (QFrame* panel : {Page.PNMaxPower, Page.PNRelay1, Page.PNPWM, Page.PNRelay2, Page.PNRelay3,
                          Page.PNRelay4, Page.PNTest}) {
      if (panel->isHidden()) continue;
      if (bottom < 0) {
        EXPECT_GT(panel->y(), Page.EDPower->geometry().bottom());
        bottom = panel->y();
      }
      EXPECT_EQ(panel->y(), bottom) << "function " << f << " " << panel->objectName().toStdString();
      bottom = panel->y() + panel->height();
    }
    EXPECT_GE(Page.height(), bottom);
  }
}

TEST_F(OutputFrame, CountDownsShowSeconds) {
  const std::pair<std::int64_t, const char*> cases[] = {{-1, "0 s"}, {-10, "9 s"}, {25, "25 s"}};
  for (const auto& [value, text] : cases) {
    // Both countdown edits show the CountDownSeconds result with "s", so -10 shows as "9 s".
    Host.Update("Timer0On", value);
    EXPECT_EQ(Page.EDTimerOn->text(), text);
    Host.Update("Timer0Off", value);
    EXPECT_EQ(Page.EDTimerOff->text(), text);
  }
}

TEST_F(OutputFrame, DuomixLimit) {
  Host.Update("EnergyLimit0", 0);
  // A limit of 0 means Duomix is off and the limit edit is disabled.
  EXPECT_FALSE(Page.CBDX->isChecked());
  EXPECT_FALSE(Page.EDEnergyLimit->isEnabled());
  Page.CBDX->setChecked(true);
  Page.CBDXClick();
  // Checking Duomix writes 10, which the update then shows as 0.10 kWh.
  EXPECT_EQ(Item("EnergyLimit0").GetValueAsInt(), 10);
  Host.Update(Item("EnergyLimit0"));
  EXPECT_EQ(Page.EDEnergyLimit->text(), "0.10 kWh");
  EXPECT_TRUE(Page.EDEnergyLimit->isEnabled());

  Type(Page.EDEnergyLimit, "0.05");
  Page.EDEnergyLimitExit();
  // The typed 0.05 ends at 0.00 kWh, which turns Duomix off and disables the edit, so the store
  // writes 0.
  EXPECT_EQ(Page.EDEnergyLimit->text(), "0.00 kWh");
  EXPECT_FALSE(Page.EDEnergyLimit->isEnabled());
  EXPECT_FALSE(Page.CBDX->isChecked());
  Page.StoreToItems();
  EXPECT_EQ(Item("EnergyLimit0").GetValueAsInt(), 0);

  Type(Page.EDEnergyLimit, "500");
  Page.EDEnergyLimitExit();
  // 500 clamps to 120.00 kWh.
  EXPECT_EQ(Page.EDEnergyLimit->text(), "120.00 kWh");
}

TEST_F(OutputFrame, PowerLimitsFollowEachOther) {
  Host.Update("", 3);
  Host.Update("Func0", kFuncProportional);
  Host.Update("MaxPower0", 300);
  Host.Update("MinPower0", 250);
  // On a type-3 output the power clamps to 2.00 kW, which matches MaxPowerOfType(3) = 200
  // hundredths. The maximum and minimum are pulled down to 2.00 with it.
  Type(Page.EDPower, "5");
  Page.EDPowerExit();
  EXPECT_EQ(Page.EDPower->text(), "2.00 kW");
  EXPECT_EQ(Page.EDMaxPower->text(), "2.00 kW");
  EXPECT_EQ(Page.EDMinPower->text(), "2.00 kW");

  Type(Page.EDMaxPower, "1.5");
  Page.EDMaxPowerExit();
  EXPECT_EQ(Page.EDMaxPower->text(), "1.50 kW");
  // Lowering the maximum to 1.5 drags the minimum down with it.
  EXPECT_EQ(Page.EDMinPower->text(), "1.50 kW");

  // Focus passing through rewrites nothing.
  Host.Update("Power0", 900);
  // The edit was not modified, so the exit keeps 9.00 kW from the device.
  Page.EDPowerExit();
  EXPECT_EQ(Page.EDPower->text(), "9.00 kW");

  // The store never writes a minimum above the maximum.
  Page.EDMinPower->setText("3.00 kW");
  Page.StoreToItems();
  // The minimum of 3.00 exceeds the maximum of 1.50, so both are stored as 150.
  EXPECT_EQ(Item("MaxPower0").GetValueAsInt(), 150);
  EXPECT_EQ(Item("MinPower0").GetValueAsInt(), 150);
}

TEST_F(OutputFrame, IntegerExitsClampWithUnits) {
  struct TCase {
    QLineEdit* Edit;
    void (TFrmOutput::*Exit)();
    const char* Typed;
    const char* Shown;
  };
  // Exits clamp to each edit's range and add the unit, with a trailing space when there is none.
  // For example, 9000 s becomes 7200 s and "abc" becomes 1.
  const TCase cases[] = {
      {Page.EDTimeOn, &TFrmOutput::EDTimeOnExit, "1", "2 s"},
      {Page.EDTimeOn, &TFrmOutput::EDTimeOnExit, "9000", "7200 s"},
      {Page.EDTimeOff, &TFrmOutput::EDTimeOffExit, "30000", "28800 s"},
      {Page.EDPrioCount, &TFrmOutput::EDPrioCountExit, "12", "11 "},
      {Page.EDPWMRangeMax, &TFrmOutput::EDPWMRangeMaxExit, "120", "100 %"},
      {Page.EDPWM_IComp, &TFrmOutput::EDPWM_ICompExit, "abc", "1 "},
  };
  for (const TCase& c : cases) {
    Type(c.Edit, c.Typed);
    (Page.*c.Exit)();
    EXPECT_EQ(c.Edit->text(), c.Shown) << c.Typed;
  }
}

TEST_F(OutputFrame, DuplicateAndPriorityFollowTheRemoteOutputs) {
  Page.SetRemoteOutputsVisible(true);
  // With remote outputs shown, both lists have 13 entries; hidden, they have 7.
  EXPECT_EQ(Page.CoBDuplicateTo->count(), 13);
  EXPECT_EQ(Page.CoBPrio->count(), 13);
  Host.Update("DuplicateTo0", 9);
  Host.Update("Prio0", 12);
  EXPECT_EQ(Page.CoBDuplicateTo->currentIndex(), 9);
  Page.SetRemoteOutputsVisible(false);
  EXPECT_EQ(Page.CoBDuplicateTo->count(), 7);
  // Index 9 and index 12 no longer exist once the outputs are hidden, so both combos fall back to
  // 0.
  EXPECT_EQ(Page.CoBDuplicateTo->currentIndex(), 0);
  EXPECT_EQ(Page.CoBPrio->currentIndex(), 0);
  EXPECT_EQ(Page.CoBPrio->itemText(6), "sixth");
  Page.SetRemoteOutputsVisible(true);
  EXPECT_EQ(Page.CoBPrio->itemText(12), "twelfth");
}

TEST_F(OutputFrame, TestButtonWritesOnceThroughTheHost) {
  Page.Refresh();
  EXPECT_TRUE(Page.BUTest->isEnabled());
  // The first click asks the host for a direct write of 1 to Test0 and then a forced update of
  // that item.
  Page.BUTestClick();
  ASSERT_EQ(Host.Writes.size(), 1u);
  EXPECT_EQ(Host.Writes[0], (std::pair<std::string, std::int64_t>{"Test0", 1}));
  EXPECT_EQ(Item("Test0").Calls.back(), "ForceUpdate");

  Host.Update("TestLimit0", -300);
  Host.Update("Test0", 1);
  // A limit of -300 with the test on shows as "(5m)", and the next click writes 0 to switch the
  // test off.
  EXPECT_EQ(Page.BUTest->text(), "TEST ON (5m)");
  Page.BUTestClick();
  EXPECT_EQ(Host.Writes.back().second, 0);

  Host.Loading = true;
  // While a file is loading, a click writes nothing.
  Page.BUTestClick();
  EXPECT_EQ(Host.Writes.size(), 2u);

  TestAllowed = false;
  // The test button follows the TestAllowed callback, and the phase combo follows SumRegulation,
  // each read at Refresh.
  Page.Refresh();
  EXPECT_FALSE(Page.BUTest->isEnabled());
  SumRegulation = true;
  Page.Refresh();
  EXPECT_FALSE(Page.CoBPhase->isEnabled());
}

TEST_F(OutputFrame, GoingPageDropsTheCompletionOfItsTest) {
  // Made on the heap so the test can delete the page while the host lives on.
  auto* page = new TFrmOutput(Host, {nullptr, [] { return true; }});
  page->Init(6);
  page->BUTestClick();
  ASSERT_EQ(Host.Writes.size(), 1u);
  const TCommandOwner* owner = Host.WriteOwners.back();
  delete page;
  // Deleting the page must tell the host exactly once to forget the owner it passed with its
  // write.
  EXPECT_EQ(std::count(Host.Forgotten.begin(), Host.Forgotten.end(), owner), 1);
}

TEST_F(OutputFrame, ScheduleCountGoesToTheSchedulePage) {
  struct TSchedulePage : TPageSeam {
    const void* Shown = nullptr;
    bool ItemUpdated(const void* handle) override {
      Shown = handle;
      return true;
    }
  } schedules;
  // With no schedule page attached, the output page still answers for the count.
  EXPECT_TRUE(Host.Update("TimSchCount0", 2));
  Page.SetSchedulePage(&schedules);
  EXPECT_TRUE(Host.Update("TimSchCount0", 1));
  // Once a schedule page is attached, the count update is passed on to it, carrying the item's
  // handle.
  EXPECT_EQ(schedules.Shown, Item("TimSchCount0").Handle());
}

TEST_F(OutputFrame, DefaultsStoreAndLabel) {
  std::vector<std::string> names;
  Page.NameEvent().Add({this, "test"}, [&](const std::string& n) { names.push_back(n); });
  // Output index 0 defaults to type 1, power 50 and full power 1.
  Page.SetDefaults();
  EXPECT_EQ(Item("").GetValueAsInt(), 1);  // output 1 is an SSR
  EXPECT_EQ(Item("Power0").GetValueAsInt(), 50);
  EXPECT_EQ(Item("FullPower0").GetValueAsInt(), 1);
  // SetDefaults asked for forced updates, and only delivering them shows function 1 in the combo.
  Host.DeliverForced();
  EXPECT_EQ(Page.CoBFunc->currentIndex(), 1);

  Item("Name0").SetAllValuesAsText("Boiler");
  Host.Update(Item("Name0"));
  EXPECT_EQ(Page.EDName->text(), "Boiler");
  EXPECT_EQ(names, std::vector<std::string>{"Boiler"});
  // A received name is shown, announced to NameEvent, and limited to 8 characters.
  EXPECT_EQ(Page.EDName->maxLength(), 8);

  Page.EDTimeOn->setText("abc");
  Page.EDPWMRangeMax->setText("");
  Page.StoreToItems();
  // Store fallbacks: unparsable on-time stores 15, an empty PWM maximum stores 100, Test stores 0,
  // and the name is kept.
  EXPECT_EQ(Item("Time0On").GetValueAsInt(), 15);
  EXPECT_EQ(Item("PWMRangeMax0").GetValueAsInt(), 100);
  EXPECT_EQ(Item("Test0").GetValueAsInt(), 0);
  EXPECT_EQ(Item("Name0").GetAllValuesAsText(), "Boiler");
}

// Pictures of the output and schedule pages in their states, for a person
// to look at; taken only when SURPIO_SCREENSHOT_DIR names a folder.
TEST(PageScreenshots, OutputsAndSchedules) {
  const char* folder = std::getenv("SURPIO_SCREENSHOT_DIR");
  // The test is skipped unless the variable names a folder, and mkpath creates that folder when it
  // is missing.
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "SURPIO_SCREENSHOT_DIR not set";
  const QDir dir(QString::fromLocal8Bit(folder));
  QDir().mkpath(dir.path());
  test::TFakePageHost host;

  // Relay, proportional, PWM (TEST on) and a type-3 output, side by side.
  QWidget outputs;
  std::vector<TFrmOutput*> pages;
  const std::int32_t functions[] = {kFuncRelay, kFuncProportional, kFuncPWM, kFuncRelay};
  for (int slot = 0; slot < 4; ++slot) {
    // Every page has the outputs widget as parent, which deletes the pages along with it.
    auto* page = new TFrmOutput(host, {nullptr, [] { return true; }}, &outputs);
    page->Init(slot);
    page->UpdateCaptions();
    page->SetDefaults();
    page->ForceUpdate();
    page->move(slot * 125, 0);
    pages.push_back(page);
  }
  // This delivers the updates that every page's SetDefaults and ForceUpdate asked for, so the
  // pictures start from the defaults.
  host.DeliverForced();
  for (int slot = 0; slot < 4; ++slot) {
    const std::string n = std::to_string(slot);
    host.Update("Func" + n, functions[slot]);
    host.Update("Prio" + n, slot + 1);
  }
  host.Update("Test2", 1);
  host.Update("TestLimit2", -600);
  host.Update("Timer0On", -10);
  host.Update("EnergyLimit1", 250);
  pages[3]->Item(TFrmOutput::yType)->SetValueAsInt(3);
  int height = 0;
  for (TFrmOutput* page : pages) {
    page->Refresh(false);
    height = std::max(height, page->height());
  }
  // Four columns of 125 pixels, matching the move offsets of the pages.
  outputs.resize(4 * 125, height + 140);
  outputs.show();
  pages[3]->CoBFunc->showPopup();  // type 3: PWM grey
  // The wait lets the popup and the pages paint before they are grabbed.
  QTest::qWait(150);
  EXPECT_TRUE(outputs.grab().save(dir.filePath("output_pages.png")));
  EXPECT_TRUE(pages[3]->CoBFunc->view()->window()->grab().save(
      dir.filePath("output_function_list_type3.png")));
  pages[3]->CoBFunc->hidePopup();

  // Schedule pages: none used, two rows (restricted and enforced).
  QWidget schedules;
  std::vector<TFrmTimSchGroup*> groups;
  for (int slot = 0; slot < 2; ++slot) {
    auto* group = new TFrmTimSchGroup(host, &schedules);
    group->Init(slot);
    group->UpdateCaptions();
    // Each group takes the schedule count item of output slot+1, and that output page then passes
    // its count updates on to the group.
    group->SetCountItem(pages[slot + 1]->Item(TFrmOutput::yTimSchCount));
    pages[slot + 1]->SetSchedulePage(group);
    // Each group is told its output's function before defaults are set.
    group->OutputFunctionChanged(functions[slot + 1]);
    group->SetDefaults();
    group->ForceUpdate();
    group->move(slot * 125, 0);
    groups.push_back(group);
  }
  host.DeliverForced();
  host.Update("TimSchCount1", 0);
  host.Update("TimSchCount2", 2);
  host.Update("TSFlags1n0", 1 | 0x10 | 0x1F00);
  host.Update("TSFlags1n1", 2 | 0x20 | 0x6000);
  host.Update("TSOnTime1n1", 1500);
  for (TFrmTimSchGroup* group : groups) group->Refresh();
  schedules.resize(2 * 125, groups[1]->height() + 4);
  schedules.show();
  QTest::qWait(150);
  EXPECT_TRUE(schedules.grab().save(dir.filePath("schedule_pages.png")));
}

}  // namespace
}  // namespace surpio::desk
