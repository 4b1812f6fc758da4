// The loader plug-in's load of one firmware image through its exports, as the
// runtime drives it: Open, log callback, Load, Get, Close. One load per process
// so that the caller can measure time and peak memory from outside; prints the
// load's own time, what the tables hold and their digest.
//   dbgsym_loader_bench LIBRARY IMAGE

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "shared/plugin/utf16.h"
#include "shared/plugin_host/plugin_debug_info.h"
#include "tests/plugins/dbgsym_elf/table_digest.h"

namespace {

void Print(void*, std::uint8_t level, const char16_t* text) {
  std::fprintf(stderr, "loader (level %u): %s\n", level, surpio::shared::Utf16ToUtf8(text).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIBRARY IMAGE\n", argv[0]);
    return 2;
  }
  const surpio::plugin_host::TPluginDebugInfo plugin(argv[1]);
  if (!plugin.Loaded()) {
    std::fprintf(stderr, "%s\n", plugin.LoadError().c_str());
    return 1;
  }
  void* handle = nullptr;
  if (!plugin.Open(handle) || !plugin.SetLogCallback(handle, &Print)) return 1;

  const auto start = std::chrono::steady_clock::now();
  const std::uint32_t result = plugin.LoadDebugInfo(handle, argv[2]);
  const surpio::shared::TDebugInfoTables* tables = plugin.Get(handle);
  const auto end = std::chrono::steady_clock::now();
  if (result != surpio::shared::kDebugInfoLoadOk || tables == nullptr) {
    std::fprintf(stderr, "load failed: result %u\n", result);
    return 1;
  }
  std::uint64_t symbols = 0;
  for (std::uint32_t u = 0; u < tables->UnitCount; ++u) symbols += tables->Units[u].SymbolCount;
  std::printf(
      "load %.1f ms; %u units, %llu symbols, %u structures, %u arrays, %u enumerations, "
      "%u pointers, %u bit fields; digest %s\n",
      std::chrono::duration<double, std::milli>(end - start).count(), tables->UnitCount,
      static_cast<unsigned long long>(symbols), tables->StructCount, tables->ArrayCount,
      tables->EnumCount, tables->PointerCount, tables->BitFieldCount,
      surpio::dbgsym::test::TTableDigest(*tables).Hex().c_str());
  return plugin.Close(handle) ? 0 : 1;
}
