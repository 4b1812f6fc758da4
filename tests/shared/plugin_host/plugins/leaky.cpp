// A plug-in that wrongly exports a C++ symbol: the export check must fail on it.
#include "shared/plugin/plugin_interface.h"

namespace surpio::testplugin {
SURPIO_EXPORT int LeakedHelper(int value) { return value + 1; }
}  // namespace surpio::testplugin

extern "C" SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept {
  return surpio::testplugin::LeakedHelper(0);
}
