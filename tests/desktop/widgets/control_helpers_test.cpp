/*
 * Tests the widget helpers on small parent-owned widget trees: lookup by object name, by-name
 * operations that act only on the matching widget kind, refilling of output and input combos,
 * highlighting of inputs, the test-state button, height pinning at a given dpi, and scroll bar
 * metrics. Tests that swap the message lookup set it back empty at their end.
 */
#include "desktop/widgets/control_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "desktop/binding/message_lookup.h"

namespace surpio::desk::Helpers {
namespace {

// Gives each test widget a name and leaves deletion to the Qt parent, so the stack-allocated form
// frees the whole tree.
template <typename T>
T* Named(QWidget* parent, const char* name) {
  auto* widget = new T(parent);  // the parent owns it
  widget->setObjectName(name);
  return widget;
}

TEST(ControlHelpers, FindControlByNameSearchesDepthFirst) {
  QWidget form;
  QWidget* panel = Named<QWidget>(&form, "PNFirst");
  QWidget* inner = Named<QWidget>(panel, "PNInner");
  QLabel* deep = Named<QLabel>(inner, "LBTitle");
  // With recursion the deep LBTitle is found before this one, and without recursion only direct
  // children are seen.
  Named<QLabel>(&form, "LBTitle");  // a later, shallower sibling of the same name
  EXPECT_EQ(FindControlByName(&form, "LBTitle", true), deep);
  EXPECT_NE(FindControlByName(&form, "LBTitle", false), deep);
  EXPECT_EQ(FindControlByName(&form, "PNInner", false), nullptr);  // a grandchild
  EXPECT_EQ(FindControlByName(&form, "lbtitle", true), nullptr);   // case counts
  EXPECT_EQ(FindControlByName(nullptr, "LBTitle", true), nullptr);
}

TEST(ControlHelpers, ByNameOperationsActOnTheirKindOnly) {
  QWidget form;
  auto* combo = Named<QComboBox>(&form, "CoBMode");
  combo->addItems({"a", "b", "c"});
  Named<QLineEdit>(&form, "EDPower");
  auto* label = Named<QLabel>(&form, "LBPower");
  SetComboIndexByName(&form, "CoBMode", 2);
  EXPECT_EQ(GetComboIndexByName(&form, "CoBMode"), 2);
  // A kind mismatch is no error: reading gives 0, and setting an index or a caption does nothing.
  EXPECT_EQ(GetComboIndexByName(&form, "EDPower"), 0);  // an edit, not a combo box
  SetComboIndexByName(&form, "EDPower", 1);             // does nothing
  SetLabelCaptionByName(&form, "LBPower", "Power:");
  SetLabelCaptionByName(&form, "CoBMode", "ignored");
  EXPECT_EQ(label->text(), "Power:");
  EXPECT_EQ(combo->currentText(), "c");

  auto* ed1 = Named<QLineEdit>(&form, "EDName1");
  auto* ed2 = Named<QLineEdit>(&form, "EDName2");
  auto* ed3 = Named<QLineEdit>(&form, "EDName3");
  // A count of 2 hides EDName1 and EDName2 and leaves EDName3 alone.
  ShowNumberedEdits(&form, "EDName", 2, false);
  EXPECT_TRUE(ed1->isHidden());
  EXPECT_TRUE(ed2->isHidden());
  EXPECT_FALSE(ed3->isHidden());
  // False until the form is shown.
  EXPECT_FALSE(HandleAllocated(&form));
  form.show();
  EXPECT_TRUE(HandleAllocated(&form));
  EXPECT_FALSE(HandleAllocated(nullptr));
}

TEST(ControlHelpers, RefilledCombosKeepTheirSelectionWhileItExists) {
  QComboBox combo;
  const TNameOf name = [](std::int32_t n) { return QString("Out %1").arg(n); };
  FillOutputCombo(&combo, true, name);
  // With remote outputs on, a leading not-used item plus twelve named outputs.
  ASSERT_EQ(combo.count(), 13);
  EXPECT_EQ(combo.itemText(0), "not used");
  EXPECT_EQ(combo.itemText(12), "Out 12");
  combo.setCurrentIndex(9);
  FillOutputCombo(&combo, false, name);  // remote outputs off: 7 items
  EXPECT_EQ(combo.count(), 7);
  // Index 9 does not exist among 7 items, so the selection falls back to 0; index 3 and no
  // selection (-1) survive a refill.
  EXPECT_EQ(combo.currentIndex(), 0);
  combo.setCurrentIndex(3);
  FillOutputCombo(&combo, false, name);
  EXPECT_EQ(combo.currentIndex(), 3);
  combo.setCurrentIndex(-1);
  FillOutputCombo(&combo, true, name);
  EXPECT_EQ(combo.currentIndex(), -1);

  QComboBox inputs;
  FillMeasInputCombo(&inputs, false, [](std::int32_t n) { return QString("In %1").arg(n); });
  ASSERT_EQ(inputs.count(), 2);
  EXPECT_EQ(inputs.itemText(1), "In 4");
  FillMeasInputCombo(&inputs, true, [](std::int32_t n) { return QString("In %1").arg(n); });
  EXPECT_EQ(inputs.count(), 5);
}

TEST(ControlHelpers, HighlightInputsMarksEveryInputBelowTheParent) {
  QWidget form;
  QWidget* panel = Named<QWidget>(&form, "PNInputs");
  auto* edit = Named<QLineEdit>(panel, "EDPower");
  auto* combo = Named<QComboBox>(&form, "CoBMode");
  auto* check = Named<QCheckBox>(panel, "CBReset");
  auto* label = Named<QLabel>(panel, "LBPower");
  // Inputs are found both directly on the form and inside the panel; labels are skipped.
  HighlightInputs(&form, true);
  for (QWidget* input :
       {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo), static_cast<QWidget*>(check)}) {
    EXPECT_TRUE(input->property(kCustomColorProperty).toBool())
        << input->objectName().toStdString();
    EXPECT_EQ(input->palette().color(QPalette::Base), QColor(255, 255, 156));
  }
  EXPECT_FALSE(label->property(kCustomColorProperty).isValid());
  HighlightInputs(&form, false);
  EXPECT_FALSE(edit->property(kCustomColorProperty).toBool());
  // Turning highlighting off clears the marker property and gives back a white base.
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(ControlHelpers, TestStateCaptionAndColour) {
  struct Case {
    bool On;
    std::int32_t CountDown;
    const char* Caption;
  };
  QPushButton button;
  const QColor normal = button.palette().color(QPalette::ButtonText);
  // The expected captions show whole minutes, truncated, after the countdown has run past a
  // minute's seconds: -59 gives 0m, -61 gives 1m, -300 gives 5m, while -1 and 0 show none; when
  // off, the caption has no minutes and the normal text colour.
  for (const Case c : {Case{true, -1, "TEST ON"}, Case{true, 0, "TEST ON"},
                       Case{true, -59, "TEST ON (0m)"}, Case{true, -61, "TEST ON (1m)"},
                       Case{true, -300, "TEST ON (5m)"}, Case{false, -300, "TEST OFF"}}) {
    ShowTestState(&button, c.On, c.CountDown);
    EXPECT_EQ(button.text(), c.Caption) << c.CountDown;
    EXPECT_EQ(button.property(kCustomFontProperty).toBool(), c.On);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), c.On ? QColor(255, 0, 0) : normal);
  }
  ShowTestState(nullptr, true, 0);  // nothing to show it on
  // The caption's base text comes from the message key o_test_on, with the minutes appended after
  // it.
  SetMessageLookup([](std::string_view key) -> std::optional<std::string> {
    if (key == "o_test_on") return "TEST ZAP";
    return std::nullopt;
  });
  ShowTestState(&button, true, -120);
  EXPECT_EQ(button.text(), "TEST ZAP (2m)");
  SetMessageLookup({});
}

