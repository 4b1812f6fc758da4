// Codec exports of the test codec: any file named *.tst decodes into two
// segments; Encode accepts any non-empty list.
#include <string>

#include "tests/shared/plugin_host/plugins/fixture.h"

using surpio::testplugin::CountCall;
using surpio::testplugin::Live;
using surpio::testplugin::TInstance;

// Both segment vectors are cleared before the argument checks, so any call with a live handle
// drops the previous Decode result even when it fails. The pointer written to segments->Segments
// points into instance-owned storage. It stays valid until the next Decode on this handle or until
// Close.
extern "C" SURPIO_EXPORT std::int32_t Decode(void* handle, const char16_t* fileName,
                                             surpio::shared::TAppSegments* segments) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr) return surpio::shared::kCodecBadHandle;
  instance->Segments.clear();
  instance->SegmentData.clear();
  if (fileName == nullptr || segments == nullptr) return surpio::shared::kCodecError;
  try {
    const std::u16string name(fileName);
    // The suffix test is exact and case-sensitive: "a.tst" passes, while "a.TST" fails. Names
    // shorter than four characters fail before compare runs, so compare never gets an offset past
    // the end.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, u".tst") != 0) {
      return surpio::shared::kCodecFileMissing;
    }
    // There are two fixed segments of 4 and 2 bytes. Their buffers live in SegmentData, so the
    // Data pointers stored below stay valid as long as SegmentData is not cleared.
    instance->SegmentData = {{1, 2, 3, 4}, {5, 6}};
    std::uint32_t address = 0x1000;
    for (auto& data : instance->SegmentData) {
      const auto length = static_cast<std::uint32_t>(data.size());
      instance->Segments.push_back({address, length, 0, data.data()});
      // Start addresses step by 0x100, giving 0x1000 for the first segment and 0x1100 for the
      // second.
      address += 0x100;
    }
    segments->Count = static_cast<std::uint32_t>(instance->Segments.size());
    segments->Segments = instance->Segments.data();
    return surpio::shared::kCodecOk;
  } catch (...) {
    return surpio::shared::kCodecError;
  }
}

// Sums the bytes of every segment into Property1 so a test can see them read.
extern "C" SURPIO_EXPORT std::int32_t Encode(
    void* handle, const char16_t* fileName, const surpio::shared::TAppSegments* segments) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr) return surpio::shared::kCodecBadHandle;
  if (fileName == nullptr || segments == nullptr || segments->Count == 0 ||
      segments->Segments == nullptr) {
    return surpio::shared::kCodecError;
  }
  // With the two segments Decode produces, the sum is 1+2+3+4+5+6 = 21. A test can read that back
  // through PropGet index 1.
  std::intptr_t sum = 0;
  for (std::uint32_t i = 0; i < segments->Count; ++i) {
    // Only Length and Data of each copied segment are read; the address is ignored.
    const surpio::shared::TAppSegment segment = segments->Segments[i];
    for (std::uint32_t j = 0; j < segment.Length; ++j) sum += segment.Data[j];
  }
  instance->Property1 = sum;
  return surpio::shared::kCodecOk;
}

extern "C" SURPIO_EXPORT const char* GetDefaultExtension() noexcept {
  CountCall();
  // The pattern includes the asterisk and is a static literal, so callers must not free it.
  return "*.tst";
}

extern "C" SURPIO_EXPORT const char16_t* GetFileFilter() noexcept {
  CountCall();
  return u"Test files (*.tst)|*.tst";
}
