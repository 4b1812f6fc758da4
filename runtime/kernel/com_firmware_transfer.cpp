/*
 * Carries out firmware download and upload through the application codec that the target record
 * names. Both commands start with OpenTargetCodec, which runs the readiness, feature and codec
 * checks and opens one codec instance for the command. DoDownload decodes the package into a
 * kernel-owned copy, may append params.Data and sort, and only then enters the boot loader, sends
 * each segment with retries and resets the target. DoUpload reads the range in blocks into buffers
 * it owns and hands the codec a segment list over them to encode. Fail reports each failure once
 * and yields the command's false result.
 */
#include "runtime/kernel/com_firmware_transfer.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_app_codec.h"
#include "runtime/kernel/com_comm_log.h"
#include "runtime/kernel/com_plugin_lookup.h"
#include "runtime/kernel/com_progress.h"
#include "runtime/kernel/com_target_access.h"
#include "runtime/kernel/com_thread.h"
#include "shared/base/app_segment_list.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/target_info/target_system.h"

namespace surpio::runtime {
namespace {

// Segment size a codec gives none for.
constexpr std::uint32_t kDefaultBlock = 16;
// The codec's segment-size property.
constexpr std::uint32_t kPropSegmentSize = 1;

// A segment list the kernel owns (deep copies), freed when it goes.
class TOwnedSegments {
 public:
  TOwnedSegments() = default;
  // Frees whatever AppSegmentsCopy put into the list when the owning command returns, on success
  // and failure alike.
  ~TOwnedSegments() { shared::AppSegmentsFree(FList); }
  // Not copyable, so the list is freed by exactly one owner.
  TOwnedSegments(const TOwnedSegments&) = delete;
  TOwnedSegments& operator=(const TOwnedSegments&) = delete;

  [[nodiscard]] shared::TAppSegments& List() noexcept { return FList; }
  [[nodiscard]] std::span<shared::TAppSegment> Segments() noexcept {
    // A null segment pointer gives an empty span instead of a span over null.
    return FList.Segments != nullptr ? std::span(FList.Segments, FList.Count)
                                     : std::span<shared::TAppSegment>();
  }

