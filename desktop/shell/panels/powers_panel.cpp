/*
 * Builds the measurement panel as a framed grid: a title, three right-aligned phase power fields,
 * a bold sum, then voltage and inner temperature. Only the four power edits and PNANDI are kept as
 * members. PNANDI is the last row; it holds a label and a stretch, leaving room for the FB input's
 * status frame.
 */
#include "desktop/shell/panels/powers_panel.h"

#include <QFont>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"

namespace surpio::desk {

TPowersPanel::TPowersPanel(QWidget* parent) : TsPanel(parent) {
  setObjectName(QStringLiteral("PNPowers"));
  QGridLayout* grid = FramedGrid(this);

  TsLabel* title = NewTitle(this, "LBPowers", QStringLiteral("Measurement"));
  grid->addWidget(title, 0, 0, 1, 2);

  const auto power = [&](const char* label, const QString& caption, const char* edit) {
    QLineEdit* field = NewEdit(this, edit, true);
    // The power values are right-aligned and take no focus, so the tab key skips them.
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(Scaled(this, 96));
    field->setFocusPolicy(Qt::NoFocus);
    AddRow(grid, NewLabel(this, label, caption), field);
    return field;
  };
  EDPowerL1 = power("LBPowerL1", QStringLiteral("Power on phase L1 (+prod. -cons.):"), "EDPowerL1");
  EDPowerL2 = power("LBPowerL2", QStringLiteral("Power on phase L2 (+prod. -cons.):"), "EDPowerL2");
  EDPowerL3 = power("LBPowerL3", QStringLiteral("Power on phase L3 (+prod. -cons.):"), "EDPowerL3");
  EDPowerSum = power("LBPowerSum", QStringLiteral("Power sum L1+L2+L3:"), "EDPowerSum");
  SetBold(EDPowerSum);

  AddRow(grid, NewLabel(this, "LBV1", QStringLiteral("Voltage:")), NewEdit(this, "EDV1", true));
  AddRow(grid, NewLabel(this, "LBInnerTemp", QStringLiteral("Inner temperature:")),
         NewEdit(this, "EDInnerTemp", true));

  // The FB input's status frame goes here.
  PNANDI = NewPanel(this, "PNANDI");
  auto* andi = new QVBoxLayout(PNANDI);
  andi->setContentsMargins(0, Scaled(this, 2), 0, 0);
  andi->addWidget(NewLabel(PNANDI, "LBInStats", QStringLiteral("FB input status:")));
  andi->addStretch();
  grid->addWidget(PNANDI, grid->rowCount(), 0, 1, 2);
  // rowCount() - 1 is PNANDI's row, so the stretch gives the spare height to that panel and not to
  // the rows above it.
  grid->setRowStretch(grid->rowCount() - 1, 1);
}

}  // namespace surpio::desk
