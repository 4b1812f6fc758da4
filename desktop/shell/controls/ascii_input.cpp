#include "desktop/shell/controls/ascii_input.h"

#include <QLineEdit>

#include "desktop/binding/value_forms.h"

namespace surpio::desk {

namespace {

// The rule of the device texts' key filter, for one UTF-16 unit (each half
// of a surrogate pair is above 127 too).
bool Kept(QChar c) {
  if (c.unicode() > 0xFF) return false;
  char key = static_cast<char>(c.unicode());
  Helpers::RejectNonAscii(key);
  return key != 0 || c.unicode() == 0;
}

}  // namespace

QString WithoutNonAscii(const QString& text, int& cursor) {
  QString kept;
  kept.reserve(text.size());
  int dropped = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (Kept(text[i])) {
      kept += text[i];
    } else if (i < cursor) {
      ++dropped;
    }
  }
  cursor -= dropped;
  return kept;
}

void KeepAsciiInput(QLineEdit& edit) {
  // textEdited comes for typing, pasting, dropping and input methods, never
  // for setText, so shown values pass unchanged.
  QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit](const QString& text) {
    int cursor = edit.cursorPosition();
    const QString kept = WithoutNonAscii(text, cursor);
    if (kept == text) return;
    edit.setText(kept);
    edit.setCursorPosition(cursor);
  });
}

}  // namespace surpio::desk
