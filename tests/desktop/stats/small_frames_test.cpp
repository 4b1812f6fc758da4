// The statistics page's small frames and the FB input's status frame.

#include "desktop/stats/small_frames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <memory>
#include <string>
#include <vector>

#include "desktop/stats/day_chart_frame.h"
#include "desktop/stats/in_stat_frame.h"
#include "desktop/widgets/chart_styles.h"
#include "tests/desktop/pages/fake_page_items.h"

namespace surpio::desk::test {
namespace {

// Maps an edit's active text colour to a short name for the three colours the cases expect ("red",
// "blue", "navy"), else to Qt's "#rrggbb" name, so a failed comparison prints something readable.
std::string Color(const QWidget* control) {
  const QColor color = control->palette().color(QPalette::Active, QPalette::Text);
  if (color == QColor(Qt::red)) return "red";
  if (color == QColor(Qt::blue)) return "blue";
  if (color == QColor(0, 0, 128)) return "navy";
  return color.name().toStdString();
}

// These overloads turn widget text into std::string so that EXPECT_EQ compares directly against
// string literals.
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
std::string Text(const QLabel* label) { return label->text().toStdString(); }

// Fixture: a status frame built on a fake host, initialised for input 3, with its captions set
// before each test.
class InStatFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    Page = std::make_unique<TFrmInStat>(Host, nullptr);
    // Init(3) is what gives the item titles ending in 3 and the sPhase[3] symbols that the first
    // test checks.
    Page->Init(3);
    Page->UpdateCaptions();
  }

  TFakePageHost Host;
  std::unique_ptr<TFrmInStat> Page;
};

// Both items must exist with multiplier 0.01 and two digits, so a raw 5 reads as 0.05 and a raw
// 1234 reads as 12.34.
TEST_F(InStatFrame, RegistersThePowerAndEnergyOfItsInput) {
  for (const char* title : {"ANDI1Power3", "ANDI1Energy3"}) {
    const TFakePageItem* item = Host.Item(title);
    ASSERT_NE(item, nullptr) << title;
    EXPECT_EQ(item->Multiplier, 0.01);
    EXPECT_EQ(item->Digits, 2);
  }
  EXPECT_EQ(Host.Item("ANDI1Power3")->Symbol, "../src/meas.c@sPhase[3].lPower");
  EXPECT_EQ(Host.Item("ANDI1Energy3")->Symbol, "../src/meas.c@sPhase[3].lEnergy");

  // Only its own items are its.
  TFrmInStat other(Host, nullptr);
  // A second frame for input 2 registers its items on the same host. After the input-3 power
  // becomes 5, Page must not claim the input-2 item, and it shows 5 × 0.01 = "0.05 kW".
  other.Init(2);
  EXPECT_TRUE(Host.Update("ANDI1Power3", 5));
  EXPECT_FALSE(Page->ItemUpdated(Host.Item("ANDI1Power2")));
  EXPECT_EQ(Text(Page->EDPower), "0.05 kW");
}

// The function picks the unit and the caption. Functions 0, 1, 5 and -1 all show power in
// hundredths (123 → "1.23 kW"). Function 2 and 3 show tenths of a degree (215 → "21.5 °C").
// Function 4 shows the raw number. Only the power functions keep the energy row visible.
TEST_F(InStatFrame, ShowsTheValueByTheInputsFunction) {
  struct TCase {
    std::int32_t Function;
    std::int64_t Value;
    const char* Power;
    const char* Color;
    const char* Caption;
    bool Energy;
  };
  for (const TCase& c : {
           TCase{0, 123, "1.23 kW", "red", "FB Power:", true},
           TCase{1, 0, "0.00 kW", "blue", "FB Power:", true},
           TCase{5, 123, "1.23 kW", "red", "FB Power:", true},
           TCase{-1, 123, "1.23 kW", "red", "FB Power:", true},
           TCase{2, 215, "21.5 \u00B0C", "red", "FB Temp.:", false},
           TCase{3, -40, "-4.0 \u00B0C", "navy", "FB Temp.:", false},
           TCase{4, 1, "1", "", "FB State:", false},
       }) {
    // Each case starts a new read first, because the frame takes only one function change per read
    // (see the next test).
    Page->PrepareRead();
    Page->InputFunctionChanged(c.Function);
    Host.Update("ANDI1Power3", c.Value);
    Page->Refresh();
    EXPECT_EQ(Text(Page->EDPower), c.Power) << c.Function;
    // The state case gives an empty colour, which means its colour is not checked.
    if (*c.Color != '\0') {
      EXPECT_EQ(Color(Page->EDPower), c.Color) << c.Function;
    }
    EXPECT_EQ(Text(Page->LBPower), c.Caption) << c.Function;
    // isVisibleTo asks about visibility relative to the frame, so the check works without showing
    // any window.
    EXPECT_EQ(Page->EDEnergy->isVisibleTo(Page.get()), c.Energy) << c.Function;
    EXPECT_EQ(Page->LBEnergy->isVisibleTo(Page.get()), c.Energy) << c.Function;
  }
}

