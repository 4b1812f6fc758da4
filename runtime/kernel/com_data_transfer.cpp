/*
 * Carries out the worker's read, write and reset commands against the target. Each command checks
 * that the system is ready and has the feature, calls the target access with the profile's retry
 * count, and reports through FireMessage. Collection reads and periodic reads choose an area under
 * the read-collection lock and read it without the lock. They store the result only if TAreaRef
 * shows the collection unchanged in the meantime. Writes take a job out of the write collections
 * and write its areas; if they stop early, the unwritten rest is put back.
 */
#include "runtime/kernel/com_data_transfer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_collection.h"
#include "runtime/kernel/com_comm_log.h"
#include "runtime/kernel/com_progress.h"
#include "runtime/kernel/com_target_access.h"
#include "runtime/kernel/com_thread.h"
#include "shared/base/ascii_case.h"
#include "shared/target_info/target_system.h"

namespace surpio::runtime {
namespace {

struct TRetries {
  std::int32_t Read;
  std::int32_t Write;
};

// Both counts are read together inside one WithComProfile call.
TRetries RetriesOf(const TComThread& thread, std::int32_t systemId) {
  return thread.WithComProfile(systemId, [](const TComProfile& profile) {
    return TRetries{profile.ReadRetryCount(), profile.WriteRetryCount()};
  });
}

// Any one set bit of feature is enough. With feature = A|B and only A supported, the result is
// true.
bool Allows(TComThread& thread, std::int32_t systemId, std::uint32_t feature) {
  return (thread.GetFeatures(systemId) & feature) != 0;
}

// Up to tries attempts of read (each counted as a transfer) until one succeeds.
template <class Attempt>
bool Retry(TComThread& thread, std::int32_t tries, Attempt&& attempt) {
  // With tries of 0 or less, no attempt is made and the result is false. Failed attempts are
  // counted as transfers too.
  for (std::int32_t i = 0; i < tries; ++i) {
    const bool ok = attempt();
    thread.CountTransfer();
    if (ok) return true;
  }
  return false;
}

// A read collection and one of its areas, as the collection read found them;
// the store checks that both are still the same.
struct TAreaRef {
  // List position at find time; Unchanged compares it together with Collection and Count.
  int Index = -1;  // of the collection
  const TComCollection* Collection = nullptr;
  int Count = 0;  // areas when found
  // Index of the area inside the collection, with Address and Size copied so a later edit of the
  // area can be detected.
  int Area = -1;
  std::uint32_t Address = 0;
  std::int32_t Size = 0;
  std::int32_t SystemId = 0;
};

// The collection of ref, unchanged in place, identity and area count; null otherwise.
TComCollection* Unchanged(TComCollections& list, const TAreaRef& ref) {
  TComCollection* collection = list.At(ref.Index);
  // A different object at the index, or a changed area count, means the list was edited between
  // two lock scopes.
  if (list.Empty() || collection != ref.Collection || collection->Count() != ref.Count) {
    return nullptr;
  }
  return collection;
}

// Stores the received block into ref's area when it is still the same area:
// as a new sample for a collection that keeps every sample, else in place of
// the newest.
bool StoreReceived(TComCollections& list, const TAreaRef& ref,
                   std::span<const std::uint8_t> block) {
  TComCollection* collection = Unchanged(list, ref);
  if (collection == nullptr || ref.Area < 0 || ref.Area >= collection->Count()) return false;
  TComCollectionItem& area = collection->Item(ref.Area);
  // The area itself must still have the address and size that were read.
  if (area.Address() != ref.Address || area.Size() != ref.Size) return false;
  // The second argument is false only for kCollectionHistory.
  return area.StoreBlock(block, collection->Mode() != kCollectionHistory);
}

}  // namespace

bool TComDataTransfer::Ready(std::int32_t systemId, std::uint32_t feature,
                             res::TResString featureMissing) {
  // The system's readiness is checked first, so a disconnected target reports that rather than a
  // missing feature.
  if (!FThread.IsSystemReady(systemId)) {
    FThread.FireMessage(kLevelError, res::Format(res::scomerrtargetdisconnected, systemId));
    return false;
  }
  if (Allows(FThread, systemId, feature)) return true;
  FThread.FireMessage(kLevelError, res::Text(featureMissing));
  return false;
}

// ---- Reads ---------------------------------------------------------------------

bool TComDataTransfer::DoRead(const TAddressCountParams& params) {
  const std::int32_t systemId = params.SystemID;
  if (!Ready(systemId, shared::kFeatureRead, res::scomerrfeatureread)) return false;
  // A zero or negative count fails without a message.
  if (params.Value <= 0) return false;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(params.Value), 0);
  const std::int32_t tries = RetriesOf(FThread, systemId).Read;
  bool ok = false;
  // Stops at the first successful read. Unlike Retry, these attempts are not counted as transfers.
  for (std::int32_t i = 0; i < tries && !ok; ++i) {
    ok = FTarget.PluginDataRead(systemId, params.Address, buffer);
  }
  if (!ok) {
    FThread.FireMessage(kLevelError,
                        res::Format(res::scomerrdataread, ComAddressText(params.Address)));
    return false;
  }
  FThread.SetLastReadBlock(buffer);
  FThread.FireMessage(kLevelInfo,
                      res::Format(res::scominfdataread, ComAddressText(params.Address)));
  return true;
}

