// A plug-in that (wrongly) needs a Qt library: the export check must fail on it.
#include "shared/plugin/plugin_interface.h"

int QtStubValue();

extern "C" SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept { return QtStubValue(); }
