/*
 * Wraps a QFileDialog that remembers its folder. Execute either asks the process-wide test hook or
 * shows a modal dialog. On a choice it stores FileName and sets InitialDir to that file's folder
 * with a trailing "/", so the next Execute opens there. One hook serves every instance.
 */
#include "desktop/shell/forms/file_dialog_shell.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace surpio::desk {

namespace {
TFileDialogShell::THook& Hook() {
  // A function-local static, built on first use and shared by all dialogs.
  static TFileDialogShell::THook hook;
  return hook;
}
}  // namespace

void TFileDialogShell::SetHook(THook hook) { Hook() = std::move(hook); }

TFileDialogShell::TFileDialogShell(QObject* owner, const char* name, TKind kind)
    : QObject(owner), FKind(kind) {
  setObjectName(QString::fromLatin1(name));
}

QString TFileDialogShell::QtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in pairs and an unpaired last part is ignored. "Text files|*.txt" becomes
  // "Text files (*.txt)", while "Text (*.txt)|*.txt" stays as it is because the description
  // already contains the pattern.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString pattern = parts[i + 1].trimmed();
    filters << (description.contains(pattern) ? description
                                             : description + QStringLiteral(" (") + pattern +
                                                   QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

bool TFileDialogShell::Execute(QWidget* parent) {
  if (Hook()) {
    const std::optional<QString> chosen = Hook()(*this);
    if (!chosen) return false;
    FileName = *chosen;
    // The hook's path is treated like a dialog choice, and its folder is derived the same way.
    InitialDir = QFileInfo(FileName).absolutePath() + QLatin1Char('/');
    return true;
  }
  QFileDialog dialog(parent, QString(), InitialDir, QtFilter(Filter));
  dialog.setAcceptMode(FKind == TKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(FKind == TKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(DefaultExt);
  if (!ProposedName.isEmpty()) dialog.selectFile(ProposedName);
  // Accepted with no selected file counts as cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().front();
  InitialDir = QFileInfo(FileName).absolutePath() + QLatin1Char('/');
  return true;
}

}  // namespace surpio::desk
