#pragma once
// PNOutStats: the strip of the output status frames, one per output, in the
// scroll box SBOSt.

#include "desktop/shell/controls/s_panel.h"

class QScrollArea;

namespace surpio::desk {

class TOutStatsPanel : public TsPanel {
  Q_OBJECT

 public:
  explicit TOutStatsPanel(QWidget* parent);

  QScrollArea* SBOSt;
};

}  // namespace surpio::desk
