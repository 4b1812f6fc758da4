// A firmware ELF file as the loader reads it: any bytes give a result code,
// and tables that load must stay inside their own blocks.

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/dbgsym_elf/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  surpio::dbgsym::TLoader loader;
  loader.SetLogCallback([](void*, std::uint8_t, const char16_t*) {});
  if (loader.LoadImage(std::span(data, size)) != surpio::shared::kDebugInfoLoadOk) return 0;
  // Touch every entry the record points to so that ASan sees a bad block.
  const surpio::shared::TDebugInfoTables& t = *loader.Tables();
  std::uint64_t sum = 0;
  for (std::uint32_t u = 0; u < t.UnitCount; ++u) {
    const surpio::shared::TDebugInfoUnit unit = t.Units[u];
    for (std::uint32_t s = 0; s < unit.SymbolCount; ++s) sum += unit.Symbols[s].TypeIndex;
  }
  for (std::uint32_t a = 0; a < t.ArrayCount; ++a) {
    const surpio::shared::TDebugInfoArray array = t.Arrays[a];
    for (std::uint32_t d = 0; d < array.DimensionCount; ++d) sum += array.Dimensions[d];
  }
  for (std::uint32_t s = 0; s < t.StructCount; ++s) {
    const surpio::shared::TDebugInfoStruct entry = t.Structs[s];
    for (std::uint32_t m = 0; m < entry.MemberCount; ++m) sum += entry.Members[m].Offset;
  }
  for (std::uint32_t e = 0; e < t.EnumCount; ++e) {
    const surpio::shared::TDebugInfoEnum entry = t.Enums[e];
    for (std::uint32_t i = 0; i < entry.EnumeratorCount; ++i) sum += entry.Enumerators[i].Value;
  }
  for (std::uint32_t b = 0; b < t.BitFieldCount; ++b) sum += t.BitFields[b].BitWidth;
  for (std::uint32_t p = 0; p < t.PointerCount; ++p) sum += t.Pointers[p].TargetIndex;
  return sum == 1 ? 0 : 0;
}
