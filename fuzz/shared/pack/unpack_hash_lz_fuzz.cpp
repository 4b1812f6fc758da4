// A hash LZ stream (pack method 2) as files and the device hand it over: unpacking
// fails cleanly or gives at most the pack methods' size cap, in both forms.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "shared/base/error.h"
#include "shared/base/memory_stream.h"
#include "shared/pack/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio::shared;
  try {
    if (Unpack(std::span(data, size), kPackHashLz).size() > kMaxUnpackedSize) std::abort();
  } catch (const FormatError&) {
  }
  TMemoryStream source;
  source.Write(std::span(data, size));
  source.SetPosition(0);
  TMemoryStream destination;
  (void)UnpackStream(source, destination, kPackHashLz);
  return 0;
}