TEST_F(InStatFrame, TakesTheFunctionOncePerRead) {
  // Both changes come within one read: the first (2) is taken and the 0 is held back, so 250 shows
  // as "25.0 °C".
  Page->InputFunctionChanged(2);
  Page->InputFunctionChanged(0);  // a change on the input page: not yet
  Host.Update("ANDI1Power3", 250);
  Page->Refresh();
  EXPECT_EQ(Page->Function(), 2);
  EXPECT_EQ(Text(Page->EDPower), "25.0 \u00B0C");
  // The next read takes the next notification, and the shown value follows
  // at the refresh without a new update.
  Page->PrepareRead();
  Page->InputFunctionChanged(0);
  Page->Refresh();
  EXPECT_EQ(Text(Page->EDPower), "2.50 kW");
}

TEST_F(InStatFrame, NameEnergyAndClearing) {
  // An empty name leaves just "FB"; a non-empty name goes on a second line, and its "%s" stays
  // literal rather than being used as a format.
  Page->InputNameChanged("");
  EXPECT_EQ(Text(Page->LBInputName), "FB");
  Page->InputNameChanged("Heat %s pump");
  EXPECT_EQ(Text(Page->LBInputName), "FB\nHeat %s pump");
  EXPECT_EQ(Text(Page->LBEnergy), "FB Energy:");

  // The update reaches the energy edit at once: 1234 shows as "12.34 kWh" in red, and 0 turns the
  // text blue.
  EXPECT_TRUE(Host.Update("ANDI1Energy3", 1234));
  EXPECT_EQ(Text(Page->EDEnergy), "12.34 kWh");
  EXPECT_EQ(Color(Page->EDEnergy), "red");
  EXPECT_TRUE(Host.Update("ANDI1Energy3", 0));
  EXPECT_EQ(Color(Page->EDEnergy), "blue");

  // Put sets the values without a notification; ClearValues must bring both host items back to 0.
  Host.Item("ANDI1Power3")->Put(77);
  Host.Item("ANDI1Energy3")->Put(88);
  Page->ClearValues();
  EXPECT_EQ(Host.Item("ANDI1Power3")->GetValueAsInt(), 0);
  EXPECT_EQ(Host.Item("ANDI1Energy3")->GetValueAsInt(), 0);
}

// Index 0 gives "SSR 1". A non-empty output name is added in parentheses, and its % signs pass
// through unformatted.
TEST(OutDayStatFrame, LabelIsTheShortNameWithTheOutputsName) {
  TFrmOutDayStat frame(nullptr);
  struct TCase {
    std::int32_t Index;
    const char* Name;
    const char* Label;
  };
  for (const TCase& c : {TCase{0, "", "SSR 1:"}, TCase{0, "Boiler", "SSR 1 (Boiler):"},
                         TCase{0, "50%s %d", "SSR 1 (50%s %d):"}}) {
    frame.SetIndex(c.Index);
    frame.OutputNameChanged(c.Name);
    EXPECT_EQ(Text(frame.LBOutputName), c.Label);
  }
}

TEST(PhaseStatFrame, EditColourWidthAndCaptions) {
  TFrmPhaseStat frame(nullptr);
  // The captions come from the kind name table: surplus from entry 1 and produced from entry 0.
  EXPECT_EQ(Text(frame.LBSurplus), Helpers::StatKindNames()[1] + ":");
  EXPECT_EQ(Text(frame.LBProd), Helpers::StatKindNames()[0] + ":");
  // The base colour before any change, kept so the test can check that white restores it.
  const QColor plain = frame.EDProd->palette().color(QPalette::Base);
  // The expected QColor(255, 255, 156) shows the value's lowest byte taken as red and its highest
  // byte (0x9C = 156) as blue.
  frame.SetEditColour(0x9CFFFF);  // the sum group's light yellow
  for (const QLineEdit* edit : {frame.EDSurplus, frame.EDConsHT, frame.EDConsLT, frame.EDProd})
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 156));
  frame.SetEditColour(0xFFFFFF);
  EXPECT_EQ(frame.EDConsLT->palette().color(QPalette::Base), plain);

  // At width 200 the edits end at x = 189, which leaves 10 pixels before the frame's right edge.
  frame.SetFrameWidth(200);
  EXPECT_EQ(frame.width(), 200);
  EXPECT_EQ(frame.EDSurplus->geometry().right() + 1, 190);
}

