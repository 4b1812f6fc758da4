/*
 * Stacks four named caption labels in a column on the PNUnused panel and hides the panel. The
 * labels exist as children but never show.
 */
#include "desktop/shell/panels/unused_panel.h"

#include <QVBoxLayout>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"

namespace surpio::desk {

TUnusedPanel::TUnusedPanel(QWidget* parent) : TsPanel(parent) {
  setObjectName(QStringLiteral("PNUnused"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(NewLabel(this, "LBRS485proto", QStringLiteral("RS-485 protocol:")));
  column->addWidget(NewLabel(this, "LBRS485Speed", QStringLiteral("RS-485 speed:")));
  column->addWidget(NewLabel(this, "LBRS485SlaveAddress", QStringLiteral("RS-485 address:")));
  column->addWidget(NewLabel(this, "LBDq", QStringLiteral("Temperature sensors:")));
  // The panel is hidden last, once its labels are in place, so it is never shown when its parent
  // is.
  hide();
}

}  // namespace surpio::desk
