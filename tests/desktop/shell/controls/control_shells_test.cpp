// The control shells: the few behaviours the program's code relies on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "desktop/shell/controls/s_gauge.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/forms/message_box.h"

namespace surpio::desk {
namespace {

// A yellow label paints its window colour as 255, 255, 0. Switching to button face turns it
// transparent and still remembers yellow.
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

// SetShowCaption(true) brings back only the flag, and the caption that was cleared stays empty.
TEST(ControlShells, PanelCaptionGoesWithShowCaptionAndStaysGone) {
  TsPanel panel;
  panel.SetCaption(QStringLiteral("Connected"));
  panel.SetShowCaption(false);
  EXPECT_TRUE(panel.Caption().isEmpty());
  panel.SetShowCaption(true);
  EXPECT_TRUE(panel.ShowCaption());
  EXPECT_TRUE(panel.Caption().isEmpty());
}

// Changing the maximum rescales the shown percentage, so 2 of 8 shows 25%.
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

// Shows the real box and presses key in it as soon as it is up; returns the
// box's result.
int AnswerWithKey(const TMessageBoxCall& call, Qt::Key key) {
  // ShowMessageBox blocks in the box's modal loop, so a 10 ms timer polls for the active modal box
  // and sends the key from inside that loop. The timer stops as soon as the box is found, so the
  // key is sent only once.
  QTimer press;
  press.setInterval(10);
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      press.stop();
      QTest::keyClick(box, key);
    }
  });
  press.start();
  return ShowMessageBox(nullptr, call);
}

// Escape picks the last button: 2 for Yes/No and 1 for Ok. A default outside the buttons, 9 on
// Yes/No or 2 on Ok, makes Enter choose the last button.
TEST(ControlShells, MessageBoxEnterChoosesTheDefaultButtonAndEscapeTheLast) {
  struct TCase {
    TMsgButtons Buttons;
    int Default;
    int OnEnter;
  };
  for (const TCase& c : {TCase{TMsgButtons::YesNo, 1, 1}, TCase{TMsgButtons::YesNo, 2, 2},
                         TCase{TMsgButtons::YesNo, 9, 2}, TCase{TMsgButtons::Ok, 2, 1}}) {
    SCOPED_TRACE(c.Default);
    const TMessageBoxCall call{"Caption", "Text", c.Buttons, TMsgIcon::Question, c.Default};
    EXPECT_EQ(AnswerWithKey(call, Qt::Key_Return), c.OnEnter);
    EXPECT_EQ(AnswerWithKey(call, Qt::Key_Escape), c.Buttons == TMsgButtons::YesNo ? 2 : 1);
  }
}

}  // namespace
}  // namespace surpio::desk
