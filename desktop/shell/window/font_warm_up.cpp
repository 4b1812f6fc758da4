#include "desktop/shell/window/font_warm_up.h"

#include <dlfcn.h>

namespace surpio::desk {

TFontWarmUp::TFontWarmUp() {
  // Only a library the toolkit brought in: nothing new is loaded here.
  FLibrary = ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (FLibrary == nullptr) return;
  using TInit = int (*)();
  const auto init = reinterpret_cast<TInit>(::dlsym(FLibrary, "FcInit"));
  if (init == nullptr) return;
  FThread = std::thread([init] { init(); });
  FStarted = true;
}

TFontWarmUp::~TFontWarmUp() {
  Join();
  if (FLibrary != nullptr) ::dlclose(FLibrary);
}

void TFontWarmUp::Join() {
  if (FThread.joinable()) FThread.join();
}

}  // namespace surpio::desk