bool TComDataTransfer::ReadCollection(const TTextParams& params) {
  const std::int32_t systemId = params.SystemID;
  if (!Ready(systemId, shared::kFeatureRead, res::scomerrfeatureread)) return false;
  // Finds the collection by id and rewinds its cursor to 0 in the same lock scope that snapshots
  // its identity.
  const TAreaRef found = FThread.WithReadCollections([&](TComCollections& list) {
    TAreaRef ref;
    ref.Index = list.IndexOfId(params.Text);
    if (TComCollection* collection = list.At(ref.Index)) {
      collection->SetCursor(0);
      ref.Collection = collection;
      ref.Count = collection->Count();
      ref.SystemId = collection->SystemID();
    }
    return ref;
  });
  // An unknown id or an empty collection fails with no message, no progress and no recorded
  // result.
  if (found.Collection == nullptr || found.Count == 0) return false;

  // Retries come from the collection's own system, while readiness above was checked for
  // params.SystemID.
  const std::int32_t tries = RetriesOf(FThread, found.SystemId).Read;
  TComProgress progress(FThread, kProgressCollectionRead);
  progress.Begin(res::Text(res::scominfcollectionreading), found.Count);
  bool ok = true;
  std::int32_t steps = 0;
  for (;;) {
    // A shutdown does not wait for the rest of a long read.
    if (FThread.Abort()) {
      ok = false;
      break;
    }
    enum class TNext { Area, Done, Failed };
    TAreaRef area = found;
    // Each pass takes the lock anew to find the next area after the cursor, so edits between
    // passes end the read as Failed.
    const TNext next = FThread.WithReadCollections([&](TComCollections& list) {
      TComCollection* collection = Unchanged(list, found);
      if (collection == nullptr) return TNext::Failed;
      if (collection->Cursor() >= found.Count) return TNext::Done;
      // Areas with size 0 or less are skipped. For sizes [4,0,8], the passes pick area 0 (cursor
      // 1), then area 2 (cursor 3), then report Done.
      for (int i = collection->Cursor(); i < found.Count; ++i) {
        const TComCollectionItem& item = collection->Item(i);
        if (item.Size() <= 0) continue;
        collection->SetCursor(i + 1);
        area.Area = i;
        area.Address = item.Address();
        area.Size = item.Size();
        return TNext::Area;
      }
      // Nothing is left after the cursor. The read is Done if any area has a size, and Failed if
      // every area is empty.
      collection->SetCursor(found.Count);
      for (int i = 0; i < found.Count; ++i) {
        if (collection->Item(i).Size() > 0) return TNext::Done;
      }
      return TNext::Failed;
    });
    if (next != TNext::Area) {
      ok = next == TNext::Done;
      break;
    }
    // The thread's shared receive buffer is resized to exactly this area.
    std::vector<std::uint8_t>& buffer = FThread.ReceiveBuffer();
    buffer.assign(static_cast<std::size_t>(area.Size), 0);
    // A store refused because the collection changed counts as a failure and ends the read.
    ok = Retry(FThread, tries,
               [&] { return FTarget.PluginDataRead(area.SystemId, area.Address, buffer); }) &&
         FThread.WithReadCollections(
             [&](TComCollections& list) { return StoreReceived(list, area, buffer); });
    progress.Step(++steps);
    if (!ok) break;
  }
  // The result is recorded for params.SystemID, not for the collection's own system.
  FThread.RecordOperationResult(systemId, ok);
  progress.End();
  return ok;
}

