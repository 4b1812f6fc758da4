/*
 * Builds the log tab as two columns side by side: on the left, with stretch 2, the device's error
 * list table with its clear and save buttons; on the right, with stretch 3, the read-only program
 * log with its clear and save buttons and the communication-details switch. SetErrorListModel
 * gives the table its model and then sizes its columns. SaveLog and SaveErrorList each ask the
 * given file dialog for a path, with their own filter and extension, write the file, and turn any
 * std::exception into a stop message box so it goes no further.
 */
#include "desktop/shell/panels/log_page.h"

#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/device/main_actions.h"
#include "desktop/shell/files/text_exports.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/language/message_table.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

TLogPage::TLogPage(QWidget* parent, TMainActions& actions) : QWidget(parent) {
  setObjectName(QStringLiteral("TSLog"));
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(Scaled(this, 8), Scaled(this, 8), Scaled(this, 8), Scaled(this, 8));
  columns->setSpacing(Scaled(this, 12));

  auto* errors = new QVBoxLayout();
  errors->addWidget(NewTitle(this, nullptr, QStringLiteral("Device error list")));
  SGErrorLog = new QTableView(this);
  SGErrorLog->setObjectName(QStringLiteral("SGErrorLog"));
  SGErrorLog->verticalHeader()->hide();
  // Each row is the font's height plus 6 pixels, for example 22 for a 16-pixel font; the hidden
  // vertical header still sets that height.
  SGErrorLog->verticalHeader()->setDefaultSectionSize(SGErrorLog->fontMetrics().height() + 6);
  SGErrorLog->horizontalHeader()->setStretchLastSection(true);
  // With no selection and no edit triggers, the table only displays the model's entries.
  SGErrorLog->setSelectionMode(QAbstractItemView::NoSelection);
  SGErrorLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGErrorLog->setMinimumWidth(Scaled(this, 380));
  errors->addWidget(SGErrorLog, 1);
  auto* errorButtons = new QHBoxLayout();
  // The clear button is not kept as a member; it has no caption of its own here, and its work is
  // the ACClearErrorLog action's.
  QPushButton* clear = NewButton(this, "BUErrorLogClear", QString());
  BindButton(clear, actions.ACClearErrorLog);
  BUErrorLogSave = NewButton(this, "BUErrorLogSave", QStringLiteral("Save error list..."));
  BUErrorLogSave->setToolTip(QStringLiteral("Save the error list as a CSV file"));
  errorButtons->addWidget(clear);
  errorButtons->addWidget(BUErrorLogSave);
  errorButtons->addStretch();
  errors->addLayout(errorButtons);
  columns->addLayout(errors, 2);

  auto* log = new QVBoxLayout();
  log->addWidget(NewTitle(this, nullptr, QStringLiteral("Program log")));
  MELog = new QPlainTextEdit(this);
  MELog->setObjectName(QStringLiteral("MELog"));
  MELog->setReadOnly(true);
  // A long line wraps at the memo's edge rather than running past it.
  MELog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  MELog->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The system's fixed-pitch font gives every character the same width, so text in the log lines
  // up from line to line.
  MELog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  log->addWidget(MELog, 1);
  auto* logButtons = new QHBoxLayout();
  BULogClear = NewButton(this, "BULogClear", QStringLiteral("Clear log"));
  BULogSave = NewButton(this, "BULogSave", QStringLiteral("Save log..."));
  BULogSave->setToolTip(QStringLiteral("Save the log as a text file"));
  CBLogComInfo = NewCheck(this, "CBLogComInfo", QStringLiteral("Log communication details"));
  logButtons->addWidget(BULogClear);
  logButtons->addWidget(BULogSave);
  logButtons->addStretch();
  logButtons->addWidget(CBLogComInfo);
  log->addLayout(logButtons);
  columns->addLayout(log, 3);
}

void TLogPage::SetErrorListModel(QAbstractItemModel* model) {
  SGErrorLog->setModel(model);
  // Index and date are as wide as their texts, the code takes the rest.
  QHeaderView* header = SGErrorLog->horizontalHeader();
  // The condition column + 1 < count() leaves out the last column, which stretches over the rest
  // of the width as set in the constructor. With 3 columns, only columns 0 and 1 are sized to
  // their contents; with no columns, the loop does nothing. This has to run after setModel,
  // because the header takes its column count from the new model.
  for (int column = 0; column + 1 < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

void TLogPage::SaveLogTo(const std::string& path) const { SaveMemoText(*MELog, path); }

void TLogPage::SaveLog(TFileDialogShell& dialog) {
  dialog.Filter = QString::fromStdString(Message(TMsg::FltText));
  dialog.DefaultExt = QStringLiteral("txt");
  // A cancelled dialog returns here, so nothing is written and no message appears.
  if (!dialog.Execute(window())) return;
  const std::string path = dialog.FileName.toStdString();
  try {
    SaveLogTo(path);
  } catch (const std::exception& e) {
    // The path and the exception's text fill the LogNotSaved message's placeholders, so the box
    // names both the file and the reason.
    ShowMessageBox(window(), shared::PascalFormat(Message(TMsg::LogNotSaved), path, e.what()),
                   TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

void TLogPage::SaveErrorList(TFileDialogShell& dialog, const std::function<std::string()>& text) {
  dialog.Filter = QString::fromStdString(Message(TMsg::FltCsv));
  dialog.DefaultExt = QStringLiteral("csv");
  if (!dialog.Execute(window())) return;
  try {
    // text() is called only after a file has been chosen, so the list's text is built only when it
    // is about to be written.
    WriteTextFile(dialog.FileName.toStdString(), text());
  } catch (const std::exception&) {
    // Unlike SaveLog, this message does not name the path or the exception's text.
    ShowMessageBox(window(), Message(TMsg::ErrErrorListExport), TMsgButtons::Ok, TMsgIcon::Stop);
  }
}

}  // namespace surpio::desk
