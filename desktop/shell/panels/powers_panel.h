#pragma once
// PNPowers: the measured powers of the three phases and their sum, and the
// place of the FB input's status frame (PNANDI). Hidden: the voltage and the
// inner temperature, which this device does not measure.

#include "desktop/shell/controls/s_panel.h"

class QLineEdit;

namespace surpio::desk {

class TPowersPanel : public TsPanel {
  Q_OBJECT

 public:
  explicit TPowersPanel(QWidget* parent);

  QLineEdit* EDPowerL1;
  QLineEdit* EDPowerL2;
  QLineEdit* EDPowerL3;
  QLineEdit* EDPowerSum;
  TsPanel* PNANDI;
};

}  // namespace surpio::desk
