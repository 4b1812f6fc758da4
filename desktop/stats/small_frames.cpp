/*
 * Builds the statistics page's small fixed-size frames: a phase panel of four labelled value
 * edits, one row for an output's daily value, one row for an input's, and the legend of the
 * statistic kinds. Each constructor creates its children, places them in design pixels through
 * Scaled and fixes the frame's size. LoadLanguage refreshes the captions from
 * Helpers::StatKindNames. Every value edit is read-only, right-aligned and takes no focus.
 */
#include "desktop/stats/small_frames.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <utility>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/value_display.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {
namespace {

// The phase caption's dark grey.
constexpr TColor kPhaseCaption = 4013373;

// Each coordinate is scaled against the control itself, so every layout below is written in design
// pixels.
void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(Scaled(control, left), Scaled(control, top), Scaled(control, width),
                       Scaled(control, height));
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A read-only, right-aligned value edit.
QLineEdit* NewValueEdit(QWidget* parent, const char* name) {
  QLineEdit* edit = NewEdit(parent, name, true);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit->setFocusPolicy(Qt::NoFocus);
  return edit;
}

}  // namespace

// ---- TFrmPhaseStat ----

TFrmPhaseStat::TFrmPhaseStat(QWidget* parent) : QFrame(parent) {
  LBPhase = NewLabel(this, "LBPhase", QString());
  SetBold(LBPhase);
  SetFontColor(LBPhase, kPhaseCaption);
  LBSurplus = NewLabel(this, "LBSurplus", QStringLiteral("Surplus:"));
  LBConsHT = NewLabel(this, "LBConsHT", QStringLiteral("Cons. HT:"));
  LBConsLT = NewLabel(this, "LBConsLT", QStringLiteral("Cons. LT:"));
  LBProd = NewLabel(this, "LBProd", QStringLiteral("Produced:"));
  EDSurplus = NewValueEdit(this, "EDSurplus");
  EDConsHT = NewValueEdit(this, "EDConsHT");
  EDConsLT = NewValueEdit(this, "EDConsLT");
  EDProd = NewValueEdit(this, "EDProd");
  Place(LBPhase, 0, 0, 158, 18);
  // Rows start at 22, 46, 70 and 94, below the 18 px caption; each label sits 2 px lower than its
  // 21 px edit so their text lines up.
  int top = 22;
  for (auto [label, edit] : {std::pair{LBSurplus, EDSurplus}, std::pair{LBConsHT, EDConsHT},
                             std::pair{LBConsLT, EDConsLT}, std::pair{LBProd, EDProd}}) {
    Place(label, 0, top + 2, 64, 18);
    // 158 - 64 - 10 = 84 leaves a 10 px right margin, the same margin SetFrameWidth keeps.
    Place(edit, 64, top, 158 - 64 - 10, 21);
    SetBold(edit);
    SetFontColor(edit, clBlue);
    top += 24;
  }
  setFixedSize(Scaled(this, 158), Scaled(this, 117));
  LoadLanguage();
}

void TFrmPhaseStat::LoadLanguage() {
  const auto& names = Helpers::StatKindNames();
  // The kind names are used by index: 1 for surplus, 3 and 4 for the two consumption rows, 0 for
  // produced; each caption adds a colon.
  LBSurplus->setText(Text(names[1] + ":"));
  LBConsHT->setText(Text(names[3] + ":"));
  LBConsLT->setText(Text(names[4] + ":"));
  LBProd->setText(Text(names[0] + ":"));
}

void TFrmPhaseStat::SetEditColour(TColor colour) {
  for (QLineEdit* edit : {EDSurplus, EDConsHT, EDConsLT, EDProd}) {
    QPalette colours = edit->palette();
    // White maps to the application's default base colour instead of being converted, so asking
    // for white restores the normal background.
    const QColor wanted =
        colour == clWhite ? QPalette().color(QPalette::Base) : ToQColor(colour, colours);
    // An edit that already shows the wanted colour is left untouched.
    if (colours.color(QPalette::Base) == wanted) continue;
    // Active and Inactive are both set, so the colour holds whether or not the window has focus;
    // Disabled keeps its own colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      colours.setColor(group, QPalette::Base, wanted);
    edit->setPalette(colours);
  }
}

