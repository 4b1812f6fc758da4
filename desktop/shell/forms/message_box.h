#pragma once
// The program's message box: a caption, a text, a row of buttons and an icon;
// the result is the chosen button's position counted from 1 (with Yes and No,
// Yes is 1), and closing the box without a choice counts as its last button.
// GUI thread only.

#include <functional>
#include <string>

class QWidget;

namespace surpio::desk {

enum class TMsgButtons { Ok, YesNo };
enum class TMsgIcon { Stop, Question, Information, Warning };

struct TMessageBoxCall {
  std::string Caption;
  std::string Text;
  TMsgButtons Buttons = TMsgButtons::Ok;
  TMsgIcon Icon = TMsgIcon::Information;
  // The button that Enter chooses, counted from 1 like the result (clamped
  // to the buttons there are).
  int DefaultButton = 1;
};

// Shows the box modally over parent (may be null) and returns the position.
int ShowMessageBox(QWidget* parent, const TMessageBoxCall& call);
// The same with the program title (Helpers::ProgramTitle) as caption.
int ShowMessageBox(QWidget* parent, const std::string& text, TMsgButtons buttons, TMsgIcon icon);

// Tests answer message boxes here instead of the user: while a hook is set,
// it gets every call and its result is returned. An empty hook shows boxes
// again.
using TMessageBoxHook = std::function<int(const TMessageBoxCall& call)>;
void SetMessageBoxHook(TMessageBoxHook hook);

}  // namespace surpio::desk
