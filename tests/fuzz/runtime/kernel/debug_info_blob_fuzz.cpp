// The packed debug information a device uploads. Input that starts with the
// payload tag is parsed as an unpacked payload (the fuzzer gets past the
// LZMA stream that way); anything else is checked and unpacked as a blob
// first. Tables that parse must stay inside their own blocks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "runtime/kernel/debug_info_blob.h"
#include "shared/debug_info/debug_info_view.h"

namespace {

void Parse(std::span<const std::uint8_t> payload) {
  using namespace surpio;
  std::unique_ptr<runtime::TParsedDebugInfo> parsed;
  try {
    parsed = runtime::ParseDebugInfoPayload(payload);
  } catch (const shared::FormatError&) {
    return;
  }
  const shared::TDebugInfoView view(parsed->Record(), 1);
  std::uint64_t sum = 0;
  for (std::uint32_t u = 0; u < view.UnitCount(); ++u) {
    const shared::TDebugInfoUnit unit = *view.Unit(u);
    for (std::uint32_t s = 0; s < unit.SymbolCount; ++s) {
      const shared::TDebugInfoSymbol symbol = *view.Symbol(unit, s);
      sum += view.ElementSize(symbol.TypeKind, symbol.TypeIndex);
    }
  }
  const shared::TDebugInfoTables& t = *parsed->Record();
  for (std::uint32_t a = 0; a < t.ArrayCount; ++a) {
    const shared::TDebugInfoArray array = t.Arrays[a];
    for (std::uint32_t d = 0; d < array.DimensionCount; ++d) sum += view.DimensionStride(array, d);
  }
  for (std::uint32_t s = 0; s < t.StructCount; ++s) {
    const shared::TDebugInfoStruct entry = t.Structs[s];
    for (std::uint32_t m = 0; m < entry.MemberCount; ++m) sum += entry.Members[m].Offset;
  }
  for (std::uint32_t e = 0; e < t.EnumCount; ++e) {
    const shared::TDebugInfoEnum entry = t.Enums[e];
    for (std::uint32_t i = 0; i < entry.EnumeratorCount; ++i) sum += entry.Enumerators[i].Value;
  }
  static_cast<void>(sum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio;
  const std::span<const std::uint8_t> input(data, size);
  if (runtime::IsDebugInfoPayload(input)) {
    Parse(input);
    return 0;
  }
  std::vector<std::uint8_t> payload;
  try {
    payload = runtime::UnpackDebugInfoBlob(input);
  } catch (const runtime::DebugInfoBlobError&) {
    return 0;
  }
  Parse(payload);
  return 0;
}
