// The measuring input page over in-memory items.

#include "desktop/pages/input_frame.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktop/pages/fake_page_items.h"

namespace surpio::desk::test {
namespace {

// Each test makes its page through Make over this fixture's fake host, and FPage owns it, so
// resetting FPage lets a test check what the page gives back to the host.
class InputFrame : public ::testing::Test {
 protected:
  // Start-up runs in the window's order: Init registers the items for that index, then
  // UpdateCaptions, then SetDefaults. On a second Make, the assignment destroys the earlier page
  // before the new page's Init runs.
  TFrmInput& Make(int index) {
    FPage = std::make_unique<TFrmInput>(Host, nullptr);
    FPage->Init(index);
    FPage->UpdateCaptions();
    FPage->SetDefaults();
    return *FPage;
  }
  // Finds a registered item by its title, and records a failure that names the title when the page
  // registered none.
  TFakePageItem& Item(const std::string& title) {
    TFakePageItem* item = Host.Item(title);
    EXPECT_NE(item, nullptr) << title;
    return *item;
  }
  // Types text into the edit as a user would and leaves it.
  static void Type(QLineEdit* edit, const QString& text) {
    // Selecting everything first makes the typed keys replace the shown text instead of adding to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // keyClicks alone does not end the edit, so editingFinished is emitted here to run the page's
    // leave handler as losing focus would.
    emit edit->editingFinished();
  }