// A shown day chart: the pie laid out so that the mouse can be put on it.
class DayChartFrame : public ::testing::Test {
 protected:
  // The frame is shown and events are processed so the chart has a laid-out plot area before any
  // mouse points are computed.
  void SetUp() override {
    Frame.SetGroupName("L1");
    Frame.LoadLanguage();
    Frame.show();
    QApplication::processEvents();
  }
  void Slices(std::vector<double> values) {
    // values.at throws if fewer than kSlices values are given; the pie is redrawn only after every
    // slot is set.
    for (int i = 0; i < TFrmDayChart::kSlices; ++i) Frame.SetSlice(i, values.at(i));
    Frame.RedrawPie();
  }
  // A point inside the pie, a quarter turn from its top.
  QPointF InPie() const {
    // The radius is half the plot area's shorter side, scaled by the pie size. Half of that radius
    // to the right of the centre lies inside the pie.
    const QRectF area = Frame.CHCons->Chart()->plotArea();
    const double radius = std::min(area.width(), area.height()) / 2 * Frame.ConsPie->pieSize();
    return area.center() + QPointF(radius / 2, 0);
  }
  std::vector<std::pair<double, QColor>> Pie() const {
    std::vector<std::pair<double, QColor>> shown;
    // Slices are listed in series order, as (value, colour) pairs.
    for (QPieSlice* slice : Frame.ConsPie->slices())
      shown.emplace_back(slice->value(), slice->color());
    return shown;
  }

  TFrmDayChart Frame{nullptr};
};

TEST_F(DayChartFrame, PieShowsOneSlicePerPositiveValue) {
  // Slots 0 to 2 take kind colours 2 to 4, and slot 3 is the grey rest. A zero slot gets no slice.
  // An all-zero day still shows a grey slice of 0.00001, so a circle is drawn.
  const auto& kinds = Helpers::StatKindColors();
  const QColor grey(128, 128, 128);
  struct TCase {
    std::vector<double> Values;
    std::vector<std::pair<double, QColor>> Pie;
  };
  for (const TCase& c : {
           TCase{{1, 2, 0, 3}, {{1, kinds[2]}, {2, kinds[3]}, {3, grey}}},
           TCase{{0.5, 0, 0, 0}, {{0.5, kinds[2]}}},
           TCase{{0, 0, 4, 0.00001}, {{4, kinds[4]}, {0.00001, grey}}},
           TCase{{0, 0, 0, 0}, {{0.00001, grey}}},
           TCase{{1, 1, 1, 1}, {{1, kinds[2]}, {1, kinds[3]}, {1, kinds[4]}, {1, grey}}},
       }) {
    Slices(c.Values);
    EXPECT_EQ(Pie(), c.Pie) << c.Values[0] << " " << c.Values[1] << " " << c.Values[2] << " "
                            << c.Values[3];
  }
  // An empty day keeps its grey circle's value.
  Slices({0, 0, 0, 0});
  // The frame itself has stored 0.00001 in the grey slot, not the 0 that was set.
  EXPECT_EQ(Frame.GetSlice(3), 0.00001);
}

TEST_F(DayChartFrame, HintsNameTheSliceOrBarUnderTheMouse) {
  // A single 0.5 slice fills the whole pie, so the point is on it. The hint joins the kind name,
  // the group "L1" and the value with two digits and "kWh".
  Slices({0.5, 0, 0, 0});
  Frame.CHConsMouseMove(InPie());
  ASSERT_TRUE(Frame.HintShown());
  EXPECT_EQ(Frame.HintWindow()->text().toStdString(), "Self cons. L1 0.50 kWh");

  // The grey rest of the other phases has no hint.
  Slices({0, 0, 0, 7});
  // The pie now holds only the grey slice of 7, which gives no hint.
  Frame.CHConsMouseMove(InPie());
  EXPECT_FALSE(Frame.HintShown());

  // Bar 0 is 2 and bar 1 is 1.25, with the axis at 2 so both fit. Events are processed so that
  // BarRect reads laid-out bars.
  Frame.SetBar(0, 2);
  Frame.SetBar(1, 1.25);
  Frame.SetProdAxisMax(2);
  QApplication::processEvents();
  Frame.CHProdMouseMove(kchart::BarRect(*Frame.ProdBars, 1, 1).center());
  ASSERT_TRUE(Frame.HintShown());
  EXPECT_EQ(Frame.HintWindow()->text().toStdString(), "Surplus L1 1.25 kWh");
  Frame.CHProdMouseMove(kchart::BarRect(*Frame.ProdBars, 0, 0).center());
  EXPECT_EQ(Frame.HintWindow()->text().toStdString(), "Produced L1 2.00 kWh");
  // Leaving the consumption chart also hides a hint that was opened from the production chart.
  Frame.CHConsMouseLeave();
  EXPECT_FALSE(Frame.HintShown());
}

}  // namespace
}  // namespace surpio::desk::test
