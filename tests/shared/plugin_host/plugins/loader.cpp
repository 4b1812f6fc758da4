// Loader exports of the test loader: Load of a name ending in ".elf" builds a
// small table set of one unit with one symbol.
#include <string>

#include "tests/shared/plugin_host/plugins/fixture.h"

using surpio::testplugin::CountCall;
using surpio::testplugin::Live;
using surpio::testplugin::TInstance;

namespace {

// One static symbol and unit serve every instance. Tables only points at them, so nothing is
// allocated or freed per Load.
surpio::shared::TDebugInfoSymbol gSymbol{0x20000010, 0, surpio::shared::kDebugTypeU16, 0,
                                         "counter"};
surpio::shared::TDebugInfoUnit gUnit{"../src/main.c", 1, &gSymbol};

}  // namespace

extern "C" SURPIO_EXPORT std::uint32_t Load(void* handle, const char16_t* fileName) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr) return surpio::shared::kDebugInfoLoadBadHandle;
  // Marking the tables invalid first means any failure below leaves Get returning null.
  instance->TablesValid = false;
  if (fileName == nullptr) return surpio::shared::kDebugInfoLoadFileMissing;
  try {
    const std::u16string name(fileName);
    // The suffix rule is case-sensitive: "a.elf" passes, "a.ELF" gives the format error.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, u".elf") != 0) {
      return surpio::shared::kDebugInfoLoadFormatError;
    }
  } catch (...) {
    return surpio::shared::kDebugInfoLoadException;
  }
  // Value-initialising first zeroes every field not set below.
  instance->Tables = surpio::shared::TDebugInfoTables{};
  instance->Tables.Version = 2;
  instance->Tables.UnitCount = 1;
  instance->Tables.Units = &gUnit;
  instance->TablesValid = true;
  return surpio::shared::kDebugInfoLoadOk;
}

extern "C" SURPIO_EXPORT surpio::shared::TDebugInfoTables* Get(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  // The pointer refers into the instance and is null until a Load succeeds on this handle.
  return instance != nullptr && instance->TablesValid ? &instance->Tables : nullptr;
}
