/*
 * Builds the widget helpers on Qt's object tree. Name lookups search direct children and recurse
 * only on request, and each by-name getter and setter searches only the first level. The combo
 * refills share FillCombo, which rebuilds the items after a leading "not used" entry. Highlighting
 * and height pinning recurse but do not descend into a widget they change.
 */
#include "desktop/widgets/control_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <cmath>

#include "desktop/binding/message_lookup.h"

namespace surpio::desk::Helpers {

namespace {

// The child widgets of parent in their order.
QList<QWidget*> ChildWidgets(QWidget* parent) {
  return parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

QString Message(std::string_view key, std::string_view builtIn) {
  return QString::fromStdString(MessageText(key, builtIn));
}

// The selection is read before clear(), which resets it. Example: FillOutputCombo with six outputs
// gives 7 items, so a previous index 9 (not below 7) falls back to item 0, while 3 or -1 is kept.
void FillCombo(QComboBox* combo, std::int32_t first, std::int32_t last, const TNameOf& nameOf) {
  if (combo == nullptr) return;
  const int selected = combo->currentIndex();
  combo->clear();
  combo->clearEditText();
  combo->addItem(Message("o_prio_unused", "not used"));
  // A null nameOf still adds one empty item per number, so item i stays number first + i - 1.
  for (std::int32_t n = first; n <= last; ++n) combo->addItem(nameOf ? nameOf(n) : QString());
  combo->setCurrentIndex(selected < combo->count() ? selected : 0);
}

void SetControlColor(QWidget* control, const QColor& color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Button, color);
  palette.setColor(QPalette::Window, color);
  control->setPalette(palette);
  // Without autoFillBackground a check box does not paint its Window colour behind itself.
  if (qobject_cast<QCheckBox*>(control) != nullptr) control->setAutoFillBackground(true);
}

bool IsInputShell(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QCheckBox*>(widget) != nullptr;
}

std::int32_t ExtentOrDefault() {
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return extent > 0 ? extent : 20;
}

}  // namespace

QWidget* FindControlByName(QWidget* parent, const QString& name, bool recursive) {
  if (parent == nullptr) return nullptr;
  for (QWidget* child : ChildWidgets(parent)) {
    if (child->objectName() == name) return child;
    if (recursive) {
      if (QWidget* found = FindControlByName(child, name, true)) return found;
    }
  }
  return nullptr;
}

std::int32_t GetComboIndexByName(QWidget* parent, const QString& name) {
  const auto* combo = qobject_cast<QComboBox*>(FindControlByName(parent, name, false));
  // A missing combo box and one at index 0 give the same result, and a combo box with no selection
  // gives -1.
  return combo != nullptr ? combo->currentIndex() : 0;
}

void SetComboIndexByName(QWidget* parent, const QString& name, std::int32_t index) {
  if (auto* combo = qobject_cast<QComboBox*>(FindControlByName(parent, name, false))) {
    combo->setCurrentIndex(index);
  }
}

void SetLabelCaptionByName(QWidget* parent, const QString& name, const QString& caption) {
  if (auto* label = qobject_cast<QLabel*>(FindControlByName(parent, name, false))) {
    label->setText(caption);
  }
}

void ShowNumberedEdits(QWidget* parent, const QString& prefix, std::int32_t count, bool visible) {
  for (std::int32_t n = 1; n <= count; ++n) {
    // Numbers start at 1, so a count of 0 or less touches nothing, and a missing number or a
    // widget that is no edit is skipped.
    if (auto* edit = qobject_cast<QLineEdit*>(
            FindControlByName(parent, prefix + QString::number(n), false))) {
      edit->setVisible(visible);
    }
  }
}

bool HandleAllocated(const QWidget* widget) {
  return widget != nullptr && widget->testAttribute(Qt::WA_WState_Created);
}

void FillMeasInputCombo(QComboBox* combo, bool allInputs, const TNameOf& inputName) {
  // With allInputs the numbers run 1 to 4 (5 items). Otherwise they run 4 to 4, so item 1 is input
  // 4 (2 items).
  FillCombo(combo, allInputs ? 1 : 4, 4, inputName);
}

void FillOutputCombo(QComboBox* combo, bool remoteOutputs, const TNameOf& outputName) {
  FillCombo(combo, 1, remoteOutputs ? 12 : 6, outputName);
}

void HighlightInputs(QWidget* parent, bool marked) {
  if (parent == nullptr) return;
  static const QColor kMarked(255, 255, 156);
  for (QWidget* child : ChildWidgets(parent)) {
    // An input shell gets its flag and colour but is not searched further. Any other widget is
    // searched for inputs below it.
    if (IsInputShell(child)) {
      child->setProperty(kCustomColorProperty, marked);
      SetControlColor(child, marked ? kMarked : QColor(Qt::white));
    } else {
      HighlightInputs(child, marked);
    }
  }
}

void ShowTestState(QAbstractButton* button, bool on, std::int32_t countDown) {
  if (button == nullptr) return;
  if (on) {
    QString caption = Message("o_test_on", "TEST ON");
    // Example: countDown -150 gives -150 / 60 = -2 with truncating division, so the caption shows
    // 2 minutes as "(2m)". A countDown of -1 or above adds no time.
    if (countDown < -1) {
      const std::int64_t minutes = -(static_cast<std::int64_t>(countDown) / 60);
      caption += QString(" (%1%2)").arg(minutes).arg(Message("minute_short", "m"));
    }
    button->setText(caption);
    button->setProperty(kCustomFontProperty, true);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    button->setPalette(palette);
  } else {
    button->setText(Message("o_test_off", "TEST OFF"));
    button->setProperty(kCustomFontProperty, false);
    button->setPalette(QPalette());  // back to the inherited colours
  }
  button->update();
}

void FixControlHeights(QWidget* form) {
  if (form == nullptr) return;
  // Design pixels at 96 dpi; Qt's logical pixels already carry any device
  // pixel ratio, so this is the only scaling.
  const double scale = form->logicalDpiY() / 96.0;
  // At 120 dpi the scale is 1.25, so edits get lround(27.5) = 28 pixels and combo boxes 30.
  FixHeightsOfClass(form, QLineEdit::staticMetaObject, static_cast<int>(std::lround(22 * scale)),
                    0);
  FixHeightsOfClass(form, QComboBox::staticMetaObject, static_cast<int>(std::lround(24 * scale)),
                    0);
}

void FixHeightsOfClass(QWidget* parent, const QMetaObject& cls, std::int32_t height,
                       std::int32_t bottomSpacing) {
  if (parent == nullptr) return;
  for (QWidget* child : ChildWidgets(parent)) {
    if (child->metaObject()->inherits(&cls)) {
      // A negative difference is pinned to 0, and a matching widget's own children are not
      // searched.
      child->setFixedHeight(std::max(0, height - bottomSpacing));
    } else {
      FixHeightsOfClass(child, cls, height, bottomSpacing);
    }
  }
}

std::int32_t ScrollBarWidth() { return ExtentOrDefault(); }

std::int32_t ScrollBarHeight() { return ExtentOrDefault(); }

}  // namespace surpio::desk::Helpers
