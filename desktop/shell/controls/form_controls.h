#pragma once
// Small builders for the forms built in code: each makes a control on its
// parent, gives it its name as objectName (so code and tests find it by
// name) and its caption, and returns it. Sizes are design pixels at 96 dots
// per inch, scaled with Scaled().

#include <QString>
#include <QWidget>
#include <string>

#include "shared/base/error.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace surpio::desk {

class TsLabel;
class TsPanel;

// The control of that name and type on form; throws shared::Error when the
// form has none.
template <class W>
W* Control(QWidget* form, const char* name) {
  auto* control = form->findChild<W*>(QString::fromLatin1(name));
  if (control == nullptr) throw shared::Error(std::string("The control ") + name + " is missing");
  return control;
}

// value design pixels on widget's screen, rounded.
[[nodiscard]] int Scaled(const QWidget* widget, int value);

TsPanel* NewPanel(QWidget* parent, const char* name);
TsLabel* NewLabel(QWidget* parent, const char* name, const QString& caption);
// A section title: a label in bold. name may be null for a title no code names.
TsLabel* NewTitle(QWidget* parent, const char* name, const QString& caption);
// The control's font in bold.
void SetBold(QWidget* control);
QLineEdit* NewEdit(QWidget* parent, const char* name, bool readOnly = false);
QComboBox* NewCombo(QWidget* parent, const char* name);
QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption);
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
// An indicator light: a label showing the picture "LED_OFF".
QLabel* NewIndicator(QWidget* parent, const char* name);

// The button shows the action's text, hint and enabled state, and a click
// triggers the action.
void BindButton(QAbstractButton* button, QAction* action);

// Frames the panel and gives it the grid that its rows go into, with the
// forms' margins.
QGridLayout* FramedGrid(TsPanel* panel);
// Adds a caption label and a field as one row of a two-column grid.
void AddRow(QGridLayout* grid, QWidget* label, QWidget* field);

}  // namespace surpio::desk
