#pragma once
// The connection status along the bottom of the main window: the spinner
// panel PNConnRun and the text panel PNConnText, both in the status colour.

#include <QWidget>

namespace surpio::desk {

class TsPanel;

class TConnectionStrip : public QWidget {
  Q_OBJECT

 public:
  explicit TConnectionStrip(QWidget* parent);

  TsPanel* PNConnRun;
  TsPanel* PNConnText;
};

}  // namespace surpio::desk
