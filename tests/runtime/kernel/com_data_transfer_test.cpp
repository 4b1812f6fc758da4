// Data transfer commands and the idle pass's periodic steps: retries, the
// masked write, collection reads and writes (what a part-way write keeps),
// and the checks that keep a transfer from storing into a changed collection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/kernel/com_values.h"
#include "shared/base/address_value.h"
#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::Bytes;
using test::TOpsRig;
using Texts = std::vector<std::string>;

// Builds a plain address with the other two parts of the address value set to zero, the form every
// area in these tests uses.
shared::TAddressValue At(std::uint32_t address) { return shared::MakeAddress(address, 0, 0); }

// The newest sample of [address, + size) in read collection index; empty when none.
Bytes Sample(TComThread& thread, int index, std::uint32_t address, std::int32_t size) {
  // One sample of the range is asked for; when the call fails the helper returns an empty vector,
  // so a comparison against real bytes fails instead of reading values[0] out of range.
  TValues values;
  TTimeStamps stamps;
  bool changed = false;
  if (!thread.GetReadCollectionValues(index, At(address), size, 1, false, values, stamps, changed))
    return {};
  return values[0];
}

// Address and bytes of every area of write collection index.
std::vector<std::pair<std::uint32_t, Bytes>> WriteAreas(TComThread& thread, int index) {
  const std::string id = thread.GetWriteCollectionId(index);
  std::vector<std::pair<std::uint32_t, Bytes>> areas;
  thread.WithWriteCollections([&](TComCollections& list) {
    // The areas are walked inside WithWriteCollections, and only the first Size() bytes of each
    // buffer are copied, so a comparison sees the area's own bytes alone.
    const TComCollection& c = *list.At(index);
    for (int a = 0; a < c.Count(); ++a) {
      const TComCollectionItem& item = c.Item(a);
      areas.emplace_back(item.Address(),
                         Bytes(item.Buffer().begin(), item.Buffer().begin() + item.Size()));
    }
  });
  return areas;
}

TEST(ComDataRead, RetriesAndKeepsTheBlock) {
  TOpsRig rig;
  // Three tries per read: two failures followed by a success must still return the block, with
  // three DataRead calls counted.
  rig.SetProfile([](TComProfile& p) { p.SetReadRetryCount(3); });
  rig.Connect();
  rig.Target.Poke(0x40, Bytes{1, 2, 3, 4});
  rig.Target.FailNext("DataRead", 2);
  ASSERT_TRUE(rig.Ops->DoRead(TAddressCountParams(0, 0x40, 4)));
  EXPECT_EQ(rig.Count("DataRead"), 3);
  EXPECT_EQ(rig.Thread->GetLastReadData(), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(rig.MessagesAt(5), (Texts{"Data has been successfully read from address 0x00000040."}));

  rig.Forget();
  // Three failures use up all three tries, so the read fails, names the address in its error and
  // leaves the target's status as a failed operation.
  rig.Target.FailNext("DataRead", 3);
  EXPECT_FALSE(rig.Ops->DoRead(TAddressCountParams(0, 0x40, 4)));
  EXPECT_EQ(rig.MessagesAt(1),
            (Texts{"Kernel error: Data could not be read from address 0x00000040."}));
  EXPECT_EQ(rig.Thread->GetConnectionStatus(0), csOperationFailed);
}

TEST(ComDataRead, RefusalsBeforeAnyCall) {
  TOpsRig rig;
  // Before Connect the read is refused with the disconnected message for system 0.
  EXPECT_FALSE(rig.Ops->DoRead(TAddressCountParams(0, 0x40, 4)));
  EXPECT_EQ(
      rig.MessagesAt(1),
      (Texts{"Kernel error: Cannot perform command, target with system ID 0 is disconnected!"}));
  rig.Connect();
  // A zero-byte read returns false without any message.
  EXPECT_FALSE(rig.Ops->DoRead(TAddressCountParams(0, 0x40, 0)));
  EXPECT_TRUE(rig.Events.Messages.empty());
  // Clearing this bit in the reported features only takes effect once ReadTargetInfo has reread
  // them; after that both the block read and the collection read are refused, each with its own
  // message and with no DataRead call.
  rig.Target.Reported.Features &= ~std::uint32_t{0x200};
  ASSERT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  rig.Forget();
  EXPECT_FALSE(rig.Ops->DoRead(TAddressCountParams(0, 0x40, 4)));
  EXPECT_FALSE(rig.Ops->ReadCollection(TTextParams(0, "any")));
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Target cannot read data!",
                                      "Kernel error: Target cannot read data!"}));
  EXPECT_EQ(rig.Count("DataRead"), 0);
}

