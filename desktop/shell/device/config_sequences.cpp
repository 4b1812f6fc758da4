/*
 * The configuration read and write are driven by a few flags and a stage. Each write step queues
 * one command through the host's gateway with this object as owner. CommandDone moves to the next
 * step only when the completed kind matches the stage being waited in. Queue wraps each gateway
 * call, so a missing gateway or a thrown binding error counts as not queued, and every step turns
 * that into EndWithError. Idle, ConnectionReset and Stop end a read or abandon a write from
 * outside the completion chain, and a write number keeps the delayed finish from acting on a write
 * that has since ended.
 */
#include "desktop/shell/device/config_sequences.h"

#include <exception>

#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/output_priorities.h"
#include "desktop/shell/items/page_seam.h"
#include "desktop/shell/items/target_check.h"
#include "desktop/shell/language/message_table.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

// The six lines are joined with newlines, with none after the last.
std::string PriorityMessage() {
  std::string text = Message(TMsg::ErrPriorities1);
  for (const TMsg line : {TMsg::ErrPriorities2, TMsg::ErrPriorities3, TMsg::ErrPriorities4,
                          TMsg::ErrPriorities5, TMsg::ErrPriorities6}) {
    text += '\n';
    text += Message(line);
  }
  return text;
}

// Params, Store, DonePause and None all give 0.
std::int32_t TConfigSequences::AwaitedStep() const noexcept {
  switch (FStage) {
    case TStage::DisableReg:
      return 1;
    case TStage::StatStore:
      return 3;
    case TStage::NetStore:
      return 5;
    default:
      return 0;
  }
}

template <class Fn>
bool TConfigSequences::Queue(Fn&& queue) {
  TCommandGateway* gateway = FHost.Gateway();
  // No gateway means no runtime, and callers treat this like a refused command.
  if (gateway == nullptr) return false;
  try {
    // Only std::exception is caught here, and its message goes to the log.
    return queue(*gateway);
  } catch (const std::exception& e) {
    // A binding error: the command did not reach the runtime.
    FHost.Log(TKLog::kError, e.what());
    return false;
  }
}

// ---- Read ---------------------------------------------------------------------------

void TConfigSequences::StartConfigurationRead(bool force) {
  // force only sets the due flag, so a forced read and a due read take the same path, and both
  // clear FReadDue at the end.
  if (force) FReadDue = true;
  if (!FReadDue) return;
  if (FWriting) {
    // The read replaces what a running write would have shown; its
    // completions are of no use any more.
    Abandon();
    // Abandon does not close the write's progress frame, so it is closed here.
    FHost.FinishProgress("write");
  }
  FHost.StartMainRead();
  // Any page slot may be empty, and only the pages present are prepared.
  const TPageSlots& pages = FHost.Pages();
  if (pages.InputStat != nullptr) pages.InputStat->PrepareRead();
  for (TPageSeam* group : pages.ScheduleGroups) {
    if (group != nullptr) group->PrepareRead();
  }
  for (TPageSeam* page : {pages.Stations, pages.Statistics}) {
    if (page != nullptr) page->ResetOnRead();
  }
  // The window comes up at the first step, not for a read that ends at once.
  FHost.StartProgress("read", FHost.MainItemCount() / 10, Message(TMsg::InfConfigReading), false);
  // Example: 250 main items give a gauge maximum of 25, and ItemArrived steps it once per ten
  // items.
  FReading = true;
  FReadItemCount = 0;
  FReadDue = false;
}

void TConfigSequences::EndReadProgress() { FHost.FinishProgress("read"); }

void TConfigSequences::ItemArrived() {
  // While the written notice is pending, arriving items are not counted; Idle shows the notice and
  // clears it.
  if (!FReading || FWrittenNotice) return;
  ++FReadItemCount;
  if (FReadItemCount % 10 == 0) FHost.StepProgress("read");
}

// ---- Write --------------------------------------------------------------------------

bool TConfigSequences::CheckOutputPriorities() {
  return OutputPrioritiesValid(OutputSelections(FHost.Pages()), FHost.SumOfPhases());
}

void TConfigSequences::Write() {
  if (FWriting) return;
  // A failed check stops the write before anything is stored into items or queued.
  if (!CheckOutputPriorities()) {
    FHost.ShowMessage(PriorityMessage(), TMsgIcon::Stop);
    return;
  }
  FHost.StoreControlsToItems();
  FWriting = true;
  // The number rises before the chain starts, so a pause scheduled by an earlier write no longer
  // matches.
  ++FWriteNumber;
  StartConfigurationWrite();
}

