#pragma once
// Keeps what a user types or pastes into an edit to US-ASCII: the device
// stores these texts as 8-bit ASCII, so a character above code 127 is
// dropped where it is entered rather than turned into "?" on the way.
// Only user edits are filtered; texts the program sets stay as they are.
// GUI thread only.

#include <QString>

class QLineEdit;

namespace surpio::desk {

// The text without its characters above code 127; cursor (a position in
// text) moves back by those dropped before it.
[[nodiscard]] QString WithoutNonAscii(const QString& text, int& cursor);
// Filters every later user edit of edit.
void KeepAsciiInput(QLineEdit& edit);

}  // namespace surpio::desk
