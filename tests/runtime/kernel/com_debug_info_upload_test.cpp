// Debug-information upload: chunks and their addresses, the cache file (hit,
// miss, damaged), and blobs that fail their check.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/base/byte_order.h"
#include "shared/base/crc16.h"
#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::Bytes;
using Texts = std::vector<std::string>;

// Device address where the blob is placed and reported.
constexpr std::uint32_t kBlobAddress = 0x00120000;

// A blob of size bytes whose size field and CRC hold (its payload is not
// unpacked on the way).
Bytes MakeBlob(std::uint32_t size) {
  Bytes blob(size);
  // Bytes from 8 on get a fill that wraps at 256; bytes 6 and 7 stay zero.
  for (std::uint32_t i = 8; i < size; ++i) blob[i] = static_cast<std::uint8_t>(i * 13);
  shared::StoreLe(size, 4, blob);
  // The CRC covers only bytes from offset 8, so storing the size and then the CRC in the header
  // leaves it unchanged.
  const std::uint16_t crc = shared::Crc16Of(std::span(blob).subspan(8), 0x1021, 0);
  shared::StoreLe(crc, 2, std::span(blob).subspan(4, 2));
  return blob;
}

struct TBlobRig : test::TOpsRig {
  Bytes Blob;

  // The device holds blob; the project folder is folder (empty: none).
  TBlobRig(
      Bytes blob, const std::string& folder,
      const std::function<void(TComProfile&)>& edit = [](TComProfile&) {})
      : Blob(std::move(blob)) {
    SetProfile(edit);
    Thread->SetProjectDirectory(folder);
    Target.Reported.DebugInfoAddress = kBlobAddress;
    Target.Reported.DebugInfoSize = static_cast<std::uint32_t>(Blob.size());
    // The reported CRC is read back from the blob's header, so device memory and report agree
    // unless a case changes the memory afterwards.
    Target.Reported.DebugInfoCRC =
        static_cast<std::uint32_t>(shared::LoadLe(std::span(Blob).subspan(4), 2));
    Target.Poke(kBlobAddress, Blob);
  }

  void ConnectAndUpload() {
    // The upload runs as part of the connect, so no separate upload call is made here.
    Ops->Reopen(0);
    ASSERT_TRUE(Ops->DoConnect(0, true));
  }
  [[nodiscard]] Texts Uploads() const {
    Texts calls;
    for (const std::string& call : Calls()) {
      // Keeps only the plug-in calls that start with Upload.
      if (call.rfind("Upload", 0) == 0) calls.push_back(call);
    }
    return calls;
  }
  [[nodiscard]] std::string CacheFile(const std::string& folder) {
    // The folder is expected to end with a separator, since the subfolder is appended directly.
    return folder + "metadata/debug_info/" + Record().DdpFileName();
  }
};

TEST(ComDebugInfoUpload, UploadsInChunksCachesAndLoadsTheCacheNextTime) {
  test::TTempFolder project;
  const Bytes blob = MakeBlob(300);
  {
    TBlobRig rig(blob, project.Folder());
    rig.ConnectAndUpload();
    // 300 bytes in 128-byte chunks: 128 at 0x120000, 128 at 0x120080, then the remaining 44 at
    // 0x120100.
    EXPECT_EQ(rig.Uploads(),
              (Texts{"Upload 0x00120000 128", "Upload 0x00120080 128", "Upload 0x00120100 44"}));
    const shared::TTargetSystem record = rig.Record();
    EXPECT_TRUE(record.DebugInfoValid);
    EXPECT_EQ(record.DebugInfoData, blob);
    const std::string cache = rig.CacheFile(project.Folder());
    EXPECT_EQ(test::ReadFile(cache), blob);
    EXPECT_EQ(rig.MessagesAt(5),
              (Texts{"Debug info detected on target.", "Uploading debug info from target...",
                     "Debug info has been successfuly uploaded.",
                     "Debug info has been saved to backup file \"" + cache + "\"."}));
    EXPECT_EQ(rig.Events.CountCommands(ccUploadDebugInfo), 1);
    ASSERT_EQ(rig.Events.Progress.size(), 5u);
    EXPECT_EQ(rig.Events.Progress[0].Kind, 2);
    EXPECT_EQ(rig.Events.Progress[0].Value, 3);
    // The same information again: nothing to fetch.
    rig.Forget();
    // Rereading target info with the same address, size and CRC starts no new upload.
    ASSERT_TRUE(rig.Ops->ReadTargetInfo(0, true));
    EXPECT_TRUE(rig.Uploads().empty());
    EXPECT_EQ(rig.Events.CountCommands(ccUploadDebugInfo), 0);
  }
  // A second rig on the same folder finds the cache file and loads it instead of uploading.
  TBlobRig rig(blob, project.Folder());
  rig.ConnectAndUpload();
  EXPECT_TRUE(rig.Uploads().empty());
  const std::string cache = rig.CacheFile(project.Folder());
  EXPECT_EQ(rig.MessagesAt(5).back(),
            "Debug info has been loaded from backup file \"" + cache + "\".");
  EXPECT_EQ(rig.Record().DebugInfoData, blob);
  // A fresh upload asked for: the cache goes and is written again.
  rig.Thread->DeleteDebugInfoBackup(0);
  EXPECT_FALSE(std::filesystem::exists(cache));
  rig.Forget();
  rig.Ops->UploadDebugInfo(0);
  EXPECT_EQ(rig.Uploads().size(), 3u);
  EXPECT_EQ(test::ReadFile(cache), blob);
}