bool TComDataTransfer::PeriodicReadStep() {
  TAreaRef pick;
  bool found = false;
  FThread.WithReadCollections([&](TComCollections& list) {
    const int count = list.Count();
    std::int32_t index = FThread.ReadCollectionIndex();
    TComCollection* collection = nullptr;
    // Round robin starting after the last index, checking at most count collections. Going past
    // the end restarts at 0 and flags ReadCycleWrapped; on-demand, write and empty collections are
    // passed over.
    for (int k = 0; k < count; ++k) {
      if (++index >= count) {
        index = 0;
        FThread.SetReadCycleWrapped(true);
      }
      TComCollection* candidate = list.At(index);
      const std::uint8_t mode = candidate->Mode();
      if (mode != kCollectionOnDemand && mode != kCollectionWrite && candidate->Count() > 0) {
        collection = candidate;
        break;
      }
    }
    // The index is saved even when no collection qualified.
    FThread.SetReadCollectionIndex(index);
    if (collection == nullptr) return;
    const int areas = collection->Count();
    // The cursor moves one past the last pick, wrapping to 0 with ItemCycleWrapped set, and skips
    // empty areas.
    for (int k = 0; k < areas; ++k) {
      int cursor = collection->Cursor() + 1;
      if (cursor >= areas) {
        cursor = 0;
        FThread.SetItemCycleWrapped(true);
      }
      collection->SetCursor(cursor);
      const TComCollectionItem& item = collection->Item(cursor);
      if (item.Size() <= 0) continue;
      pick = TAreaRef{
          index, collection, areas, cursor, item.Address(), item.Size(), collection->SystemID()};
      found = true;
      return;
    }
  });
  if (!found) return false;
  // The cursor has already moved, so an area on a disconnected system or one without the read
  // feature is skipped this round.
  if (!FThread.IsSystemConnected(pick.SystemId) ||
      !Allows(FThread, pick.SystemId, shared::kFeatureRead)) {
    return false;
  }
  std::vector<std::uint8_t>& buffer = FThread.ReceiveBuffer();
  buffer.assign(static_cast<std::size_t>(pick.Size), 0);
  const std::int32_t tries = RetriesOf(FThread, pick.SystemId).Read;
  bool read = false;
  for (std::int32_t i = 0; i < tries && !read; ++i) {
    read = FTarget.PluginDataRead(pick.SystemId, pick.Address, buffer);
  }
  const bool stored = read && FThread.WithReadCollections([&](TComCollections& list) {
    return StoreReceived(list, pick, buffer);
  });
  // Records whether the read succeeded, while the return value also requires the store to have
  // succeeded.
  FThread.RecordOperationResult(pick.SystemId, read);
  return stored;
}

// ---- Writes --------------------------------------------------------------------

bool TComDataTransfer::DoWrite(const TAddressParams& params, bool waitForReply) {
  const std::int32_t systemId = params.SystemID;
  if (!Ready(systemId, shared::kFeatureWrite, res::scomerrfeaturewrite)) return false;
  const auto& mask = params.Mask;
  // Masked when any mask byte differs from 0xFF; an empty mask means a plain write.
  const bool masked =
      std::any_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b != 0xFF; });
  // The command's parameters stay as the host queued them: the merge works
  // on a copy.
  std::vector<std::uint8_t> data = params.Data;
  const std::int32_t tries = RetriesOf(FThread, systemId).Write;
  const bool ok = Retry(FThread, tries, [&] {
    // Each attempt reads the current bytes again. With current 0xAB, mask 0x0F and data 0x34, the
    // result is (0xAB & 0xF0) | (0x34 & 0x0F) = 0xA4.
    if (masked) {
      std::vector<std::uint8_t> current(data.size(), 0);
      if (!FTarget.PluginDataRead(systemId, params.Address, current)) return false;
      // Bytes beyond the mask keep the host's data unchanged. A failed read fails the attempt,
      // which still counts as a try.
      const std::size_t n = std::min(data.size(), mask.size());
      for (std::size_t i = 0; i < n; ++i) {
        data[i] = static_cast<std::uint8_t>((current[i] & ~mask[i]) | (params.Data[i] & mask[i]));
      }
    }
    return FTarget.PluginDataWrite(systemId, params.Address, data, waitForReply);
  });
  const std::string address = ComAddressText(params.Address);
  if (!ok) {
    FThread.FireMessage(kLevelError, res::Format(res::scomerrdatawrite, address));
    return false;
  }
  FThread.FireMessage(kLevelInfo, res::Format(res::scominfdatawrite, address));
  return true;
}

std::size_t TComDataTransfer::WriteAreas(const TComWriteJob& job, TComProgress* progress,
                                         bool markBusy) {
  const std::int32_t tries = RetriesOf(FThread, job.SystemID).Write;
  std::size_t i = 0;
  // Returns the number of areas handled before stopping. If the second of three fails, it returns
  // 1; an abort returns the index of the first area not attempted.
  for (; i < job.Areas.size() && !FThread.Abort(); ++i) {
    const TComWriteArea& area = job.Areas[i];
    bool ok = true;
    // An area without data counts as written without a plug-in call.
    if (!area.Data.empty()) {
      ok = Retry(FThread, tries, [&] {
        return FTarget.PluginDataWrite(job.SystemID, area.Address, area.Data, true);
      });
      if (markBusy) FThread.SetIdleRound(!FThread.PluginCalled());
    }
    // Progress advances for a failed area too, before the loop breaks.
    if (progress != nullptr) progress->Step(static_cast<std::int32_t>(i + 1));
    if (!ok) break;
  }
  return i;
}