void TConfigSequences::StartConfigurationWrite() {
  FStage = TStage::DisableReg;
  // A missing "EEDisableReg" item counts as not queued and ends the write with the error message.
  TQVDataItem* item = FHost.Item("EEDisableReg");
  const bool queued = item != nullptr && Queue([&](TCommandGateway& gateway) {
                        return gateway.Write(*item, 1, *this);
                      });
  // The frame starts even when queuing failed, so EndWithError has a frame to finish.
  FHost.StartProgress("write", 1, Message(TMsg::InfConfigWriting), true);
  if (!queued) EndWithError();
}

void TConfigSequences::WriteStep() {
  FStage = TStage::Params;
  const TPageSlots& pages = FHost.Pages();
  // A one-element array gives WriteAllParams its span. The runtime port skips the entry if the
  // main list is null.
  TQVDataItemList* const lists[] = {FHost.MainList()};
  const bool queued = Queue([&](TCommandGateway& gateway) {
    // The statistics page moves its values inside the same guarded call, so a binding error from
    // it also ends the write.
    if (pages.Statistics != nullptr) pages.Statistics->TriggerWrite();
    return gateway.WriteAllParams(lists, *this);
  });
  if (!queued) EndWithError();
}

void TConfigSequences::AfterStatStore() {
  TPageSeam* stations = FHost.Pages().Stations;
  // Without the stations page or its network store, step 5 is skipped and the chain goes straight
  // to the store.
  if (stations == nullptr || !stations->NetStoreAvailable()) {
    WriteEEPROMStep();
    return;
  }
  FStage = TStage::NetStore;
  if (!Queue(
          [&](TCommandGateway& gateway) { return stations->RequestEEPROMWrite(gateway, *this); }))
    EndWithError();
}

void TConfigSequences::WriteEEPROMStep() {
  FStage = TStage::Store;
  // Example: with ResetAfterStore the wait is 5000 ms, otherwise 100 ms.
  const std::int32_t wait = FHost.ResetAfterStore() ? kStoreWaitResetMs : kStoreWaitMs;
  TQVDataItem* item = FHost.Item("EEWriteConfig");
  const bool queued = item != nullptr && Queue([&](TCommandGateway& gateway) {
                        return gateway.WriteAndWait(*item, 1, wait, *this);
                      });
  if (!queued) EndWithError();
}

void TConfigSequences::WriteDone() {
  FStage = TStage::DonePause;
  // The write number captured here lets FinishWrite ignore this pause if the write was ended and
  // another started within the 100 ms.
  const std::uint32_t write = FWriteNumber;
  FHost.After(kDonePauseMs, [this, write] { FinishWrite(write); });
}

void TConfigSequences::FinishWrite(std::uint32_t write) {
  // A stale pause, or one arriving after Abandon or a new Write, returns without touching any
  // state.
  if (!FWriting || FStage != TStage::DonePause || write != FWriteNumber) return;
  FStage = TStage::None;
  FWriting = false;
  // Errors here are only logged, because the write is already over and there is no progress left
  // to end.
  try {
    FHost.FinishProgress("write");
    FWrittenNotice = true;
    // Sets the read due that the target information then starts.
    FHost.ResetConnectionState(true);
    if (!Queue([&](TCommandGateway& gateway) { return gateway.TargetInfo(*this); })) {
      FHost.Log(TKLog::kWarning, "The written configuration is read at the next connection.");
    }
  } catch (const std::exception& e) {
    FHost.Log(TKLog::kError, e.what());
  }
}

void TConfigSequences::Abandon() {
  FStage = TStage::None;
  FWriting = false;
  // Forget keeps the gateway's records, so late completions of this write are dropped instead of
  // reaching a following write.
  if (TCommandGateway* gateway = FHost.Gateway()) gateway->Forget(*this);
}

void TConfigSequences::EndWithError() {
  Abandon();
  FHost.FinishProgress("write");
  FHost.ShowMessage(Message(TMsg::ErrConfigWrite), TMsgIcon::Stop);
}