TEST(ComDebugInfoUpload, ChunkSizes) {
  struct TCase {
    const char* Name;
    std::int32_t BytesPerAddress;
    std::string CodecConfig;  // empty: no codec
    Texts Uploads;
  };
  // Three bytes per address with a 100-byte segment: 100 / 3 gives 33 units, so chunks of 99 bytes
  // advance the address by 0x21, and 300 - 3 * 99 leaves a last chunk of 3 at 0x63.
  const TCase cases[] = {
      {"TwoBytesPerAddressAdvanceBySixtyFour",
       2,
       "",
       {"Upload 0x00120000 128", "Upload 0x00120040 128", "Upload 0x00120080 44"}},
      {"TheCodecsSegmentSize",
       1,
       "<size>100</size>",
       {"Upload 0x00120000 100", "Upload 0x00120064 100", "Upload 0x001200C8 100"}},
      // Whole address units: 100 bytes at three bytes per address is 99.
      {"ChunksOfWholeAddressUnits",
       3,
       "<size>100</size>",
       {"Upload 0x00120000 99", "Upload 0x00120021 99", "Upload 0x00120042 99",
        "Upload 0x00120063 3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBlobRig rig(MakeBlob(300), "");
    // Bytes per address scales the address step, not the chunk length: with two, 128-byte chunks
    // advance by 0x40.
    rig.Thread->SetBytesPerAddress(c.BytesPerAddress);
    if (!c.CodecConfig.empty()) {
      rig.Thread->SetTargetAppCodecId(0, test::kCodecId);
      rig.Thread->SetTargetAppCodecConfig(0, c.CodecConfig);
    }
    rig.ConnectAndUpload();
    EXPECT_EQ(rig.Uploads(), c.Uploads);
    // The fake device addresses bytes, so only one byte per address reads
    // the blob back whole.
    if (c.BytesPerAddress == 1) {
      EXPECT_TRUE(rig.Record().DebugInfoValid);
    }
  }
}

TEST(ComDebugInfoUpload, ADamagedCacheFileIsReplacedByTheTargetsBlob) {
  test::TTempFolder project;
  const Bytes blob = MakeBlob(200);
  TBlobRig rig(blob, project.Folder());
  // The cache name is built from the same address, size and CRC the device reports, so the damaged
  // file sits exactly where the connect looks.
  const std::string cache = project.Folder() + "metadata/debug_info/" + [&] {
    shared::TTargetSystem t;
    t.DebugInfoAddress = kBlobAddress;
    t.DebugInfoSize = 200;
    t.DebugInfoCRC = rig.Target.Reported.DebugInfoCRC;
    return t.DdpFileName();
  }();
  std::filesystem::create_directories(project.Folder() + "metadata/debug_info");
  Bytes damaged = blob;
  // Flipping one byte makes the cached file fail its check; it is replaced silently by an upload
  // of 200 bytes in two chunks, 128 and 72.
  damaged[100] ^= 0xFF;
  test::WriteFile(cache, damaged);
  rig.ConnectAndUpload();
  EXPECT_EQ(rig.Uploads().size(), 2u);
  EXPECT_EQ(test::ReadFile(cache), blob);
  EXPECT_EQ(rig.Record().DebugInfoData, blob);
  EXPECT_TRUE(rig.MessagesAt(1).empty());
}

TEST(ComDebugInfoUpload, FailuresLeaveNoBlobAndOneMessage) {
  struct TCase {
    const char* Name;
    std::function<void(TBlobRig&)> Setup;
    std::string Message;
  };
  // Byte 20 of the blob holds 20 * 13 = 260, which wraps to 4, so poking 0 there breaks the CRC.
  const TCase cases[] = {
      {"BadCrcOnTheTarget", [](TBlobRig& rig) { rig.Target.Poke(kBlobAddress + 20, Bytes{0}); },
       "Debug info CRC error!"},
      {"NoTries",
       [](TBlobRig& rig) { rig.SetProfile([](TComProfile& p) { p.SetReadRetryCount(0); }); },
       "Kernel error: Error while uploading debug info!"},
      {"ChunkBelowOne",
       [](TBlobRig& rig) {
         rig.Thread->SetTargetAppCodecId(0, test::kCodecId);
         rig.Thread->SetTargetAppCodecConfig(0, "<size>0</size>");
       },
       "Kernel error: Error while uploading debug info!"},
      {"ChunkFails", [](TBlobRig& rig) { rig.Target.FailNext("Upload", 100); },
       "Kernel error: Error while uploading debug info!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTempFolder project;
    TBlobRig rig(MakeBlob(300), project.Folder());
    // Each case gets a fresh folder and rig, and its setup runs before the connect.
    c.Setup(rig);
    rig.ConnectAndUpload();
    EXPECT_EQ(rig.MessagesAt(1), (Texts{c.Message}));
    EXPECT_FALSE(rig.Record().DebugInfoValid);
    EXPECT_TRUE(rig.Record().DebugInfoData.empty());
    // No failure may create the metadata folder, so a failed upload leaves no cache behind.
    EXPECT_FALSE(std::filesystem::exists(project.Folder() + "metadata"));
  }
}

// A cache that cannot be written costs its message, not the blob.
TEST(ComDebugInfoUpload, ACacheThatCannotBeWrittenIsReported) {
  test::TTempFolder project;
  // A file named metadata stands where the cache folder must be created, so saving fails while the
  // uploaded blob stays valid.
  test::WriteFile(project.File("metadata"), Bytes{1});  // a file where the folder goes
  TBlobRig rig(MakeBlob(100), project.Folder());
  rig.ConnectAndUpload();
  EXPECT_TRUE(rig.Record().DebugInfoValid);
  EXPECT_EQ(rig.MessagesAt(1),
            (Texts{"Kernel error: Debug info could not be saved to backup file \"" +
                   rig.CacheFile(project.Folder()) + "\"!"}));
}

TEST(ComDebugInfoUpload, WithoutAProjectFolderNothingIsCached) {
  // An empty folder means no cache: no error, and the upload message is the last one.
  TBlobRig rig(MakeBlob(100), "");
  rig.ConnectAndUpload();
  EXPECT_TRUE(rig.Record().DebugInfoValid);
  EXPECT_TRUE(rig.MessagesAt(1).empty());
  EXPECT_EQ(rig.MessagesAt(5).back(), "Debug info has been successfuly uploaded.");
}

TEST(ComDebugInfoUpload, TargetsWithoutDebugInformationGetNoUpload) {
  TBlobRig rig(MakeBlob(100), "");
  // With this reported size no upload is made, on connect or on an explicit UploadDebugInfo, and
  // the explicit call stays silent.
  rig.Target.Reported.DebugInfoSize = 0x100000;
  rig.ConnectAndUpload();
  EXPECT_TRUE(rig.Uploads().empty());
  EXPECT_EQ(rig.Events.CountCommands(ccUploadDebugInfo), 0);
  rig.Forget();
  rig.Ops->UploadDebugInfo(0);
  EXPECT_TRUE(rig.Events.Messages.empty());
  EXPECT_FALSE(rig.Record().DebugInfoValid);
}

}  // namespace
}  // namespace surpio::runtime