TEST(ComDataWrite, AMaskReadsMergesAndLeavesTheCommandAsQueued) {
  TOpsRig rig;
  rig.Connect();
  rig.Target.Poke(0x80, Bytes{0xA5, 0xA5});
  // An all-ones mask writes the data straight through, with no read first.
  const TAddressParams plain(0, Bytes{0x11, 0x22}, Bytes{0xFF, 0xFF}, 0x80);
  ASSERT_TRUE(rig.Ops->DoWrite(plain, true));
  EXPECT_EQ(rig.Count("DataRead"), 0);
  EXPECT_EQ(rig.Target.Peek(0x80, 2), (Bytes{0x11, 0x22}));

  rig.Target.Poke(0x80, Bytes{0xA5, 0xA5});
  rig.Forget();
  // With a partial mask the current bytes are read and merged: 0x11 & 0x0F gives 0x01 and 0xA5 &
  // 0xF0 gives 0xA0, so the first byte becomes 0xA1, while the fully masked second byte takes
  // 0x22.
  const TAddressParams masked(0, Bytes{0x11, 0x22}, Bytes{0x0F, 0xFF}, 0x80);
  ASSERT_TRUE(rig.Ops->DoWrite(masked, true));
  EXPECT_EQ(rig.Calls(), (Texts{"PropSet 4 536870912", "DataRead 0x00000080 2",
                                "PropSet 4 536870912", "DataWrite 0x00000080 2"}));
  EXPECT_EQ(rig.Target.Peek(0x80, 2), (Bytes{0xA1, 0x22}));
  // The merge works on a copy: the params passed in keep their original data.
  EXPECT_EQ(masked.Data, (Bytes{0x11, 0x22}));
  EXPECT_EQ(rig.MessagesAt(5),
            (Texts{"Data has been successfully written at address 0x00000080."}));
}

TEST(ComWriteCollection, WritesEveryAreaAndEmptiesTheCollection) {
  TOpsRig rig;
  rig.Connect();
  // Two areas go into a write collection for system 0; a successful write leaves the collection
  // with no areas.
  const int index = rig.Thread->AddWriteCollection(kCollectionWrite, 0);
  rig.Thread->AddWriteCollectionArea(index, At(0x10), 2, 1, false, Bytes{1, 2});
  rig.Thread->AddWriteCollectionArea(index, At(0x20), 2, 1, false, Bytes{3, 4});
  const std::string id = rig.Thread->GetWriteCollectionId(index);
  ASSERT_TRUE(rig.Ops->WriteCollection(TTextParams(0, id)));
  EXPECT_EQ(rig.Target.Peek(0x20, 2), (Bytes{3, 4}));
  EXPECT_TRUE(WriteAreas(*rig.Thread, index).empty());
  EXPECT_EQ(rig.MessagesAt(5), (Texts{"Writing data collection...",
                                      "Data collection has been written successfully."}));
  ASSERT_EQ(rig.Events.Progress.size(), 4u);
  EXPECT_EQ(rig.Events.Progress[0].Kind, 6);
  EXPECT_EQ(rig.Events.Progress[2].Value, 2);

  rig.Forget();
  // An unknown id fails and names the id in the error.
  EXPECT_FALSE(rig.Ops->WriteCollection(TTextParams(0, "_missing_")));
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Data collection not found (id: _missing_)."}));
}