void TConfigSequences::CommandDone(TCommandKind kind, std::int32_t result) {
  // Target information is handled whatever the write stage, whether this object or the default
  // owner recorded it.
  if (kind == TCommandKind::TargetInfo) {
    TargetInfoDone(result);
    return;
  }
  // Copied before FStage is reset below, so the switch uses the stage that was awaited.
  const TStage stage = FStage;
  const bool itemStep =
      stage == TStage::DisableReg || stage == TStage::StatStore || stage == TStage::NetStore;
  const bool awaited = (kind == TCommandKind::Write && itemStep) ||
                       (kind == TCommandKind::WriteAllParams && stage == TStage::Params) ||
                       (kind == TCommandKind::WriteAndWait && stage == TStage::Store);
  // A completion of a kind the stage does not await, or one arriving after the write ended, is
  // ignored. Example: a WriteAllParams completion during Store changes nothing.
  if (!FWriting || !awaited) return;
  FStage = TStage::None;
  // The statistics page's write is ended even when the store failed.
  if (stage == TStage::StatStore) {
    if (TPageSeam* statistics = FHost.Pages().Statistics) statistics->EndStatWrite();
  }
  if (result != 0) {
    EndWithError();
    return;
  }
  switch (stage) {
    case TStage::DisableReg:
      WriteStep();
      break;
    case TStage::Params: {
      TPageSeam* statistics = FHost.Pages().Statistics;
      if (statistics != nullptr && statistics->StatWritePending()) {
        // The stage is set before the request, so its Write completion is recognised as step 3.
        FStage = TStage::StatStore;
        if (!Queue([&](TCommandGateway& gateway) {
              return statistics->RequestStatWrite(gateway, *this);
            })) {
          EndWithError();
        }
      } else {
        AfterStatStore();
      }
      break;
    }
    case TStage::StatStore:
      AfterStatStore();
      break;
    case TStage::NetStore:
      WriteEEPROMStep();
      break;
    case TStage::Store:
      WriteDone();
      break;
    default:
      break;
  }
}

// ---- The window's moments -------------------------------------------------------------

void TConfigSequences::Idle() {
  if (FWrittenNotice) {
    FHost.ShowMessage(Message(TMsg::InfConfigWritten), TMsgIcon::Information);
    FWrittenNotice = false;
  }
  // DonePause is excluded because all commands are done by then and FinishWrite ends the write
  // itself.
  if (FWriting && FStage != TStage::DonePause &&
      FHost.ConnectionStatus() == shared::qv::kStatusDisconnected) {
    // What was queued will not be done; the read waiting behind it neither.
    if (FReading) {
      FReading = false;
      EndReadProgress();
    }
    EndWithError();
  }
  // The end of a read is found by polling at each idle step, and the channel pages hear of it only
  // once the whole main list has arrived.
  if (FReading && FHost.MainDataReceived()) {
    FReading = false;
    EndReadProgress();
    FHost.Pages().ForEachChannelPage([](TPageSeam& page) { page.ReadDone(); });
  }
}

void TConfigSequences::ConnectionReset() {
  FReadDue = true;
  // The commands queued before are forgotten with the connection: a write
  // waiting for one of them would never end.
  if (FWriting && FStage != TStage::DonePause) EndWithError();
}

void TConfigSequences::Stop() {
  FReading = false;
  // Abandon also makes late completions of the write drop at the gateway.
  if (FWriting) Abandon();
}

void TConfigSequences::TargetInfoDone(std::int32_t result) {
  if (result != 0) {
    // The read stays due for the next target information.
    FHost.Log(TKLog::kWarning,
              shared::PascalFormat("The target information was not read (result %d).", result));
    return;
  }
  const TTargetFacts target = FHost.Target();
  // Only InfoRead 1 is acted on; any other value ends the handling without a message.
  if (target.InfoRead != 1) return;
  switch (JudgeTarget(target.Valid, target.LoggedOn, target.Name)) {
    case TTargetKind::Incompatible:
      FHost.ShowMessage(Message(TMsg::ErrIncompatibleDevice), TMsgIcon::Stop);
      FHost.Disconnect();
      break;
    case TTargetKind::Bootloader:
      if (const auto shown =
              TLegacy::ShowBootloaderVersion(target.Name, target.MajorBL, target.MinorBL)) {
        FHost.ShowFirmwareFields(shown->Type, shown->Version);
      }
      break;
    case TTargetKind::Tesk:
      // Not forced, so this runs only when a read is due, as after ConnectionReset or the reset
      // that follows a write.
      StartConfigurationRead(false);
      break;
  }
}

}  // namespace surpio::desk
