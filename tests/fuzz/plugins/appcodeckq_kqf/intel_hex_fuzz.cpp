// Intel HEX text as a package carries it. The first byte is the segment size
// (signed: sizes below 1 fall back); the rest is the text. Every segment must
// hold at least one and at most that many bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugins/appcodeckq_kqf/intel_hex.h"
#include "shared/base/error.h"
#include "shared/plugin/plugin_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio;
  if (size == 0) return 0;
  const auto segmentSize = static_cast<std::int32_t>(static_cast<std::int8_t>(data[0]));
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  codec::TSegmentList list;
  try {
    if (codec::IntelHex::ReadSegments(text, segmentSize, list) != shared::kCodecOk) {
      if (!list.Empty()) std::abort();
      return 0;
    }
  } catch (const shared::FormatError&) {
    if (!list.Empty()) std::abort();
    return 0;
  }
  const std::uint32_t limit = segmentSize < 1 ? codec::IntelHex::kFallbackSegmentSize
                                              : static_cast<std::uint32_t>(segmentSize);
  for (const shared::TAppSegment& segment : list.Segments()) {
    if (segment.Length == 0 || segment.Length > limit) std::abort();
  }
  return 0;
}
