// The font library's set-up on a helper thread: started only when the
// library is in the process, joined once, and the library set up after it.
#include "desktop/shell/window/font_warm_up.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace surpio::desk {
namespace {

TEST(FontWarmUp, NothingWithoutTheFontLibrary) {
  if (::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD) != nullptr) {
    GTEST_SKIP() << "the font library is loaded already";
  }
  TFontWarmUp fonts;
  EXPECT_FALSE(fonts.Started());
  fonts.Join();
}

TEST(FontWarmUp, SetsUpTheLibraryTheToolkitLoadedAndJoinsOnce) {
  // As the toolkit would have it: the library is loaded, nothing set up.
  void* library = ::dlopen("libfontconfig.so.1", RTLD_LAZY);
  if (library == nullptr) GTEST_SKIP() << "no font library on this machine";
  {
    TFontWarmUp fonts;
    EXPECT_TRUE(fonts.Started());
    fonts.Join();
    fonts.Join();
  }
  // After the join the current configuration is the one the helper made.
  using TCurrent = void* (*)();
  const auto current = reinterpret_cast<TCurrent>(::dlsym(library, "FcConfigGetCurrent"));
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current(), nullptr);
  // A second warm-up on a set-up library is harmless.
  {
    TFontWarmUp again;
    EXPECT_TRUE(again.Started());
  }
  // The library keeps its configuration for the process; give it back.
  using TFini = void (*)();
  if (const auto fini = reinterpret_cast<TFini>(::dlsym(library, "FcFini"))) fini();
  ::dlclose(library);
}

}  // namespace
}  // namespace surpio::desk
