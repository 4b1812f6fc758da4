/*
 * Builds the form controls: each New function makes a widget on its parent, names it through Named
 * so that Control can find it later, and returns it. Scaled turns 96-dpi design pixels into the
 * screen's. BindButton ties a button to an action, and FramedGrid with AddRow gives a panel its
 * two-column rows of caption and field.
 */
#include "desktop/shell/controls/form_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/images/data_module_images.h"

namespace surpio::desk {

int Scaled(const QWidget* widget, int value) {
  const int dpi = widget != nullptr ? widget->logicalDpiY() : 96;
  // Without a widget, or with a dpi of zero or less, 96 is used and the value stays as given; 18
  // at 144 dpi gives 27.
  return static_cast<int>(std::lround(value * static_cast<double>(dpi > 0 ? dpi : 96) / 96.0));
}

namespace {

template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

TsPanel* NewPanel(QWidget* parent, const char* name) { return Named(new TsPanel(parent), name); }

TsLabel* NewLabel(QWidget* parent, const char* name, const QString& caption) {
  return Named(new TsLabel(caption, parent), name);
}

TsLabel* NewTitle(QWidget* parent, const char* name, const QString& caption) {
  auto* title = new TsLabel(caption, parent);
  // Unlike Named, a null name is allowed here and leaves the title unnamed.
  if (name != nullptr) title->setObjectName(QString::fromLatin1(name));
  SetBold(title);
  return title;
}

void SetBold(QWidget* control) {
  QFont bold = control->font();
  bold.setBold(true);
  control->setFont(bold);
}

QLineEdit* NewEdit(QWidget* parent, const char* name, bool readOnly) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setReadOnly(readOnly);
  return edit;
}

QComboBox* NewCombo(QWidget* parent, const char* name) { return Named(new QComboBox(parent), name); }

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QCheckBox(caption, parent), name);
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QPushButton(caption, parent), name);
}

QLabel* NewIndicator(QWidget* parent, const char* name) {
  auto* light = Named(new QLabel(parent), name);
  light->setPixmap(TDataModuleImages::Instance().Picture("LED_OFF"));
  // A fixed square of 18 design pixels, scaled with the parent's dpi.
  light->setFixedSize(Scaled(parent, 18), Scaled(parent, 18));
  light->setAlignment(Qt::AlignCenter);
  return light;
}

void BindButton(QAbstractButton* button, QAction* action) {
  // follow runs once now and again on each changed signal, so the button matches the action from
  // the start.
  const auto follow = [button, action] {
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
  };
  follow();
  QObject::connect(action, &QAction::changed, button, follow);
  QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

QGridLayout* FramedGrid(TsPanel* panel) {
  panel->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(Scaled(panel, 8), Scaled(panel, 6), Scaled(panel, 8), Scaled(panel, 6));
  grid->setVerticalSpacing(Scaled(panel, 4));
  return grid;
}

void AddRow(QGridLayout* grid, QWidget* label, QWidget* field) {
  // An empty grid still reports one row, so the first row is put at 0 explicitly; afterwards
  // rowCount is the next free row.
  const int row = grid->count() == 0 ? 0 : grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1);
}

}  // namespace surpio::desk
