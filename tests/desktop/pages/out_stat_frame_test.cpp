// The output status page over in-memory items.

#include <gtest/gtest.h>

#include <QPalette>
#include <memory>
#include <string>

#include "desktop/pages/out_stat_frame.h"
#include "tests/desktop/pages/fake_page_items.h"

namespace surpio::desk::test {
namespace {

// Every test gets a status page for slot 1, so each item title ends in 1.
class OutStatFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    Page = std::make_unique<TFrmOutStat>(Host, nullptr);
    Page->Init(1);
    Page->UpdateCaptions();
  }
  // Names the active text colour red or blue, the two the tests expect. Any other colour comes
  // back as its #rrggbb name, so a failing check shows it.
  static std::string Color(const QWidget* control) {
    const QColor color = control->palette().color(QPalette::Active, QPalette::Text);
    if (color == QColor(Qt::red)) return "red";
    if (color == QColor(Qt::blue)) return "blue";
    return color.name().toStdString();
  }

  TFakePageHost Host;
  std::unique_ptr<TFrmOutStat> Page;
};

TEST_F(OutStatFrame, IdlePowerBlinksOnlyWhileTheOutputIsSwitchedOn) {
  struct TCase {
    const char* Indicator;  // set to 1 ("" none)
    std::int64_t Power;
    const char* Even;  // colour with the blink phase set
    const char* Odd;
  };
  // With no indicator set, power stays blue. Enforced or active at zero power blink red in the
  // unset phase, restricted stays blue, and a nonzero power is red in both phases.
  for (const TCase& c : {TCase{"", 0, "blue", "blue"}, TCase{"Enforced1", 0, "blue", "red"},
                         TCase{"Active1", 0, "blue", "red"}, TCase{"Restricted1", 0, "blue", "blue"},
                         TCase{"Active1", 250, "red", "red"}}) {
    // All five indicators are set in every case, with only the named one at 1, so no state carries
    // over from the case before.
    for (const char* title : {"Active1", "DX1", "Enforced1", "Restricted1", "External1"})
      Host.Update(title, std::string(title) == c.Indicator ? 1 : 0);
    Host.Update("ActPower1", c.Power);
    // Refresh reads BlinkPhase from the host, so each phase needs its own Refresh before its
    // colour is checked.
    Host.Blink = true;
    Page->Refresh();
    EXPECT_EQ(Color(Page->EDActPower), c.Even) << c.Indicator << " " << c.Power;
    Host.Blink = false;
    Page->Refresh();
    EXPECT_EQ(Color(Page->EDActPower), c.Odd) << c.Indicator << " " << c.Power;
  }
  // The last case left 250, which shows as 2.50 kW, in hundredths of a kW.
  EXPECT_EQ(Page->EDActPower->text().toStdString(), "2.50 kW");
}

TEST_F(OutStatFrame, EnergyIsShownInWholeHundredthsOfKWh) {
  // 7200 gives two whole hundredths and shows as 0.02. 3599 gives none and shows as 0.00, so one
  // hundredth is exactly 3600 here. A nonzero energy is red and zero is blue.
  EXPECT_TRUE(Host.Update("ActEnergy1", 7200));
  EXPECT_EQ(Page->EDActEnergy->text().toStdString(), "0.02 kWh");
  EXPECT_EQ(Color(Page->EDActEnergy), "red");
  Host.Update("ActEnergy1", 3599);
  EXPECT_EQ(Page->EDActEnergy->text().toStdString(), "0.00 kWh");
  EXPECT_EQ(Color(Page->EDActEnergy), "blue");
}

TEST_F(OutStatFrame, IndicatorChangesOnlyWithItsState) {
  EXPECT_EQ(Page->IMNormal->toolTip().toStdString(), "output is not activated by surplus regulation");
  Host.Update("Active1", 1);
  EXPECT_EQ(Page->IMNormal->toolTip().toStdString(), "output is activated by surplus regulation");
  // A second update with the same state leaves the picture as it is.
  Page->IMNormal->setToolTip("untouched");
  // Setting the tooltip by hand marks the picture. The value 3 counts as on just as 1 does, so the
  // page leaves the picture alone.
  Host.Update("Active1", 3);
  EXPECT_EQ(Page->IMNormal->toolTip().toStdString(), "untouched");
  // Enforced and restricted are on only above 0.
  Host.Update("Enforced1", -1);
  EXPECT_EQ(Page->IMEnforced->toolTip().toStdString(), "output is not enforced by time schedule");
  // Unlike enforced, DX counts -1 as on.
  Host.Update("DX1", -1);
  EXPECT_EQ(Page->IMDX->toolTip().toStdString(), "output is activated by Duomix");
}

TEST_F(OutStatFrame, CaptionsNameTheMeasuringInputAndTheOutput) {
  Host.Update("MeasuredBy1", 0);
  EXPECT_EQ(Page->LBActPower->text().toStdString(), "Load power (assumed):");
  // MeasuredBy 0 reads "assumed", and 2 names input IL2.
  Host.Update("MeasuredBy1", 2);
  EXPECT_EQ(Page->LBActPower->text().toStdString(), "Load power (IL2):");
  // Slot 1 is labelled "SSR 2". A name is added in parentheses, and an empty name leaves the plain
  // label.
  Page->OutputNameChanged("Boiler");
  EXPECT_EQ(Page->LBOutputName->text().toStdString(), "SSR 2 (Boiler)");
  Page->OutputNameChanged("");
  EXPECT_EQ(Page->LBOutputName->text().toStdString(), "SSR 2");
  // A null handle belongs to none of the page's items, so the page answers false.
  EXPECT_FALSE(Page->ItemUpdated(nullptr));
}

TEST_F(OutStatFrame, ClearForceAndReadReachAllEightItems) {
  Page->ClearValues();
  Page->ForceUpdate();
  Page->TriggerRead();
  // Clear, force and read reach every one of the eight items, in that order.
  for (const char* title : {"ActPower1", "ActEnergy1", "MeasuredBy1", "Active1", "DX1",
                            "Enforced1", "Restricted1", "External1"}) {
    EXPECT_EQ(Host.Item(title)->Calls,
              (std::vector<std::string>{"SetValueAsInt 0", "ForceUpdate", "TriggerRead"}))
        << title;
  }
  EXPECT_EQ(Host.Item("MeasuredBy1")->Symbol, "../src/outputs.c@asOutputState[1].yMeasured");
}

}  // namespace
}  // namespace surpio::desk::test
