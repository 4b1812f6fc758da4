// The control shells: the few behaviours the program's code relies on.
#include <gtest/gtest.h>

#include "desktop/shell/s_gauge.h"
#include "desktop/shell/s_label.h"
#include "desktop/shell/s_panel.h"

namespace surpio::desk {
namespace {

// Setting the button-face colour makes the label transparent but keeps its last real colour, so
// Color() still reports yellow. clNone is a colour of its own and is not transparent.
TEST(ControlShells, LabelTakesButtonFaceAsTransparentAndKeepsItsColour) {
  TsLabel label(QStringLiteral("x"), nullptr);
  EXPECT_TRUE(label.Transparent());
  label.SetColor(clYellow);
  EXPECT_FALSE(label.Transparent());
  EXPECT_EQ(label.palette().color(QPalette::Window), QColor(255, 255, 0));
  label.SetColor(clBtnFace);
  EXPECT_TRUE(label.Transparent());
  EXPECT_EQ(label.Color(), clYellow);
  label.SetColor(clNone);
  EXPECT_FALSE(label.Transparent());
  EXPECT_EQ(label.Color(), clNone);
}

// Hiding the caption clears its text, and showing it again does not bring the old text back.
TEST(ControlShells, PanelCaptionGoesWithShowCaptionAndStaysGone) {
  TsPanel panel;
  panel.SetCaption(QStringLiteral("Connected"));
  panel.SetShowCaption(false);
  EXPECT_TRUE(panel.Caption().isEmpty());
  panel.SetShowCaption(true);
  EXPECT_TRUE(panel.ShowCaption());
  EXPECT_TRUE(panel.Caption().isEmpty());
}

// The text is the percentage of the range: progress 2 of 0 to 8 shows 25%.
TEST(ControlShells, GaugeIsTheProgressBarInPercent) {
  TsGauge gauge;
  gauge.SetMinValue(0);
  gauge.SetMaxValue(100);
  gauge.SetProgress(40);
  EXPECT_EQ(gauge.Progress(), 40);
  EXPECT_EQ(gauge.value(), 40);
  EXPECT_EQ(gauge.text(), QStringLiteral("40%"));
  gauge.SetMaxValue(8);
  gauge.SetProgress(2);
  EXPECT_EQ(gauge.text(), QStringLiteral("25%"));
}

}  // namespace
}  // namespace surpio::desk