// A write that fails part-way keeps what it did not write, beneath what the
// project added meanwhile, so the next trigger writes it.
TEST(ComWriteCollection, AFailedWriteKeepsTheAreasItDidNotWrite) {
  TOpsRig rig;
  // Two tries per write, so one failing area costs exactly two DataWrite calls.
  rig.SetProfile([](TComProfile& p) { p.SetWriteRetryCount(2); });
  rig.Connect();
  const int index = rig.Thread->AddWriteCollection(kCollectionWrite, 0);
  rig.Thread->AddWriteCollectionArea(index, At(0x10), 2, 1, false, Bytes{1, 2});
  rig.Thread->AddWriteCollectionArea(index, At(0x20), 2, 1, false, Bytes{3, 4});
  rig.Thread->AddWriteCollectionArea(index, At(0x30), 2, 1, false, Bytes{5, 6});
  // Marking the collection pending lets PeriodicWrite pick it up without an explicit
  // WriteCollection command.
  rig.Thread->SetWriteCollectionPending(index);
  int writes = 0;
  rig.Target.During = [&](const std::string& call) {
    // Only the second DataWrite call acts: it overlays one byte at 0x21, inside the 0x20 area, and
    // arms two failures, so this call and its retry both fail.
    if (call.rfind("DataWrite", 0) != 0 || ++writes != 2) return;
    // The project edits a value while the second area is on its way.
    rig.Thread->AddWriteCollectionArea(index, At(0x21), 1, 1, false, Bytes{9});
    rig.Target.FailNext("DataWrite", 2);
  };
  EXPECT_FALSE(rig.Ops->PeriodicWrite());
  EXPECT_EQ(rig.Count("DataWrite"), 3);  // the first area, then two tries of the second
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Data collection could not be written (id: " +
                                      rig.Thread->GetWriteCollectionId(index) + ")."}));
  using Areas = std::vector<std::pair<std::uint32_t, Bytes>>;
  // The first area is gone; the second keeps its unwritten bytes with the new 9 over the old 4,
  // giving {3, 9}; the third, never tried, is kept as it was.
  EXPECT_EQ(WriteAreas(*rig.Thread, index), (Areas{{0x20, Bytes{3, 9}}, {0x30, Bytes{5, 6}}}));

  // The next trigger writes them.
  rig.Target.During = nullptr;
  // With the hook cleared, an explicit write of the same id sends the kept areas.
  ASSERT_TRUE(rig.Ops->WriteCollection(TTextParams(0, rig.Thread->GetWriteCollectionId(index))));
  EXPECT_EQ(rig.Target.Peek(0x20, 2), (Bytes{3, 9}));
  EXPECT_EQ(rig.Target.Peek(0x30, 2), (Bytes{5, 6}));
}

TEST(ComPeriodicWrite, TheFirstPendingCollectionWaitsForItsTarget) {
  TOpsRig rig;
  rig.Connect();
  // The first pending collection belongs to system 3, which is not connected.
  const int other = rig.Thread->AddWriteCollection(kCollectionWrite, 3);  // not connected
  rig.Thread->AddWriteCollectionArea(other, At(0x10), 1, 1, false, Bytes{7});
  rig.Thread->SetWriteCollectionPending(other);
  const int mine = rig.Thread->AddWriteCollection(kCollectionWrite, 0);
  rig.Thread->AddWriteCollectionArea(mine, At(0x20), 1, 1, false, Bytes{8});
  rig.Thread->SetWriteCollectionPending(mine);
  // Although the second collection's target is connected, the pass writes nothing and the first
  // collection keeps its area: the first pending one holds back the rest.
  EXPECT_FALSE(rig.Ops->PeriodicWrite());
  EXPECT_EQ(rig.Count("DataWrite"), 0);
  EXPECT_EQ(WriteAreas(*rig.Thread, other).size(), 1u);

  ASSERT_TRUE(rig.Ops->DoConnect(3, true));
  // Once system 3 connects, each pass writes one collection; a third pass finds none pending and
  // returns false.
  ASSERT_TRUE(rig.Ops->PeriodicWrite());
  ASSERT_TRUE(rig.Ops->PeriodicWrite());
  EXPECT_EQ(rig.Target.Peek(0x10, 1), (Bytes{7}));
  EXPECT_EQ(rig.Target.Peek(0x20, 1), (Bytes{8}));
  EXPECT_FALSE(rig.Ops->PeriodicWrite());
}

