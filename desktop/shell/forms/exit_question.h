#pragma once
// The question asked before the program ends. Ending it while a firmware
// download runs leaves the device in its boot loader, so then the question
// says so and No is what Enter chooses.

#include "desktop/shell/forms/message_box.h"

namespace surpio::desk {

// downloading: a firmware download to the device runs now.
[[nodiscard]] TMessageBoxCall ExitQuestion(bool downloading);

}  // namespace surpio::desk
