#pragma once
// The connection status along the bottom of the main window: the spinner
// panel PNConnRun and the text panel PNConnText, both in the status colour.

#include <QWidget>

#include "desktop/shell/device/connection_status.h"

namespace surpio::desk {

class TsPanel;

class TConnectionStrip : public QWidget {
  Q_OBJECT

 public:
  explicit TConnectionStrip(QWidget* parent);

  // Shows the status; the strip and both panels carry its text as their
  // accessible name, so a screen reader tells connected from lost.
  void Show(const TConnectionView& view);

  TsPanel* PNConnRun;
  TsPanel* PNConnText;
};

}  // namespace surpio::desk