 private:
  shared::TAppSegments FList{0, nullptr};
};

bool PackageExists(const std::string& path) {
  std::error_code error;
  // The error_code overload makes a path that cannot be examined count as missing instead of
  // throwing.
  return std::filesystem::is_regular_file(path, error);
}

// The failure's one message; the command's result.
bool Fail(TComThread& thread, const std::string& text) {
  thread.FireMessage(kLevelError, text);
  return false;
}

// The target's codec with an instance open for one command.
struct TOpenCodec {
  // When null, the failed check was already reported, so callers return false without a second
  // message.
  TComAppCodec* Codec = nullptr;  // null: refused, and reported
  // Instance can be set while Codec is null, when the instance did not open.
  std::unique_ptr<TComCodecInstance> Instance;
  std::string Config;  // the target's configuration text for it
};

// The checks both commands start with, in order: the target is ready, its
// features have one of the bits of feature (else featureMissing), it names a
// codec and an instance of it opens. The first that fails is reported.
TOpenCodec OpenTargetCodec(TComThread& thread, TComPluginLookup& plugins, std::int32_t systemId,
                           std::uint32_t feature, res::TResString featureMissing) {
  TOpenCodec open;
  if (!thread.IsSystemReady(systemId)) {
    Fail(thread, res::Format(res::scomerrtargetdisconnected, systemId));
    return open;
  }
  // Any one bit is enough: the download passes the boot-loader and download bits, so a target with
  // just one of them passes.
  if ((thread.GetFeatures(systemId) & feature) == 0) {
    Fail(thread, res::Text(featureMissing));
    return open;
  }
  // Id and configuration are copied out of the record before the plug-in lookup.
  const auto [id, config] = thread.WithTarget(systemId, [](const shared::TTargetSystem& target) {
    return std::pair(target.AppCodecId, target.AppCodecConfig);
  });
  TComAppCodec* codec = plugins.FindAppCodec(id);
  if (codec == nullptr) {
    Fail(thread, res::Text(res::scomerrnoappcodec));
    return open;
  }
  open.Instance = std::make_unique<TComCodecInstance>(*codec);
  if (!open.Instance->Opened()) {
    Fail(thread, res::Format(res::scomerrdownloadappcodec, codec->Description()));
    return open;
  }
  // Codec is set last, so it is non-null only when every check passed.
  open.Codec = codec;
  open.Config = config;
  return open;
}

}  // namespace

bool TComFirmwareTransfer::DoDownload(const TDataPathParams& params) {
  const std::int32_t systemId = params.SystemID;
  const std::string& path = params.Path;
  const TOpenCodec open = OpenTargetCodec(FThread, FPlugins, systemId,
                                          shared::kFeatureBootLoader | shared::kFeatureDownload,
                                          res::scomerrfeaturedownload);
  if (open.Codec == nullptr) return false;
  TComAppCodec* codec = open.Codec;
  void* handle = open.Instance->Handle();
  // The features as the application reports them decide about the reset.
  const std::uint32_t features = FThread.GetFeatures(systemId);
  // Checked after the codec opens, so a missing codec is reported ahead of a missing file.
  if (!PackageExists(path))
    return Fail(FThread, res::Format(res::scomerrdownloadfilenotfound, path));

  // Everything about the package is settled before the target leaves its
  // application: a bad package never leaves it in the boot loader.
  codec->PropLoad(handle, open.Config);
  shared::TAppSegments decoded{0, nullptr};
  if (codec->Decode(handle, path, decoded) != shared::kCodecOk) {
    return Fail(FThread, res::Format(res::scomerrdownloaddecode, codec->Description(), path));
  }
  // A decode that succeeds but yields no segments is refused while the target is still in its
  // application.
  if (decoded.Count == 0 || decoded.Segments == nullptr) {
    return Fail(FThread, res::Format(res::scomerrdownloadnosegments, path));
  }
  TOwnedSegments segments;
  // All later changes, the appended bytes and the sort, go to this copy held by segments.
  shared::AppSegmentsCopy(segments.List(), decoded);
  // Example: a codec segment size of 64 and a longest segment of 256 give a block of 256. When
  // both are 0 the block is 16. With 10 bytes of data, the block passed is 10.
  if (!params.Data.empty()) {
    const shared::TAppSegmentsBounds bounds = shared::AppSegmentsBounds(segments.List());
    const std::intptr_t property = codec->PropGet(handle, kPropSegmentSize);
    std::uint64_t block = property > 0 ? static_cast<std::uint64_t>(property) : 0;
    if (bounds.Longest >= block) block = bounds.Longest;
    if (block == 0) block = kDefaultBlock;
    // The data goes at the end of the highest decoded segment, so it follows the application.
    shared::AppSegmentsAddBytes(
        segments.List(), params.Data,
        static_cast<std::uint32_t>(std::min<std::uint64_t>(block, params.Data.size())),
        static_cast<std::uint32_t>(bounds.HighestEnd));
  }
  struct TSettings {
    bool Sort;
    std::int32_t Tries;
  };
  // Sorting and retry count come from one profile access.
  const TSettings settings = FThread.WithComProfile(systemId, [](const TComProfile& profile) {
    return TSettings{profile.SortAppSegments(), profile.WriteRetryCount()};
  });
  if (settings.Sort) {
    // Addresses are unsigned: a segment at 0x80000000 comes after one at 0x10000.
    std::stable_sort(segments.Segments().begin(), segments.Segments().end(),
                     [](const shared::TAppSegment& a, const shared::TAppSegment& b) {
                       return a.Address < b.Address;
                     });
  }

  FThread.FireMessage(kLevelInfo, res::Text(res::scominfresettobootentering));
  // From here on the target has left its application, and every check on the package has already
  // passed.
  if (!FTarget.PluginBootMode(systemId)) return Fail(FThread, res::Text(res::scomerrresettoboot));
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfresettobootentered));
  FThread.FireMessage(kLevelInfo, res::Format(res::scominffiledownloading, path));

  const std::span<shared::TAppSegment> list = segments.Segments();
  TComProgress progress(FThread, kProgressDownload);
  progress.Begin(res::Text(res::scominffiledownloadingcaption),
                 static_cast<std::int32_t>(list.size()));
  std::size_t sent = 0;
  bool failed = false;
  while (sent < list.size() && !FThread.Abort()) {
    const shared::TAppSegment segment = list[sent];
    bool ok = false;
    // A retry count of 0 or less makes no attempt, so the first segment counts as failed.
    for (std::int32_t i = 0; i < settings.Tries && !ok; ++i) {
      ok = FTarget.PluginDownload(systemId, segment.Address, {segment.Data, segment.Length});
      FThread.SetIdleRound(!FThread.PluginCalled());
      FThread.CountTransfer();
    }
    // failed tells a send that failed on every try apart from a loop ended by an abort.
    if (!ok) {
      failed = true;
      break;
    }
    progress.Step(static_cast<std::int32_t>(sent));
    ++sent;
  }
  progress.End();

  // A download that got every segment across is finished, and the device
  // reset into it, also when the thread was told to stop meanwhile.
  if (sent == list.size()) {
    FThread.FireMessage(kLevelInfo, res::Format(res::scominffiledownload, path));
    FThread.FireMessage(kLevelInfo, res::Text(res::scominfresetting));
    // Uses the features read before the boot loader. Without the reset bit, the command succeeds
    // here with no reset call.
    if ((features & shared::kFeatureReset) == 0) return true;
    if (!FTarget.PluginReset(systemId)) return Fail(FThread, res::Text(res::scomerrreset));
    FThread.FireMessage(kLevelInfo, res::Text(res::scominfreset));
    return true;
  }
  // Not every segment was sent and none failed, so the loop ended on an abort.
  if (!failed) return Fail(FThread, res::Text(res::scomerrterminated));
  return Fail(FThread, res::Format(res::scomerrdownload, path));
}