  // Host is declared before FPage, so the page is destroyed first, while the host that its items
  // point at still exists.
  TFakePageHost Host;
  std::unique_ptr<TFrmInput> FPage;
};

TEST_F(InputFrame, RegistersEightItemsAndGivesThemBack) {
  TFrmInput& page = Make(2);
  ASSERT_EQ(Host.Count(), 8u);
  EXPECT_EQ(Item("I2Offset").Symbol, "../src/inputs.c@asInputCfg[2].lEnergyOffset");
  EXPECT_EQ(Item("I2Offset").Multiplier, 0.01);
  EXPECT_EQ(Item("I2Pulses").Usage, 0);
  EXPECT_EQ(page.PageItems().front(), Host.Item("I2Phase"));
  // Destroying the page must hand all eight items back to the host, which leaves the count at
  // zero.
  FPage.reset();
  EXPECT_EQ(Host.Count(), 0u);
}

TEST_F(InputFrame, FunctionSelectsClampedAndAnnouncesTheValue) {
  TFrmInput& page = Make(0);
  std::vector<std::int32_t> heard;
  page.FunctionEvent.Add({this, "f"}, [&](std::int32_t f) { heard.push_back(f); });
  // Update returns the page's answer, and true means the page showed the item.
  EXPECT_TRUE(Host.Update("I0Func", 9));
  // The value 9 lies past the combo's last entry, so the combo clamps it to index 4, while
  // listeners still hear the raw 9.
  EXPECT_EQ(page.CoBFunc->currentIndex(), 4);
  EXPECT_EQ(heard, std::vector<std::int32_t>{9});
  EXPECT_TRUE(Host.Update("I0Phase", 5));
  // Phase 5 clamps in the same way, to the combo's last index, 2.
  EXPECT_EQ(page.CoBPhase->currentIndex(), 2);
  // Showing a value never writes it back.
  EXPECT_EQ(Item("I0Func").Calls, std::vector<std::string>{"SetValueAsInt 0"});
}

TEST_F(InputFrame, GroupsByIndex) {
  for (int index : {0, 2, 3}) {
    TFrmInput& page = Make(index);
    // isVisible is false for every child of a widget that is not shown, so the page is shown
    // before any visibility check means anything.
    page.show();
    Host.Update("I" + std::to_string(index) + "Func", 0);
    // Index 0 and index 2 give true and show the direction and multiplier controls; index 3 gives
    // false and shows the pulse count and reset instead.
    const bool current = index < 3;
    EXPECT_EQ(page.CoBIDir->isVisible(), current) << index;
    EXPECT_EQ(page.EDIMul->isVisible(), current) << index;
    EXPECT_EQ(page.EDImpulses->isVisible(), !current) << index;
    EXPECT_EQ(page.CBReset->isVisible(), !current) << index;
    EXPECT_FALSE(page.CoBFunc->isVisible());
    EXPECT_FALSE(page.EDName->isVisible());
    // Both groups sit in the rows of the hidden name.
    EXPECT_EQ(page.LBIDir->y(), page.LBName->y());
    EXPECT_EQ(page.LBOrigin->y(), page.LBName->y());
  }
}

TEST_F(InputFrame, EditsAreClampedOnlyWhenTheUserChangedThem) {
  TFrmInput& page = Make(3);
  struct TCase {
    QLineEdit* Edit;
    const char* Typed;
    const char* Shown;
  };
  // Each case types, leaves, and checks the text the page writes back. Impulses below 10 or
  // unparsable become 10, and with no unit "12" shows as "12 " with its trailing space. The origin
  // clamps to 0..1000000 and shows two decimals with kWh.
  for (const TCase& c : std::vector<TCase>{{page.EDImpulses, "12", "12 "},
                                           {page.EDImpulses, "5", "10 "},
                                           {page.EDImpulses, "abc", "10 "},
                                           {page.EDOrigin, "2000000", "1000000.00 kWh"},
                                           {page.EDOrigin, "-5", "0.00 kWh"},
                                           {page.EDOrigin, "x", "0.00 kWh"}}) {
    Type(c.Edit, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Edit->text().toStdString(), c.Shown) << c.Typed;
  }
  // A device value outside the range stays as shown while focus passes by.
  Host.Update("I3Impulses", 5);
  // Emitting without typing leaves the edit unmodified, so the device's 5 stays as shown instead
  // of becoming 10.
  emit page.EDImpulses->editingFinished();
  EXPECT_EQ(page.EDImpulses->text().toStdString(), "5");
}

TEST_F(InputFrame, StoresControlsWithFallbacks) {
  TFrmInput& page = Make(1);
  page.CoBIDir->setCurrentIndex(1);
  page.CoBPhase->setCurrentIndex(2);
  page.EDImpulses->setText("abc");
  page.EDOrigin->setText("12.345 kWh");
  page.EDIMul->setText("");
  page.EDIDiv->setText("5");
  // The fallbacks: unparsable impulses store 1000 and an empty multiplier stores 1. The origin's
  // 12.345 kWh stores 1234, in units of the item's 0.01 multiplier.
  page.StoreToItems();
  EXPECT_EQ(Item("I1IDir").GetValueAsInt(), 1);
  EXPECT_EQ(Item("I1Phase").GetValueAsInt(), 2);
  EXPECT_EQ(Item("I1Impulses").GetValueAsInt(), 1000);
  EXPECT_EQ(Item("I1Offset").GetValueAsInt(), 1234);
  EXPECT_EQ(Item("I1Mul").GetValueAsInt(), 1);
  EXPECT_EQ(Item("I1Div").GetValueAsInt(), 5);
}

TEST_F(InputFrame, ResetEnergyWaitsForAWriteAndItsEnd) {
  TFrmInput& page = Make(3);
  TFakePageItem& pulses = Item("I3Pulses");
  // Put sets the counter without a record, so every entry in Calls afterwards comes from the page.
  pulses.Put(777);
  page.CBReset->setChecked(true);

  // A file save keeps the request pending.
  page.StoreToItems();
  EXPECT_TRUE(page.CBReset->isChecked());
  EXPECT_TRUE(pulses.Calls.empty());

  // The write applies it.
  Host.ForWrite = true;
  page.StoreToItems();
  Host.ForWrite = false;
  EXPECT_FALSE(page.CBReset->isChecked());
  // The item gets usage 1 before its value is set to 0.
  EXPECT_EQ(pulses.Calls, (std::vector<std::string>{"SetUsage 1", "SetValueAsInt 0"}));

  // An update while the write runs leaves the counter a parameter.
  Host.WriteRunning = true;
  // Update(item) shows the counter's current value again, this time while Writing reports true.
  Host.Update(pulses);
  EXPECT_EQ(pulses.Usage, 1);
  Host.WriteRunning = false;
  Host.Update("I3Pulses", 0);
  // Once the write has ended, a plain update returns the counter to usage 0.
  EXPECT_EQ(pulses.Usage, 0);
}

TEST_F(InputFrame, DefaultsByIndexAndFunctionComboWritesOnlyForTheUser) {
  // Index 1's defaults are function 0, phase 1 and 1000 impulses; index 3 below gets function 1
  // and phase 0.
  Make(1);
  EXPECT_EQ(Item("I1Func").GetValueAsInt(), 0);
  EXPECT_EQ(Item("I1Phase").GetValueAsInt(), 1);
  EXPECT_EQ(Item("I1Impulses").GetValueAsInt(), 1000);
  TFrmInput& page = Make(3);
  EXPECT_EQ(Item("I3Func").GetValueAsInt(), 1);
  EXPECT_EQ(Item("I3Phase").GetValueAsInt(), 0);
  page.CoBFunc->setCurrentIndex(4);
  // setCurrentIndex alone writes nothing. Calling the change handler directly stands for the
  // user's choice and stores the combo index in I3Func.
  page.CoBFuncChange();
  EXPECT_EQ(Item("I3Func").GetValueAsInt(), 4);
}

}  // namespace
}  // namespace surpio::desk::test
