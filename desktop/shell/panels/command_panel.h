#pragma once
// The main window's commands: the driver choice, the buttons of the main
// actions, Exit, and the configuration's name.

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace surpio::desk {

class TMainActions;

class TCommandPanel : public QWidget {
  Q_OBJECT

 public:
  TCommandPanel(QWidget* parent, TMainActions& actions);

  QComboBox* CoBConnect;
  QPushButton* BUClose;
  QLineEdit* EDDesc;
};

}  // namespace surpio::desk
