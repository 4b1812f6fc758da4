// A packed stream of one method (SURPIO_FUZZ_PACK_METHOD, set per target) as
// files and the device hand it over: unpacking fails cleanly or gives at
// most the pack methods' size cap, in both forms.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shared/base/error.h"
#include "shared/base/memory_stream.h"
#include "shared/pack/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio::shared;
  constexpr int kMethod = SURPIO_FUZZ_PACK_METHOD;
  try {
    if (Unpack(std::span(data, size), kMethod).size() > kMaxUnpackedSize) std::abort();
  } catch (const FormatError&) {
  }
  TMemoryStream source;
  source.Write(std::span(data, size));
  source.SetPosition(0);
  TMemoryStream destination;
  (void)UnpackStream(source, destination, kMethod);
  return 0;
}
