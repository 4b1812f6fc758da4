#pragma once
// The program's entry: the application object, the image module, the splash
// window and the main window, then the event loop until the main window
// closes.

namespace surpio::desk {

// Returns the program's exit code.
int ProgramMain(int argc, char** argv);

}  // namespace surpio::desk