// A form whose screen has 144 logical dots per inch.
class HighDpiForm : public QWidget {
 protected:
  // Reports 144 for both dpi metrics, so the height helpers see a scaled screen without needing
  // one.
  int metric(PaintDeviceMetric m) const override {
    if (m == PdmDpiY || m == PdmDpiX) return 144;
    return QWidget::metric(m);
  }
};

TEST(ControlHelpers, PinnedHeightsScaleOnceWithTheFormsDpi) {
  HighDpiForm form;
  ASSERT_EQ(form.logicalDpiY(), 144);
  QWidget* panel = Named<QWidget>(&form, "PNPage");
  auto* edit = Named<QLineEdit>(panel, "EDPower");
  auto* combo = Named<QComboBox>(&form, "CoBMode");
  FixControlHeights(&form);
  EXPECT_EQ(edit->minimumHeight(), 33);
  EXPECT_EQ(edit->maximumHeight(), 33);
  EXPECT_EQ(combo->height(), 36);

  QWidget plain;
  auto* plainEdit = Named<QLineEdit>(&plain, "EDName");
  FixHeightsOfClass(&plain, QLineEdit::staticMetaObject, 22, 2);
  EXPECT_EQ(plainEdit->height(), 20);
}

TEST(ControlHelpers, ScrollBarMetricsComeFromTheStyle) {
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // A style that reports no positive extent falls back to 20.
  EXPECT_EQ(ScrollBarWidth(), extent > 0 ? extent : 20);
  EXPECT_EQ(ScrollBarHeight(), ScrollBarWidth());
}

}  // namespace
}  // namespace surpio::desk::Helpers
