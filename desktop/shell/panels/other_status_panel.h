#pragma once
// PNOtherStatus: the device's clock, the PC's clock, sunrise, day of week,
// firmware type and version and the serial number.

#include "desktop/shell/controls/s_panel.h"

class QLineEdit;

namespace surpio::desk {

class TOtherStatusPanel : public TsPanel {
  Q_OBJECT

 public:
  explicit TOtherStatusPanel(QWidget* parent);

  QLineEdit* EDDateClient;
  QLineEdit* EDTimeClient;
};

}  // namespace surpio::desk
