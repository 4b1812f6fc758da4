// Symbol path texts as configuration files and the host hand them over,
// resolved against the tables of a fixture firmware. The first byte picks
// one or two bytes per address unit; the rest is the symbol.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugins/dbgsym_elf/loader.h"
#include "shared/debug_info/debug_info_view.h"
#include "shared/debug_info/symbol_path_resolver.h"

namespace {

surpio::dbgsym::TLoader& Fixture() {
  static surpio::dbgsym::TLoader loader;
  return loader;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (Fixture().Load(SURPIO_TEST_DATA_DIR "/dbgsym/meter_dwarf4.elf") !=
      surpio::shared::kDebugInfoLoadOk) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio::shared;
  if (size == 0) return 0;
  const TDebugInfoView view(Fixture().Tables(), (data[0] & 1) + 1);
  const std::string_view symbol(reinterpret_cast<const char*>(data + 1), size - 1);
  TSymbolPathResolver resolver(view);
  TSymbolResolution result;
  (void)resolver.Resolve(symbol, result);
  return 0;
}
