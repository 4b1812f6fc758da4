/*
 * Shows the program's message box modally, with button texts from the platform texts, and maps the
 * clicked button to its position from 1; a set hook replaces the whole box.
 */
#include "desktop/shell/forms/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "desktop/binding/program_texts.h"
#include "desktop/shell/language/platform_texts.h"

namespace surpio::desk {

namespace {

TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

// Information and any value not listed fall through to the information icon.
QMessageBox::Icon IconOf(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Stop:
      return QMessageBox::Critical;
    case TMsgIcon::Question:
      return QMessageBox::Question;
    case TMsgIcon::Warning:
      return QMessageBox::Warning;
    case TMsgIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

}  // namespace

int ShowMessageBox(QWidget* parent, const TMessageBoxCall& call) {
  // With a hook set, no box is built and the hook's value is returned as it is.
  if (const TMessageBoxHook& hook = Hook()) return hook(call);
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromStdString(call.Caption));
  box.setText(QString::fromStdString(call.Text));
  box.setIcon(IconOf(call.Icon));
  std::vector<QPushButton*> buttons;
  if (call.Buttons == TMsgButtons::YesNo) {
    buttons.push_back(box.addButton(QString::fromStdString(PlatformText(TPlatformText::BtnYes)),
                                    QMessageBox::YesRole));
    buttons.push_back(box.addButton(QString::fromStdString(PlatformText(TPlatformText::BtnNo)),
                                    QMessageBox::NoRole));
  } else {
    buttons.push_back(box.addButton(QString::fromStdString(PlatformText(TPlatformText::BtnOk)),
                                    QMessageBox::AcceptRole));
  }
  const auto last = static_cast<int>(buttons.size());
  // With Yes/No, DefaultButton 5 clamps to 2 (No) and 0 clamps to 1 (Yes).
  box.setDefaultButton(buttons[static_cast<std::size_t>(std::clamp(call.DefaultButton, 1, last) - 1)]);
  // Escape, or closing the box, chooses the last button: No, or Ok.
  box.setEscapeButton(buttons.back());
  box.exec();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The clicked button is found by pointer, and its index plus 1 is the result.
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i) + 1;
  }
  // When no added button was clicked, the result is the last position, the same as Escape.
  return static_cast<int>(buttons.size());
}

int ShowMessageBox(QWidget* parent, const std::string& text, TMsgButtons buttons, TMsgIcon icon) {
  return ShowMessageBox(parent, TMessageBoxCall{Helpers::ProgramTitle(), text, buttons, icon});
}

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }

}  // namespace surpio::desk
