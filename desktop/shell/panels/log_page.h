#pragma once
// TSLog: the device's error list (SGErrorLog) with its buttons, and the
// program's log (MELog) with its buttons and the switch for communication
// details; it saves the log and the error list as files. GUI thread only.

#include <QWidget>
#include <functional>
#include <string>

class QAbstractItemModel;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace surpio::desk {

class TFileDialogShell;
class TMainActions;

class TLogPage : public QWidget {
  Q_OBJECT

 public:
  TLogPage(QWidget* parent, TMainActions& actions);

  // The error list shows model's entries; every column but the last is as
  // wide as its texts.
  void SetErrorListModel(QAbstractItemModel* model);

  // The log's lines into the file at path, as they show (repeat counts
  // too). Throws shared::IoError.
  void SaveLogTo(const std::string& path) const;
  // Ask dialog for a file and save the log, or the error list as text
  // gives it, there; a failure is shown in a message box.
  void SaveLog(TFileDialogShell& dialog);
  void SaveErrorList(TFileDialogShell& dialog, const std::function<std::string()>& text);

  QTableView* SGErrorLog;
  QPushButton* BUErrorLogSave;
  QPlainTextEdit* MELog;
  QPushButton* BULogClear;
  QPushButton* BULogSave;
  QCheckBox* CBLogComInfo;
};

}  // namespace surpio::desk