bool TComDataTransfer::FinishWrite(const TComWriteJob& job, std::size_t written) {
  // Everything from index written onward is unwritten, including the failed area itself.
  if (written < job.Areas.size()) {
    // What was not written goes back, so the next trigger writes it.
    FThread.RestoreWriteCollection(job, written);
    FThread.FireMessage(kLevelError, res::Format(res::scomerrcollectionwrite, job.Id));
    return false;
  }
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfcollectionwritten));
  return true;
}

bool TComDataTransfer::WriteCollection(const TTextParams& params) {
  bool found = false;
  std::int32_t systemId = 0;
  bool connected = false;
  bool writable = false;
  // The collection's own system decides; it is taken out only when it can be written.
  std::optional<TComWriteJob> job =
      FThread.TakeWriteCollection([&](const TComCollection& collection) {
        // Only the first collection whose id matches, ignoring ASCII case, is considered. It is
        // taken out only when connected and writable.
        if (found || !shared::SameTextIgnoreAsciiCase(collection.Id(), params.Text)) return false;
        found = true;
        systemId = collection.SystemID();
        connected = FThread.IsSystemConnected(systemId);
        writable = Allows(FThread, systemId, shared::kFeatureWrite);
        return connected && writable;
      });
  // The checks report in order: not found, then disconnected, then no write feature; nothing is
  // taken out in any of these cases.
  if (!found) {
    FThread.FireMessage(kLevelError, res::Format(res::scomerrcollectionnotfound, params.Text));
    return false;
  }
  if (!connected) {
    FThread.FireMessage(kLevelError, res::Format(res::scomerrtargetdisconnected, systemId));
    return false;
  }
  if (!writable) {
    FThread.FireMessage(kLevelError, res::Text(res::scomerrfeaturewrite));
    return false;
  }
  const std::string caption = res::Text(res::scominfcollectionwriting);
  FThread.FireMessage(kLevelInfo, caption);
  TComProgress progress(FThread, kProgressCollectionWrite);
  progress.Begin(caption, static_cast<std::int32_t>(job->Areas.size()));
  // markBusy is false here, so a host-triggered write leaves the idle-round flag as it is.
  const std::size_t written = WriteAreas(*job, &progress, false);
  progress.End();
  return FinishWrite(*job, written);
}

bool TComDataTransfer::PeriodicWrite() {
  bool seen = false;
  std::optional<TComWriteJob> job =
      FThread.TakeWriteCollection([&](const TComCollection& collection) {
        // Only collections in write mode that are pending and have areas qualify.
        if (seen || collection.Mode() != kCollectionWrite || !collection.Pending() ||
            collection.Count() == 0) {
          return false;
        }
        // Only the first pending one is considered; it waits while its
        // target cannot take it.
        seen = true;
        return FThread.IsSystemConnected(collection.SystemID()) &&
               Allows(FThread, collection.SystemID(), shared::kFeatureWrite);
      });
  if (!job) return false;
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfcollectionwriting));
  // A periodic write shows no progress and updates the idle-round flag after each area it writes.
  return FinishWrite(*job, WriteAreas(*job, nullptr, true));
}

// ---- Resets --------------------------------------------------------------------

bool TComDataTransfer::DoReset(std::int32_t systemId) {
  if (!Ready(systemId, shared::kFeatureReset, res::scomerrfeaturereset)) return false;
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfresetting));
  if (!FTarget.PluginReset(systemId)) {
    FThread.FireMessage(kLevelError, res::Text(res::scomerrreset));
    return false;
  }
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfreset));
  return true;
}

bool TComDataTransfer::DoResetToBoot(std::int32_t systemId) {
  // Passes if the target has either the boot loader or the download feature, since Allows accepts
  // any one bit.
  if (!Ready(systemId, shared::kFeatureBootLoader | shared::kFeatureDownload,
             res::scomerrfeatureresettoboot)) {
    return false;
  }
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfresettobootentering));
  if (!FTarget.PluginBootMode(systemId)) {
    FThread.FireMessage(kLevelError, res::Text(res::scomerrresettoboot));
    return false;
  }
  FThread.FireMessage(kLevelInfo, res::Text(res::scominfresettobootentered));
  return true;
}

}  // namespace surpio::runtime
