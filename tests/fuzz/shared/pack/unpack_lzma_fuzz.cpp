// An LZMA-alone stream (pack method 1) as files and the device hand it over.
// A few dozen bytes may unpack to the full 256 MiB cap, which takes seconds
// under the sanitizers, so the stream decoder runs with a 1 MiB cap (its
// limit checks are the same); the method's own entries get the streams
// that announce a size within that cap.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shared/base/error.h"
#include "shared/base/memory_stream.h"
#include "shared/pack/lzma_alone.h"
#include "shared/pack/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio::shared;
  constexpr std::size_t kCap = std::size_t{1} << 20;
  const std::span<const std::uint8_t> packed(data, size);
  try {
    std::size_t consumed = 0;
    if (detail::LzmaDecompressUpTo(packed, kCap, &consumed).size() > kCap || consumed > size)
      std::abort();
  } catch (const FormatError&) {
  }
  if (size < kLzmaHeaderSize) return 0;
  std::uint64_t announced = 0;
  for (int i = 0; i < 8; ++i) announced |= std::uint64_t{data[5 + i]} << (8 * i);
  if (announced > kCap) return 0;
  try {
    (void)Unpack(packed, kPackLzma);
  } catch (const FormatError&) {
  }
  TMemoryStream source;
  source.Write(packed);
  source.SetPosition(0);
  TMemoryStream destination;
  (void)UnpackStream(source, destination, kPackLzma);
  return 0;
}
