#pragma once
// The packed debug information of a target: taken from its cache file in
// the project folder when there is a sound one, else uploaded from the
// target in chunks of at most 128 bytes (progress of kind 2) and cached. A
// blob is checked (size field and CRC) before it is cached or marked valid;
// a cache file that fails the check is deleted and the blob uploaded again.
// The result goes into the target record (DebugInfoData, DebugInfoValid).
//
// Worker thread only; the target lock is held only to read and store the
// record's fields.

#include <cstdint>
#include <optional>
#include <vector>

namespace surpio::runtime {

class TComPluginLookup;
class TComTargetAccess;
class TComThread;

class TComDebugInfoUpload {
 public:
  // Largest chunk of one upload call.
  static constexpr std::int32_t kMaxChunk = 128;

  // All three must outlive this object.
  TComDebugInfoUpload(TComThread& thread, TComTargetAccess& target, TComPluginLookup& plugins)
      : FThread(thread), FTarget(target), FPlugins(plugins) {}

  // True when the blob was taken from the cache or the target. A target
  // without debug information ends with none and no message.
  bool UploadDebugInfo(std::int32_t systemId);

 private:
  struct TBlobPlace;
  // Every chunk read and the blob sound: the blob; otherwise one message.
  std::optional<std::vector<std::uint8_t>> UploadDebugInfoBlob(std::int32_t systemId,
                                                               const TBlobPlace& place);
  // The chunk size: the codec's segment size, else the profile's maximum
  // collection size; at most kMaxChunk, in whole address units. 0 when the
  // size asked for is below 1.
  std::int32_t ChunkSize(std::int32_t systemId, const TBlobPlace& place);

  TComThread& FThread;
  TComTargetAccess& FTarget;
  TComPluginLookup& FPlugins;
};

}  // namespace surpio::runtime