TEST(ComReadCollection, ReadsEveryAreaOnce) {
  TOpsRig rig;
  rig.Connect();
  rig.Target.Poke(0x100, Bytes{1, 2, 3, 4});
  rig.Target.Poke(0x200, Bytes{5, 6});
  const int index = rig.Thread->AddReadCollection(kCollectionOnDemand, 0);
  rig.Thread->AddReadCollectionArea(index, At(0x100), 4, 1, false);
  rig.Thread->AddReadCollectionArea(index, At(0x200), 2, 1, false);
  const std::string id = rig.Thread->GetReadCollectionId(index);
  // Ids of the collection commands ignore ASCII case.
  std::string upper = id;
  // The cast to unsigned char keeps std::toupper defined for bytes above 0x7F.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(rig.Ops->ReadCollection(TTextParams(0, upper)));
  EXPECT_EQ(rig.Count("DataRead"), 2);
  EXPECT_EQ(Sample(*rig.Thread, index, 0x100, 4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(Sample(*rig.Thread, index, 0x200, 2), (Bytes{5, 6}));
  ASSERT_EQ(rig.Events.Progress.size(), 4u);
  EXPECT_EQ(rig.Events.Progress[0].Caption, "Reading data collection...");
  EXPECT_EQ(rig.Events.Progress[0].Value, 2);
}

TEST(ComReadCollection, FailsWithoutStoringWhenItCannotRead) {
  TOpsRig rig;
  rig.Connect();
  // Only empty areas: nothing to read, and a failure.
  const int empty = rig.Thread->AddReadCollection(kCollectionOnDemand, 0);
  // A zero-size area leaves nothing to read, which counts as a failure.
  rig.Thread->AddReadCollectionArea(empty, At(0x100), 0, 1, false);
  EXPECT_FALSE(rig.Ops->ReadCollection(TTextParams(0, rig.Thread->GetReadCollectionId(empty))));
  EXPECT_EQ(rig.Count("DataRead"), 0);

  // Deleted by its project during the read.
  const int index = rig.Thread->AddReadCollection(kCollectionOnDemand, 0);
  rig.Thread->AddReadCollectionArea(index, At(0x100), 4, 1, false);
  rig.Thread->AddReadCollectionArea(index, At(0x200), 4, 1, false);
  const std::string id = rig.Thread->GetReadCollectionId(index);
  // The first DataRead deletes the collection, so the read stops after one call and returns false
  // without any message, storing nothing into the removed collection.
  rig.Target.During = [&](const std::string& call) {
    if (call.rfind("DataRead", 0) == 0) rig.Thread->DeleteReadCollection(index);
  };
  EXPECT_FALSE(rig.Ops->ReadCollection(TTextParams(0, id)));
  EXPECT_EQ(rig.Count("DataRead"), 1);
  EXPECT_TRUE(rig.Events.Messages.empty());
}

TEST(ComPeriodicRead, RotatesOverPeriodicCollectionsAndStoresEachArea) {
  TOpsRig rig;
  rig.Connect();
  rig.Target.Poke(0x100, Bytes{1});
  rig.Target.Poke(0x200, Bytes{2});
  const int onDemand = rig.Thread->AddReadCollection(kCollectionOnDemand, 0);
  rig.Thread->AddReadCollectionArea(onDemand, At(0x300), 1, 1, false);
  const int periodic = rig.Thread->AddReadCollection(kCollectionPeriodic, 0);
  rig.Thread->AddReadCollectionArea(periodic, At(0x100), 1, 1, false);
  rig.Thread->AddReadCollectionArea(periodic, At(0x200), 1, 1, false);
  // Each step reads one area of a periodic collection, so four steps read each of the two areas
  // twice and wrap both the collection and item cycles; the on-demand collection is never read.
  for (int pass = 0; pass < 4; ++pass) ASSERT_TRUE(rig.Ops->PeriodicReadStep());
  EXPECT_EQ(rig.Count("DataRead 0x00000300"), 0);
  EXPECT_EQ(rig.Count("DataRead 0x00000100"), 2);
  EXPECT_EQ(rig.Count("DataRead 0x00000200"), 2);
  EXPECT_TRUE(rig.Thread->ReadCycleWrapped());
  EXPECT_TRUE(rig.Thread->ItemCycleWrapped());
  EXPECT_EQ(Sample(*rig.Thread, periodic, 0x200, 1), (Bytes{2}));

  // A disconnected target's collections are passed over silently.
  ASSERT_TRUE(rig.Ops->DoDisconnect(0, true));
  rig.Forget();
  // After the disconnect a step finds nothing to read and returns false.
  EXPECT_FALSE(rig.Ops->PeriodicReadStep());
  EXPECT_EQ(rig.Count("DataRead"), 0);
  EXPECT_TRUE(rig.Events.Messages.empty());
}

TEST(ComResetToBoot, NeedsTheFeatureAndReportsTheOutcome) {
  TOpsRig rig;
  rig.Connect();
  ASSERT_TRUE(rig.Ops->DoResetToBoot(0));
  EXPECT_TRUE(rig.Target.InBootLoader());
  EXPECT_EQ(rig.MessagesAt(5), (Texts{"Entering bootloader...", "Bootloader has been entered."}));

  rig.Forget();
  // A failed BootMode call turns into the error message.
  rig.Target.FailNext("BootMode");
  EXPECT_FALSE(rig.Ops->DoResetToBoot(0));
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Error while entering bootloader!"}));

  // With these feature bits cleared and the bootloader state off, a reread of target info makes
  // both boot and reset refuse before any plug-in call.
  rig.Target.Reported.Features &= ~std::uint32_t{0x1000 | 0x8000 | 0x800};
  rig.Target.SetBootLoader(false);
  ASSERT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  rig.Forget();
  EXPECT_FALSE(rig.Ops->DoResetToBoot(0));
  EXPECT_FALSE(rig.Ops->DoReset(0));
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Target cannot enter bootloader!",
                                      "Kernel error: Target cannot perform reset command!"}));
  EXPECT_EQ(rig.Count("BootMode") + rig.Count("Reset"), 0);
}

}  // namespace
}  // namespace surpio::runtime
