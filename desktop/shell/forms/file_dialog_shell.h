#pragma once
// ODMain and SDMain: the main window's open and save dialogs as components
// that remember their folder between uses. The filter is written as the
// system's message texts write it: "description|pattern|description|pattern".

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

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
  // A name the dialog offers at first; empty: none.
  QString ProposedName;

  // Asks for a file; true with FileName (and InitialDir its folder) when the
  // user chose one, false when cancelled.
  bool Execute(QWidget* parent);

  // Tests answer the dialogs here instead of the user: while a hook is set,
  // Execute asks it, and a path it returns counts as chosen (nullopt:
  // cancelled). An empty hook shows the dialogs again.
  using THook = std::function<std::optional<QString>(const TFileDialogShell& dialog)>;
  static void SetHook(THook hook);

  [[nodiscard]] TKind Kind() const noexcept { return FKind; }

  // "Text files (*.txt)|*.txt" as a Qt filter: "Text files (*.txt)".
  [[nodiscard]] static QString QtFilter(const QString& filter);

 private:
  TKind FKind;
};

}  // namespace surpio::desk
