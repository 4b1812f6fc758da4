// The thread side of a project: attaching to a communication thread of the
// group's pool, the collections there, the commands, the thread's events and
// the periodic step that carries received values into the items.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runtime/kernel/com_collection.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/com_values.h"
#include "runtime/kernel/plugin_list.h"
#include "runtime/model/flag_guard.h"
#include "runtime/model/project.h"
#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/plugin_host/plugin_debug_info.h"

namespace surpio::runtime {

// ---- Attaching ---------------------------------------------------------------------------

void TProject::UpdateComThread(bool force) {
  // The thread is looked up again only when forced or when a codec id or config override is
  // waiting to be handed over; otherwise only the debug-information loader is rebound below. The
  // system id goes into the profiles first, because the thread is chosen by system id and the
  // profiles are sent to it under that id.
  if (force || !FApplicationCodecIdOverride.empty() || !FApplicationCodecConfigOverride.empty()) {
    FComProfiles.SetSystemId(SystemId());
    // Without an environment the thread is null, so SetComThread leaves the current thread and the
    // project stays detached.
    TComThread* thread = FEnvironment != nullptr ? FEnvironment->GetThread(*this) : nullptr;
    SetComThread(thread);
    // The settings wait until a thread has taken them.
    if (FComThread != nullptr) {
      FApplicationCodecIdOverride.clear();
      FApplicationCodecConfigOverride.clear();
    }
  }
  // Runs in every case, so a changed loader id or loader list takes effect even when the thread
  // stays the same.
  BindDebugInfoLoader();
}

void TProject::BindDebugInfoLoader() {
  const TPluginList* loaders = FEnvironment != nullptr ? FEnvironment->DebugInfoLoaders() : nullptr;
  plugin_host::TPluginDebugInfo* loader = nullptr;
  if (loaders != nullptr && loaders->Count() > 0) {
    // If the project's loader id is not in the list, the list's selected index is used instead. An
    // index outside 0..Count-1, or a plug-in that is no debug-information loader (the dynamic_cast
    // gives null), leaves the loader null.
    int index = loaders->IndexOfId(FDebugInfo.GetLoaderId());
    if (index < 0) index = loaders->ItemIndex();
    if (index >= 0 && index < loaders->Count()) {
      loader = dynamic_cast<plugin_host::TPluginDebugInfo*>((*loaders)[index].Plugin());
    }
  }
  FDebugInfo.SetLoader(loader);
}

void TProject::SetComThread(TComThread* thread) {
  // Same thread: nothing is rebuilt, and only the settings that differ are pushed.
  if (thread == FComThread) {
    RefreshComThread();
    return;
  }
  // The old thread is left first, while FComThread still names it: its collections are deleted,
  // its hooks removed and the pool is told.
  LeaveThread();
  FComThread = thread;
  if (thread != nullptr) {
    const std::int32_t systemId = SystemId();
    // Projects of other system ids share their primary project's thread and
    // get their events through the group.
    if (systemId == 0) {
      HookThread(*thread);
      // The target's debug-information cache lies in its primary project's folder.
      if (!FFileName.empty()) thread->SetProjectDirectory(FFileName);
    }
    // Picks the group's codec plug-in for the id. The id itself is sent to the thread even when no
    // plug-in matches.
    SelectApplicationCodec();
    thread->SetBytesPerAddress(FOptions.BytesPerAddress());
    thread->SetTargetAppCodecId(systemId, GetApplicationCodecId());
    thread->SetTargetAppCodecConfig(systemId, GetApplicationCodecConfigText());
    thread->SetComProfiles(systemId, FComProfiles);
    // Four read collections (one history, three periodic) and one write collection are made. Their
    // ids are kept rather than their indexes, and every later use looks the index up again by id.
    FHistoryReadCollectionId =
        thread->GetReadCollectionId(thread->AddReadCollection(kCollectionHistory, systemId));
    FSecondReadCollectionId =
        thread->GetReadCollectionId(thread->AddReadCollection(kCollectionPeriodic, systemId));
    FReadCollectionId =
        thread->GetReadCollectionId(thread->AddReadCollection(kCollectionPeriodic, systemId));
    FThirdReadCollectionId =
        thread->GetReadCollectionId(thread->AddReadCollection(kCollectionPeriodic, systemId));
    FWriteCollectionId =
        thread->GetWriteCollectionId(thread->AddWriteCollection(kCollectionWrite, systemId));
    // Goes through Queue with right 0, so it only needs the thread that has just been set.
    PushProtocolEnabled();
    // Bound lists follow to the new collections and read there again.
    for (const auto& list : FDataItemLists) list->RebindCollections();
    if (!FDataItemLists.empty()) BuildCollections();
  }
  // Raised on attaching and on detaching alike.
  HandleChange(kChangeComThread, this);
}

void TProject::LeaveThread() {
  TComThread* thread = FComThread;
  if (thread == nullptr) return;
  // The lists detach before the collections are deleted, so none keeps the id of a deleted
  // collection.
  for (const auto& list : FDataItemLists) list->DetachCollections();
  // A thread never calls into a project that left it.
  if (FHooksThread) UnhookThread(*thread);
  thread->DeleteReadCollection(thread->IndexOfReadCollection(FHistoryReadCollectionId));
  thread->DeleteReadCollection(thread->IndexOfReadCollection(FSecondReadCollectionId));
  thread->DeleteReadCollection(thread->IndexOfReadCollection(FReadCollectionId));
  thread->DeleteReadCollection(thread->IndexOfReadCollection(FThirdReadCollectionId));
  thread->DeleteWriteCollection(thread->IndexOfWriteCollection(FWriteCollectionId));
  // The ids are cleared so that nothing later looks up a collection of the thread that was left.
  FHistoryReadCollectionId.clear();
  FSecondReadCollectionId.clear();
  FReadCollectionId.clear();
  FThirdReadCollectionId.clear();
  FWriteCollectionId.clear();
  // The pool may end the thread: it still sees this project on it.
  if (FEnvironment != nullptr) FEnvironment->ReleaseThread(*this);
  FComThread = nullptr;
}

void TProject::HookThread(TComThread& thread) {
  // The lambdas capture this, so they must be removed before the project goes. LeaveThread does
  // that through UnhookThread whenever FHooksThread is set.
  thread.SetOnMessage([this](std::uint8_t level, const std::string& text) { SendMessage(level, text); });
  thread.SetOnTargetLoginRequest([this](TComThread& sender, std::int32_t systemId,
                                        const std::string& targetName, std::string& userName,
                                        std::string& password, bool& accepted) {
    HandleLoginRequest(sender, systemId, targetName, userName, password, accepted);
  });
  thread.SetOnCommand([this](TComThread& sender, std::int32_t systemId, TComCommandCode code,
                             bool success) { HandleThreadCommand(sender, systemId, code, success); });
  thread.SetOnProgress([this](const std::string& caption, std::uint8_t kind, std::uint8_t state,
                              std::int32_t value, const std::string& text) {
    HandleProgress(caption, kind, state, value, text);
  });
  thread.SetOnProfilesChanged(
      [this](std::uint8_t kind, std::int32_t systemId) { HandleProfilesChanged(kind, systemId); });
  // Records that this project set the thread's handlers, so only that project clears them. A
  // project of another system id never sets them and never clears the primary's.
  FHooksThread = true;
}

void TProject::UnhookThread(TComThread& thread) {
  thread.SetOnMessage(nullptr);
  thread.SetOnTargetLoginRequest(nullptr);
  thread.SetOnCommand(nullptr);
  thread.SetOnProgress(nullptr);
  thread.SetOnProfilesChanged(nullptr);
  FHooksThread = false;
}

void TProject::RefreshComThread() {
  TComThread* thread = FComThread;
  if (thread == nullptr) return;
  const std::int32_t systemId = SystemId();
  // An id the group has no codec for still reaches the thread.
  const bool codecChanged = SelectApplicationCodec() ||
                            GetApplicationCodecId() != thread->GetTargetAppCodecId(systemId);
  const std::string config = GetApplicationCodecConfigText();
  const bool configChanged = config != thread->GetTargetAppCodecConfig(systemId);
  const bool bytesChanged = thread->BytesPerAddress() != FOptions.BytesPerAddress();
  const bool profilesChanged = !thread->SameComProfiles(systemId, FComProfiles);
  // Nothing differs: nothing is pushed and no change is raised.
  if (!codecChanged && !configChanged && !bytesChanged && !profilesChanged) return;
  if (codecChanged) thread->SetTargetAppCodecId(systemId, GetApplicationCodecId());
  if (configChanged) thread->SetTargetAppCodecConfig(systemId, config);
  if (bytesChanged) thread->SetBytesPerAddress(FOptions.BytesPerAddress());
  if (profilesChanged) thread->SetComProfiles(systemId, FComProfiles);
  HandleChange(kChangeComThread, this);
}

bool TProject::SelectApplicationCodec() {
  const TPluginList* codecs = FEnvironment != nullptr ? FEnvironment->ApplicationCodecs() : nullptr;
  auto* codec = codecs != nullptr ? dynamic_cast<plugin_host::TPluginAppCodec*>(
                                        codecs->FindById(GetApplicationCodecId()))
                                  : nullptr;
  // Returns whether the plug-in changed. The result is null without an environment, without a
  // codec list, with no id match, or for a plug-in of another kind.
  if (codec == FApplicationCodec) return false;
  FApplicationCodec = codec;
  return true;
}

// ---- Collections ---------------------------------------------------------------------------

void TProject::BuildCollections() {
  TComThread* thread = FComThread;
  if (thread == nullptr) return;
  for (const auto& list : FDataItemLists) {
    // Every list's collection is emptied in a pass of its own. Lists can share a collection, and
    // clearing inside the add loop would drop items an earlier list had just added.
    thread->ClearReadCollectionItems(thread->IndexOfReadCollection(list->GetReadCollectionId()));
  }
  for (const auto& list : FDataItemLists) {
    // Symbols are resolved before the items are added, so the items carry their addresses.
    list->ResolveSymbols(false);
    list->AddItemsToReadCollection();
  }
  for (const auto& list : FDataItemLists) {
    // Each collection is optimized only after all lists have added their items; a shared
    // collection is optimized once per list that uses it.
    thread->OptimizeReadCollection(thread->IndexOfReadCollection(list->GetReadCollectionId()));
  }
}

void TProject::RunPeriodic() {
  TComThread* thread = FComThread;
  if (thread == nullptr) return;
  // Collection ids are gathered without duplicates and in order, so each collection is handled and
  // cleared once: lists on A, B, A give the ids A and B.
  std::vector<std::string> ids;
  for (const auto& list : FDataItemLists) {
    if (std::find(ids.begin(), ids.end(), list->GetReadCollectionId()) == ids.end()) {
      ids.push_back(list->GetReadCollectionId());
    }
  }
  for (const std::string& id : ids) {
    const int index = thread->IndexOfReadCollection(id);
    // A collection that no longer exists (index -1) is skipped.
    if (index < 0) continue;
    // The items take their values and raise their events under the lock;
    // their own reads enter it again.
    const auto lock = thread->LockReadCollections();
    // Every step drops what it took, so without a sample nothing arrived
    // since the last one and no item could find a value: the items are not
    // asked. A block that arrives meanwhile waits for this lock and is
    // taken by the next step.
    if (!thread->ReadCollectionHasSamples(index)) continue;
    // By position: a handler of the item events may remove a list.
    for (std::size_t k = 0; k < FDataItemLists.size(); ++k) {
      // The size is read again on each pass, so a list removed by an event handler shortens the
      // loop instead of being reached past the end. Every list gets the index.
      FDataItemLists[k]->UpdateFromCollection(index);
    }
    // Cleared under the same lock only after every list has taken its values.
    thread->ClearReadCollectionSamples(index);
  }
}

TItemReadCollections* TProject::GetReadCollections() {
  // The project serves as the items' read-collection interface only while attached; the items
  // reach the thread through the methods below.
  return FComThread != nullptr ? this : nullptr;
}

int TProject::IndexOfReadCollection(std::string_view id) const {
  // -1 while detached, the same value an unknown id gives.
  return FComThread != nullptr ? FComThread->IndexOfReadCollection(id) : -1;
}

void TProject::AddReadCollectionArea(int index, shared::TAddressValue address, std::int32_t size,
                                     std::int32_t elementSize, bool bigEndian) {
  if (FComThread != nullptr) {
    FComThread->AddReadCollectionArea(index, address, size, elementSize, bigEndian);
  }
}

bool TProject::GetReadCollectionValues(int index, shared::TAddressValue address, std::int32_t size,
                                       std::int32_t elementSize, bool bigEndian,
                                       std::vector<std::vector<std::uint8_t>>& samples,
                                       std::vector<double>& times, bool& changed) {
  // While detached the result is false, and samples, times and changed are left as they were.
  if (FComThread == nullptr) return false;
  // The item's own lists travel into the kernel's and back, uncopied.
  TValues values;
  TTimeStamps stamps;
  // The caller's vectors are swapped into the kernel types and back. The catch swaps them back
  // before rethrowing, so the caller keeps its buffers even when an exception is thrown.
  values.Swap(samples);
  stamps.Swap(times);
  bool found = false;
  try {
    found = FComThread->GetReadCollectionValues(index, address, size, elementSize, bigEndian,
                                                values, stamps, changed);
  } catch (...) {
    values.Swap(samples);
    stamps.Swap(times);
    throw;
  }
  values.Swap(samples);
  stamps.Swap(times);
  return found;
}

// ---- Profiles --------------------------------------------------------------------------------

void TProject::PushProfiles() {
  if (FComThread != nullptr) FComThread->SetComProfiles(SystemId(), FComProfiles);
}

void TProject::PullProfiles() {
  if (FComThread == nullptr) return;
  // FPullingProfiles stays set for the whole copy, held by the guard.
  const TFlagGuard pulling(FPullingProfiles);
  FComThread->GetComProfiles(SystemId(), FComProfiles);
}

// ---- Commands --------------------------------------------------------------------------------

bool TProject::MayRun(std::uint32_t right, const char* operation) {
  // While detached a command is refused without a message. Right 0 needs no check.
  if (FComThread == nullptr) return false;
  if (right == 0 || HasRight(right)) return true;
  // Level 1 is an error.
  SendMessage(1, std::string("Command refused: the user has no right to ") + operation + ".");
  return false;
}

void TProject::Queue(TComCommandCode code, std::unique_ptr<TComCommandParams> params,
                     std::uint32_t right, const char* operation) {
  // Every command queued here passes false for the last argument.
  if (MayRun(right, operation)) FComThread->QueueCommand(code, std::move(params), false);
}

void TProject::CmdConnect() {
  // Connect, disconnect, target information and the protocol flag need no right.
  Queue(TComCommandCode::ccConnect, std::make_unique<TComCommandParams>(SystemId()), 0, "");
}

void TProject::CmdDisconnect() {
  Queue(TComCommandCode::ccDisconnect, std::make_unique<TComCommandParams>(SystemId()), 0, "");
}

void TProject::CmdDownload(const std::string& fileName) {
  Queue(TComCommandCode::ccDownload,
        std::make_unique<TDataPathParams>(SystemId(), std::span<const std::uint8_t>(), fileName),
        kRightDownload, "download firmware");
}

void TProject::CmdTargetInfo() {
  Queue(TComCommandCode::ccInfo, std::make_unique<TComCommandParams>(SystemId()), 0, "");
}

void TProject::CmdRead(std::uint32_t address, std::int32_t count) {
  Queue(TComCommandCode::ccRead, std::make_unique<TAddressCountParams>(SystemId(), address, count),
        kRightRead, "read data");
}

void TProject::CmdResetToBoot() {
  Queue(TComCommandCode::ccResetToBoot, std::make_unique<TComCommandParams>(SystemId()), kRightBoot,
        "enter the boot loader");
}

void TProject::CmdReset() {
  Queue(TComCommandCode::ccReset, std::make_unique<TComCommandParams>(SystemId()), kRightReset,
        "reset the target");
}

void TProject::CmdWrite(std::uint32_t address, std::span<const std::uint8_t> data,
                        std::span<const std::uint8_t> mask, std::int32_t delayMs) {
  // A nonzero delay picks the delayed write: delayMs 50 gives ccWriteAndDelay, 0 gives ccWrite.
  Queue(delayMs != 0 ? TComCommandCode::ccWriteAndDelay : TComCommandCode::ccWrite,
        std::make_unique<TAddressDelayParams>(SystemId(), data, mask, address, delayMs), kRightWrite,
        "write data");
}

void TProject::CmdWriteAllParams() {
  // Writes the project's whole write collection, named by its id. While detached the id is empty,
  // but MayRun refuses then.
  Queue(TComCommandCode::ccWriteCollection,
        std::make_unique<TTextParams>(SystemId(), FWriteCollectionId), kRightWrite, "write data");
}

void TProject::CmdTerminal(const std::string& text) {
  Queue(TComCommandCode::ccTerminal, std::make_unique<TTextParams>(SystemId(), text),
        kRightTerminal, "use the terminal");
}

void TProject::PushProtocolEnabled() {
  // Sends 1 or 0 from the protocol option.
  Queue(TComCommandCode::ccTerminalRawData,
        std::make_unique<TIntParams>(SystemId(), FOptions.ProtocolEnabled() ? 1 : 0), 0, "");
}

void TProject::CmdUploadDebugInfo() {
  // The right is checked here instead of in Queue, so the cache is deleted only when the command
  // will really be queued.
  if (!MayRun(kRightUpload, "upload from the target")) return;
  // Without the cache file the upload reads the device, not the old copy.
  FComThread->DeleteDebugInfoBackup(SystemId());
  FComThread->QueueCommand(TComCommandCode::ccUploadDebugInfo,
                           std::make_unique<TComCommandParams>(SystemId()), false);
}

// ---- Status ----------------------------------------------------------------------------------

std::int32_t TProject::GetConnectionStatus() const {
  // csDisconnected while detached.
  return FComThread != nullptr ? FComThread->GetConnectionStatus(SystemId()) : csDisconnected;
}

std::string TProject::GetConnectionString() const {
  return FComThread != nullptr ? FComThread->GetConnectionDescription() : std::string();
}

std::int32_t TProject::GetConnectionFRC() const {
  return FComThread != nullptr ? FComThread->GetConnectionFRC() : 0;
}

std::vector<std::uint8_t> TProject::GetLastReadData() const {
  return FComThread != nullptr ? FComThread->GetLastReadData() : std::vector<std::uint8_t>();
}

bool TProject::GetDebugInfoFromTarget() const {
  // True while detached.
  return FComThread == nullptr || FComThread->GetDebugInfoFromTarget();
}

bool TProject::GetConnected() const {
  return FComThread != nullptr && FComThread->IsSystemConnected(SystemId());
}

// ---- Thread events -----------------------------------------------------------------------------

void TProject::HandleThreadCommand(TComThread& thread, std::int32_t systemId, TComCommandCode code,
                                   bool success) {
  if (code == TComCommandCode::ccInfo || code == TComCommandCode::ccUploadDebugInfo) {
    // Copies the target system for this project's own system id, not for the id the event carries.
    thread.GetTargetSystem(SystemId(), FTargetSystem);
  }
  // Last: the host's handler may free this project.
  if (FGroup != nullptr) FGroup->DispatchCommand(thread, systemId, code, success);
}

void TProject::HandleLoginRequest(TComThread& thread, std::int32_t systemId,
                                  const std::string& targetName, std::string& userName,
                                  std::string& password, bool& accepted) {
  // Both are cleared before the group is asked. Without a group the thread gets an empty name and
  // password, and accepted keeps its incoming value.
  userName.clear();
  password.clear();
  if (FGroup != nullptr) {
    FGroup->HandleLoginRequest(thread, systemId, targetName, userName, password, accepted);
  }
}

void TProject::HandleProgress(const std::string& caption, std::uint8_t kind, std::uint8_t state,
                              std::int32_t value, const std::string& text) {
  // Without a group the progress is dropped.
  if (FGroup != nullptr) FGroup->RaiseProgress(caption, kind, state, value, text);
}

void TProject::HandleProfilesChanged(std::uint8_t /*kind*/, std::int32_t /*systemId*/) {
  // Both arguments are ignored: every notice reloads all profiles of this project's system id.
  PullProfiles();
}

}  // namespace surpio::runtime
