#pragma once
// PNUnused: an invisible panel that keeps the controls of features this
// device does not have (RS-485 bus, temperature sensor status).

#include "desktop/shell/controls/s_panel.h"

namespace surpio::desk {

class TUnusedPanel : public TsPanel {
  Q_OBJECT

 public:
  explicit TUnusedPanel(QWidget* parent);
};

}  // namespace surpio::desk