void TFrmPhaseStat::SetFrameWidth(int width) {
  setFixedWidth(Scaled(this, width));
  for (QLineEdit* edit : {EDSurplus, EDConsHT, EDConsLT, EDProd})
    edit->setFixedWidth(std::max(0, this->width() - edit->x() - Scaled(this, 10)));
}

// ---- TFrmOutDayStat ----

TFrmOutDayStat::TFrmOutDayStat(QWidget* parent) : QFrame(parent) {
  LBOutputName = NewLabel(this, "LBOutputName", QString());
  EDOut = NewValueEdit(this, "EDOut");
  PNRef = new QFrame(this);
  PNRef->setObjectName(QStringLiteral("PNRef"));
  // The label, the edit and the 4 px PNRef strip together give the frame's fixed width: 196 + 100
  // + 4 = 300.
  Place(LBOutputName, 0, 2, 196, 18);
  Place(EDOut, 196, 0, 100, 21);
  Place(PNRef, 296, 0, 4, 22);
  setFixedSize(Scaled(this, 300), Scaled(this, 22));
}

void TFrmOutDayStat::OutputNameChanged(const std::string& name) {
  FName = name;
  // FIndex counts from 0 and output names from 1; e.g. FIndex 0 with the name "Pump" shows the
  // first output's short name followed by "(Pump):", and an empty name shows the short name with a
  // colon alone.
  const std::string shortName = TLegacy::OutputName(FIndex + 1);
  LBOutputName->setText(
      Text(name.empty() ? shortName + ":" : shared::PascalFormat("%s (%s):", shortName, name)));
}

// ---- TFrmInDayStat ----

TFrmInDayStat::TFrmInDayStat(QWidget* parent) : QFrame(parent) {
  LBInputName = NewLabel(this, "LBInputName", QString());
  EDIn = NewValueEdit(this, "EDIn");
  PNRef = new QFrame(this);
  PNRef->setObjectName(QStringLiteral("PNRef"));
  // The same row layout in a narrower frame: 98 + 100 + 4 = 202.
  Place(LBInputName, 0, 2, 98, 18);
  Place(EDIn, 98, 0, 100, 21);
  Place(PNRef, 198, 0, 4, 22);
  setFixedSize(Scaled(this, 202), Scaled(this, 22));
}

// ---- TFrmStatLegend ----

TFrmStatLegend::TFrmStatLegend(QWidget* parent) : QFrame(parent) {
  const auto& colours = Helpers::StatKindColors();
  // Each kind takes an 80 px cell, a 15 px filled box with its label starting at 17 px; the
  // frame's width is fixed at 80 × 5 + 20 px.
  for (int i = 0; i < Helpers::kStatKindCount; ++i) {
    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("SHKind%1").arg(i));
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    QPalette fill = shape->palette();
    fill.setColor(QPalette::Window, colours[static_cast<std::size_t>(i)]);
    shape->setPalette(fill);
    Place(shape, 80 * i, 0, 15, 20);
    QLabel* label = NewLabel(this, "", QString());
    label->setObjectName(QStringLiteral("LBKind%1").arg(i));
    Place(label, 80 * i + 17, 5, 80 - 17, 15);
    Shapes[static_cast<std::size_t>(i)] = shape;
    Labels[static_cast<std::size_t>(i)] = label;
  }
  setFixedSize(Scaled(this, 80 * 5 + 20), Scaled(this, 20));
  LoadLanguage();
}

void TFrmStatLegend::LoadLanguage() {
  const auto& names = Helpers::StatKindNames();
  // Labels are filled by the same index as the colours, so box i and caption i name the same kind.
  for (std::size_t i = 0; i < Labels.size(); ++i) Labels[i]->setText(Text(names[i]));
}

}  // namespace surpio::desk
