// Long operations on a running worker when the thread shuts down meanwhile:
// a collection read stops between areas, a collection write keeps what it
// did not write, a download stops after its current segment (and is reset
// only when that was the last), an upload writes no package.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "shared/base/address_value.h"
#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::Bytes;

// Holds the worker inside the call named call until the thread aborts.
struct TAbortAt {
  std::atomic<bool> Reached{false};

  void Arm(test::TOpsRig& rig, const std::string& call) {
    rig.Target.During = [this, &rig, call](const std::string& current) {
      if (current != call || Reached.exchange(true)) return;
      ASSERT_TRUE(test::WaitUntil([&] { return rig.Thread->Abort(); }));
    };
  }
  // Starts the worker, queues the command, and shuts the thread down once
  // the worker is held.
  void Run(test::TOpsRig& rig, TComCommandCode code, std::unique_ptr<TComCommandParams> params) {
    rig.Thread->Start();
    rig.Thread->QueueCommand(code, std::move(params), false);
    ASSERT_TRUE(test::PumpUntil(rig.HandOver, [&] { return Reached.load(); }));
    rig.Thread->Shutdown();
  }
};

TEST(ComWorkerAbort, ACollectionReadStopsBetweenAreas) {
  test::TOpsRig rig;
  rig.Connect();
  const int index = rig.Thread->AddReadCollection(kCollectionOnDemand, 0);
  for (std::uint32_t a = 0; a < 4; ++a) {
    rig.Thread->AddReadCollectionArea(index, shared::MakeAddress(0x1000 * (a + 1), 0, 0), 4, 1,
                                      false);
  }
  TAbortAt abort;
  abort.Arm(rig, "DataRead 0x00001000 4");
  abort.Run(rig, ccReadCollection,
            std::make_unique<TTextParams>(0, rig.Thread->GetReadCollectionId(index)));
  EXPECT_EQ(rig.Count("DataRead"), 1);
}

TEST(ComWorkerAbort, AStoppedCollectionWriteKeepsWhatItDidNotWrite) {
  test::TOpsRig rig;
  rig.Connect();
  const int index = rig.Thread->AddWriteCollection(kCollectionWrite, 0);
  for (std::uint32_t a = 0; a < 3; ++a) {
    rig.Thread->AddWriteCollectionArea(index, shared::MakeAddress(0x100 * (a + 1), 0, 0), 1, 1,
                                       false, Bytes{static_cast<std::uint8_t>(a)});
  }
  TAbortAt abort;
  abort.Arm(rig, "DataWrite 0x00000100 1");
  abort.Run(rig, ccWriteCollection,
            std::make_unique<TTextParams>(0, rig.Thread->GetWriteCollectionId(index)));
  EXPECT_EQ(rig.Count("DataWrite"), 1);
  std::vector<std::uint32_t> kept;
  rig.Thread->WithWriteCollections([&](TComCollections& list) {
    for (int a = 0; a < list.At(index)->Count(); ++a)
      kept.push_back(list.At(index)->Item(a).Address());
  });
  EXPECT_EQ(kept, (std::vector<std::uint32_t>{0x200, 0x300}));
}

// A download of two segments, held in the download call of segment;
// whether the device was reset afterwards.
bool DownloadStoppedAt(const std::string& segment, test::TOpsRig& rig) {
  test::TTempFolder folder;
  const std::string package = folder.File("app.kqf");
  test::WriteFile(package, Bytes{1});
  rig.Thread->SetTargetAppCodecId(0, test::kCodecId);
  rig.Codec.Segments = {{0x1000, Bytes(4, 1)}, {0x1004, Bytes(4, 2)}};
  rig.Connect();
  TAbortAt abort;
  abort.Arm(rig, segment);
  abort.Run(rig, ccDownload, std::make_unique<TDataPathParams>(0, Bytes{}, package));
  EXPECT_EQ(rig.Codec.Live, 0);
  return rig.Count("Reset") == 1;
}

TEST(ComWorkerAbort, ADownloadWhoseLastSegmentGotAcrossStillResets) {
  test::TOpsRig rig;
  EXPECT_TRUE(DownloadStoppedAt("Download 0x00001004 4", rig));
  EXPECT_FALSE(rig.Target.InBootLoader());
}

TEST(ComWorkerAbort, ADownloadStoppedMidwayStaysInTheBootLoader) {
  test::TOpsRig rig;
  EXPECT_FALSE(DownloadStoppedAt("Download 0x00001000 4", rig));
  EXPECT_EQ(rig.Count("Download"), 1);
  EXPECT_TRUE(rig.Target.InBootLoader());
}

TEST(ComWorkerAbort, AStoppedUploadWritesNoPackage) {
  test::TOpsRig rig;
  rig.Thread->SetTargetAppCodecId(0, test::kCodecId);
  rig.Connect();
  auto params = std::make_unique<TAddressRangeParams>(0, "/nowhere/up.kqf");
  params->StartAddress = 0x1000;
  params->EndAddress = 0x1040;
  TAbortAt abort;
  abort.Arm(rig, "Upload 0x00001000 16");
  abort.Run(rig, ccUpload, std::move(params));
  EXPECT_EQ(rig.Count("Upload"), 1);
  EXPECT_EQ(rig.Count("Codec Encode"), 0);
  EXPECT_EQ(rig.Codec.Live, 0);
}

}  // namespace
}  // namespace surpio::runtime
