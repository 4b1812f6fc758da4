/*
 * Fills a target record's debug-information fields. UploadDebugInfo copies where the blob lies out
 * of the record, tries the project-folder cache first, and otherwise falls back to
 * UploadDebugInfoBlob. That method reads the target in chunks sized by ChunkSize, and
 * BlobFaultText checks what comes back. A sound blob, whether cached or uploaded, is stored with
 * DebugInfoValid true. On every other path the record gets an empty blob and false. A fresh upload
 * is saved to the cache when the record names a cache file; the save's outcome is reported but
 * never changes the result.
 */
#include "runtime/kernel/com_debug_info_upload.h"

#include <algorithm>
#include <string>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_app_codec.h"
#include "runtime/kernel/com_comm_log.h"
#include "runtime/kernel/com_plugin_lookup.h"
#include "runtime/kernel/com_progress.h"
#include "runtime/kernel/com_target_access.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/debug_info_blob.h"
#include "runtime/kernel/debug_info_cache.h"
#include "shared/target_info/target_system.h"

namespace surpio::runtime {

// Where the blob of a target lies, read from its record once.
struct TComDebugInfoUpload::TBlobPlace {
  bool HasDebugInfo = false;
  // Start of the blob in target address units; each chunk moves it on by chunk / bytesPerAddress.
  std::uint32_t Address = 0;
  // Length in bytes; it sizes the upload buffer and is handed to the cache load.
  std::uint32_t Size = 0;
  std::string CodecId;
  std::string CodecConfig;
  std::string CacheFile;  // empty: no cache
};

namespace {

// The codec's segment-size property.
constexpr std::uint32_t kPropSegmentSize = 1;

// The message of a blob that fails its check; empty for a sound one.
std::string BlobFaultText(std::span<const std::uint8_t> blob) {
  // A size fault gets the size message; any other fault gets the CRC message.
  const auto fault = CheckDebugInfoBlob(blob);
  if (!fault) return {};
  return res::Text(*fault == TDebugInfoBlobFault::Size ? res::serrdebuginfosize
                                                       : res::serrdebuginfocrc);
}

}  // namespace

bool TComDebugInfoUpload::UploadDebugInfo(std::int32_t systemId) {
  // Fetched outside the lambda, so that the lambda only copies record fields.
  const std::string projectDirectory = FThread.GetProjectDirectory();
  const TBlobPlace place = FThread.WithTarget(systemId, [&](const shared::TTargetSystem& target) {
    return TBlobPlace{target.HasDebugInfo(), target.DebugInfoAddress,
                      target.DebugInfoSize,  target.AppCodecId,
                      target.AppCodecConfig, DebugInfoCacheFile(projectDirectory, target)};
  });
  bool ok = false;
  std::vector<std::uint8_t> blob;
  if (place.HasDebugInfo) {
    FThread.FireMessage(kLevelInfo, res::Text(res::scominfdebuginfodetected));
    // A cache that loads is still checked before it is used; a cache that does not load goes
    // straight to the upload below.
    if (auto cached = LoadDebugInfoCache(place.CacheFile, place.Size)) {
      if (BlobFaultText(*cached).empty()) {
        ok = true;
        blob = std::move(*cached);
        FThread.FireMessage(kLevelInfo,
                            res::Format(res::scominfdebuginfoloadedfromddp, place.CacheFile));
      } else {
        // A damaged cache would be loaded on every connect: it goes, and the
        // target's own blob replaces it.
        DeleteDebugInfoCache(place.CacheFile);
      }
    }
    // Reached when there was no cache file, it did not load, or it failed its check.
    if (!ok) {
      if (auto uploaded = UploadDebugInfoBlob(systemId, place)) {
        ok = true;
        blob = std::move(*uploaded);
        // An empty name means no cache. A failed save is reported as an error, but ok stays true
        // because the blob itself is sound.
        if (!place.CacheFile.empty()) {
          if (SaveDebugInfoCache(place.CacheFile, blob)) {
            FThread.FireMessage(kLevelInfo,
                                res::Format(res::scominfdebuginfosavedtoddp, place.CacheFile));
          } else {
            FThread.FireMessage(kLevelError,
                                res::Format(res::scomerrdebuginfosavedtoddp, place.CacheFile));
          }
        }
      }
    }
  }
  // Runs on every path, including a target without debug information, so any earlier blob is
  // replaced, by an empty one when ok is false.
  FThread.WithTarget(systemId, [&](shared::TTargetSystem& target) {
    target.DebugInfoData = std::move(blob);
    target.DebugInfoValid = ok;
  });
  return ok;
}

// Example: the codec gives 200 and the target has 2 bytes per address, so min(200, 128) = 128 and
// 128 % 2 = 0, giving 128. With 3 bytes per address the result is 128 - 2 = 126.
std::int32_t TComDebugInfoUpload::ChunkSize(std::int32_t systemId, const TBlobPlace& place) {
  std::int64_t chunk = FThread.WithComProfile(
      systemId, [](const TComProfile& profile) { return profile.MaxCollectionSize(); });
  // A codec that is found and opens replaces the profile's size even when it gives 0 or less, and
  // then the result is 0.
  if (TComAppCodec* codec = FPlugins.FindAppCodec(place.CodecId)) {
    const TComCodecInstance instance(*codec);
    if (instance.Opened()) {
      // The configuration first: the segment size it sets is the one meant.
      codec->PropLoad(instance.Handle(), place.CodecConfig);
      chunk = codec->PropGet(instance.Handle(), kPropSegmentSize);
    }
  }
  if (chunk < 1) return 0;
  chunk = std::min<std::int64_t>(chunk, kMaxChunk);
  // Whole address units, so that the next chunk's address is exact.
  const std::int64_t bytesPerAddress = std::max<std::int32_t>(FThread.BytesPerAddress(), 1);
  // The max keeps at least one unit: a chunk of 1 with 4 bytes per address would round down to 0
  // and becomes 4.
  return static_cast<std::int32_t>(std::max(chunk - chunk % bytesPerAddress, bytesPerAddress));
}

std::optional<std::vector<std::uint8_t>> TComDebugInfoUpload::UploadDebugInfoBlob(
    std::int32_t systemId, const TBlobPlace& place) {
  if (!place.HasDebugInfo) return std::nullopt;
  const std::string caption = res::Text(res::scominfdebuginfouploading);
  FThread.FireMessage(kLevelInfo, caption);
  // A chunk size of 0 means nothing can be read, so it is reported as an upload failure before any
  // plug-in call.
  const std::int32_t chunk = ChunkSize(systemId, place);
  if (chunk < 1) {
    FThread.FireMessage(kLevelError, res::Text(res::scomerrdebuginfoupload));
    return std::nullopt;
  }
  const auto bytesPerAddress =
      static_cast<std::uint32_t>(std::max<std::int32_t>(FThread.BytesPerAddress(), 1));
  // Example: a size of 300 with chunk 128 gives 3 chunks of 128, 128 and 44 bytes. A size of 0
  // gives 0 chunks, and only the check below decides.
  const std::uint32_t count = (place.Size + chunk - 1) / static_cast<std::uint32_t>(chunk);
  const std::int32_t tries = FThread.WithComProfile(
      systemId, [](const TComProfile& profile) { return profile.ReadRetryCount(); });
  // Zero-filled to the full size; each chunk reads into its own slice at offset.
  std::vector<std::uint8_t> buffer(place.Size, 0);
  std::uint32_t address = place.Address;
  std::uint32_t offset = 0;
  std::uint32_t done = 0;
  TComProgress progress(FThread, kProgressDebugInfoUpload);
  progress.Begin(caption, static_cast<std::int32_t>(count));
  while (done < count && !FThread.Abort()) {
    // Only the last chunk is shorter; in the example above, offset 256 leaves 44 bytes.
    const std::uint32_t length = std::min<std::uint32_t>(chunk, place.Size - offset);
    bool ok = false;
    // A profile retry count of 0 or less makes no attempt, so the first chunk fails.
    for (std::int32_t i = 0; i < tries && !ok; ++i) {
      ok = FTarget.PluginUpload(systemId, address, std::span(buffer).subspan(offset, length));
      // Each attempt sets the idle-round flag when no plug-in call was made, and counts as one
      // transfer.
      FThread.SetIdleRound(!FThread.PluginCalled());
      FThread.CountTransfer();
    }
    if (!ok) break;
    // Advances in address units: a 128-byte chunk at 2 bytes per address moves the address by 64.
    address += static_cast<std::uint32_t>(chunk) / bytesPerAddress;
    offset += static_cast<std::uint32_t>(chunk);
    progress.Step(static_cast<std::int32_t>(done));
    ++done;
  }
  progress.End();
  // Checked before the count, so an abort that comes after the last chunk still discards the blob
  // with the terminated message.
  if (FThread.Abort()) {
    FThread.FireMessage(kLevelError, res::Text(res::scomerrterminated));
    return std::nullopt;
  }
  // Without an abort, a short count means a chunk failed on every try.
  if (done < count) {
    FThread.FireMessage(kLevelError, res::Text(res::scomerrdebuginfoupload));
    return std::nullopt;
  }
  // What the target holds must be a blob before it is kept or cached.
  if (const std::string fault = BlobFaultText(buffer); !fault.empty()) {
    FThread.FireMessage(kLevelError, fault);
    return std::nullopt;
  }
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfdebuginfouploaded));
  return buffer;
}

}  // namespace surpio::runtime
