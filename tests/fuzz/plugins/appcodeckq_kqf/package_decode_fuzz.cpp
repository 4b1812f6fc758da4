// A firmware package file as the codec decodes it: any bytes give one of the
// codec's codes, and a list comes back only with code 0.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "plugins/appcodeckq_kqf/firmware_package.h"
#include "shared/plugin/plugin_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio;
  codec::TSegmentList list;
  const std::int32_t code =
      codec::FirmwarePackage::DecodeImage(std::span(data, size), codec::TSettings{}, list);
  if (code != shared::kCodecOk && !list.Empty()) std::abort();
  for (const shared::TAppSegment& segment : list.Segments()) {
    if (segment.Length == 0 || segment.Length > 128) std::abort();
  }
  return 0;
}
