#pragma once
// ODMain and SDMain: the main window's open and save dialogs as components
// that remember their folder between uses. The filter is written as the
// system's message texts write it: "description|pattern|description|pattern".

#include <QObject>
#include <QString>

class QWidget;

namespace surpio::desk {

class TFileDialogShell : public QObject {
  Q_OBJECT

 public:
  enum class TKind { Open, Save };

  TFileDialogShell(QObject* owner, const char* name, TKind kind);

  // Where the dialog opens; ends in "/". Empty: the current folder.
  QString InitialDir;
  QString Filter;
  QString DefaultExt;  // without the dot
  // The file chosen last; empty before.
  QString FileName;

  // Asks for a file; true with FileName (and InitialDir its folder) when the
  // user chose one, false when cancelled.
  bool Execute(QWidget* parent);

  // "Text files (*.txt)|*.txt" as a Qt filter: "Text files (*.txt)".
  [[nodiscard]] static QString QtFilter(const QString& filter);

 private:
  TKind FKind;
};

}  // namespace surpio::desk