bool TComFirmwareTransfer::DoUpload(const TAddressRangeParams& params) {
  const std::int32_t systemId = params.SystemID;
  const std::string& path = params.Text;
  const TOpenCodec open = OpenTargetCodec(FThread, FPlugins, systemId, shared::kFeatureUpload,
                                          res::scomerrfeatureupload);
  if (open.Codec == nullptr) return false;
  TComAppCodec* codec = open.Codec;
  void* handle = open.Instance->Handle();
  // The configuration first: the segment size it sets is the block size.
  codec->PropLoad(handle, open.Config);
  const std::intptr_t property = codec->PropGet(handle, kPropSegmentSize);
  const std::uint64_t bytesPerAddress =
      static_cast<std::uint64_t>(std::max<std::int32_t>(FThread.BytesPerAddress(), 1));
  // A segment size of 0 or less from the codec falls back to 16.
  std::uint64_t block = property > 0 ? static_cast<std::uint64_t>(property) : kDefaultBlock;
  block = std::min<std::uint64_t>(block, kMaxUploadBytes);
  // Whole address units per block, so that consecutive blocks meet exactly.
  block = std::max(block - block % bytesPerAddress, bytesPerAddress);
  // The range counts address units; each holds bytesPerAddress bytes.
  const std::uint64_t total = std::uint64_t{params.Length()} * bytesPerAddress;
  const std::uint64_t count = (total + block - 1) / block;
  // An empty range gives no blocks; it is refused before the size limit is checked.
  if (count == 0) return Fail(FThread, res::Text(res::scomerruploadnosegments));
  // Refused before any buffer is allocated.
  if (total > kMaxUploadBytes) return Fail(FThread, res::Text(res::scomerrupload));

  // records point into buffers, so both vectors are sized once here and never grown.
  std::vector<std::vector<std::uint8_t>> buffers(count);
  std::vector<shared::TAppSegment> records(count);
  const std::int32_t tries = FThread.WithComProfile(
      systemId, [](const TComProfile& profile) { return profile.ReadRetryCount(); });
  const std::string caption = res::Text(res::scominfappuploading);
  FThread.FireMessage(kLevelInfo, caption);
  TComProgress progress(FThread, kProgressUpload);
  progress.Begin(caption, static_cast<std::int32_t>(count));
  std::uint32_t address = params.StartAddress;
  std::uint64_t offset = 0;
  std::uint64_t done = 0;
  while (done < count && !FThread.Abort()) {
    // Only the last block is shorter.
    const auto length = static_cast<std::uint32_t>(std::min(block, total - offset));
    std::vector<std::uint8_t>& buffer = buffers[done];
    buffer.assign(length, 0);
    // The record is made before the read. A failed read ends the command before Encode, so its
    // zeroed buffer is never encoded.
    records[done] = shared::TAppSegment{address, length, 0, buffer.data()};
    bool ok = false;
    for (std::int32_t i = 0; i < tries && !ok; ++i) {
      ok = FTarget.PluginUpload(systemId, address, buffer);
      FThread.SetIdleRound(!FThread.PluginCalled());
      FThread.CountTransfer();
    }
    if (!ok) break;
    // Moves by whole address units, as the block was rounded to them above.
    address += static_cast<std::uint32_t>(block / bytesPerAddress);
    offset += block;
    progress.Step(static_cast<std::int32_t>(done));
    ++done;
  }
  progress.End();
  // A failure is reported as such only without an abort.
  if (done < count && !FThread.Abort()) return Fail(FThread, res::Text(res::scomerrupload));
  // An abort after the last block still reports terminated, and no file is written.
  if (FThread.Abort()) return Fail(FThread, res::Text(res::scomerrterminated));
  // Here done equals count, so the list covers every block.
  const shared::TAppSegments list{static_cast<std::uint32_t>(count), records.data()};
  if (codec->Encode(handle, path, list) != shared::kCodecOk) {
    return Fail(FThread, res::Format(res::scomerruploadencode, codec->Description(), path));
  }
  FThread.FireMessage(kLevelInfo, res::Format(res::scominfappupload, path));
  return true;
}

}  // namespace surpio::runtime
