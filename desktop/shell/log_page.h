#pragma once
// TSLog: the device's error list (SGErrorLog) with its buttons, and the
// program's log (MELog) with its buttons and the switch for communication
// details.

#include <QWidget>

class QAbstractItemModel;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace surpio::desk {

class TMainActions;

class TLogPage : public QWidget {
  Q_OBJECT

 public:
  TLogPage(QWidget* parent, TMainActions& actions);

  // The error list shows model's entries; every column but the last is as
  // wide as its texts.
  void SetErrorListModel(QAbstractItemModel* model);

  QTableView* SGErrorLog;
  QPushButton* BUErrorLogSave;
  QPlainTextEdit* MELog;
  QPushButton* BULogClear;
  QPushButton* BULogSave;
  QCheckBox* CBLogComInfo;
};

}  // namespace surpio::desk
