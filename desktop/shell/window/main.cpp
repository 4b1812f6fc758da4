// surpiodesk: configures and watches a Surpio Tesk over a serial line.
#include "desktop/shell/window/program_main.h"

int main(int argc, char** argv) { return surpio::desk::ProgramMain(argc, argv); }
