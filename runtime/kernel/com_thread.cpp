/*
 * Implements a communication worker that runs Execute on a pthread of its own, while the host
 * thread owns start, shutdown and every event handler. Events raised on the worker reach the host
 * through THostHandOver, and each handler is read under FEventLock before the hand-over and again
 * when it runs. Shared state is split by lock: FTargetLock guards target records, the protocol
 * pointer, handle and cached status, and the project directory; FProfileLock guards profiles; two
 * recursive locks guard the read and write collections; FReadBlockLock guards the last read block.
 * SetOperations must come before Start, and Shutdown, or BeginShutdown followed by
 * AdvanceShutdown, must run on the host thread.
 */
#include "runtime/kernel/com_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_operations.h"
#include "runtime/kernel/com_protocol.h"
#include "runtime/kernel/com_values.h"
#include "runtime/kernel/debug_info_cache.h"
#include "runtime/kernel/host_hand_over.h"
#include "shared/base/error.h"
#include "shared/plugin/utf16.h"

namespace surpio::runtime {
namespace {

// How long Shutdown waits for a hand-over before it looks at the worker again.
constexpr std::chrono::milliseconds kShutdownPumpSlice{10};

// Levels a protocol logs that pass unchanged; any other becomes an error.
std::uint8_t MapProtocolLevel(std::uint8_t level) noexcept {
  // Levels 0 and 2 to 7 come back as given, while 1, 8 and anything up to 255 all come back as 1.
  // For example, 9 maps to 1 and 4 stays 4.
  return level == 0 || (level >= 2 && level <= 7) ? level : 1;
}

}  // namespace

TComThread::TComThread(std::string name, THostHandOver& handOver, TComClock& clock)
    : FName(std::move(name)), FHandOver(handOver), FClock(clock) {
  // The notify hook is installed once, here; SetComProfiles silences it through FProfilesHooked
  // instead of removing it.
  HookProfiles();
}

TComThread::~TComThread() {
  // A thread that never started, or one already joined by Shutdown or AdvanceShutdown, needs no
  // cleanup.
  if (!FStarted || FJoined) return;
  // Shutdown throws when called off the host thread or from inside this thread's own event, which
  // leads to the catch path below.
  try {
    Shutdown();
  } catch (...) {
    // Off the host thread nothing can run the worker's hand-overs; end it as
    // far as it goes without them.
    FAbort.store(true);
    // With both flags set, the join below waits for Execute to return on its own.
    FTerminated.store(true);
    pthread_join(FThread, nullptr);
    FJoined = true;
  }
}

// ---- Lifecycle ---------------------------------------------------------------

void TComThread::SetOperations(std::unique_ptr<TComOperations> operations) {
  // Replacement is refused once Start has succeeded; before that a later call simply replaces the
  // earlier operations.
  if (FStarted) throw shared::InvalidArgument("operations of a running communication thread");
  FOperations = std::move(operations);
}

// Trampoline for pthread_create. Because it is noexcept, an exception escaping Execute terminates
// the process instead of reaching pthread.
void* TComThread::ThreadMain(void* self) noexcept {
  static_cast<TComThread*>(self)->Execute();
  return nullptr;
}

// Preconditions: operations must be set, and the thread can be started only once. FStarted is set
// only on success, so a failed start leaves Shutdown and the destructor with nothing to do.
void TComThread::Start() {
  if (!FOperations) throw shared::InvalidArgument("communication thread " + FName + " has no operations");
  if (FStarted) throw shared::InvalidArgument("communication thread " + FName + " started twice");
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackSize);
  FTerminated.store(false);
  // Cleared before the thread exists, so AdvanceShutdown cannot mistake an earlier run's flag for
  // the new worker's end.
  FWorkerEnded.store(false);
  // pthread_create returns its error number rather than setting errno, which is why strerror is
  // given result.
  const int result = pthread_create(&FThread, &attributes, &ThreadMain, this);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    // Without a worker there is nothing to wait for, so the flag goes back to the ended state.
    FWorkerEnded.store(true);
    throw shared::IoError(FName, std::string("cannot start communication thread: ") +
                                     std::strerror(result));
  }
  FStarted = true;
}

// Blocking form of BeginShutdown plus AdvanceShutdown. It must run on the host because it pumps
// the hand-overs the worker waits in. It is also refused inside this thread's own event, because
// the worker would be waiting on the very call that is running, and the loop could never finish.
void TComThread::Shutdown() {
  if (!FStarted || FJoined) return;
  if (!FHandOver.IsHostThread()) {
    throw shared::InvalidArgument("communication thread " + FName +
                                  " must be shut down by the thread that loaded the runtime");
  }
  if (FHandOver.IsRunningCallOf(this)) {
    throw shared::InvalidArgument("communication thread " + FName +
                                  " cannot be shut down from inside its own event");
  }
  // Uses the default disconnect limit; callers that want their own limit call BeginShutdown and
  // AdvanceShutdown directly.
  BeginShutdown(kShutdownDisconnectMs);
  // Hand-overs that the worker waits in must run, or it never ends; handler
  // failures no longer matter to a thread that is going.
  while (!AdvanceShutdown()) {
    try {
      FHandOver.WaitAndRunPending(kShutdownPumpSlice);
    } catch (...) {
    }
  }
}

// Begins shutdown only once, because FShutdownBegun makes later calls return at once. It does not
// block: it arms the stop and leaves the waiting to AdvanceShutdown.
void TComThread::BeginShutdown(std::uint64_t disconnectLimitMs) {
  if (!FStarted || FJoined || FShutdownBegun) return;
  if (!FHandOver.IsHostThread()) {
    throw shared::InvalidArgument("communication thread " + FName +
                                  " must be shut down by the thread that loaded the runtime");
  }
  FShutdownBegun = true;
  {
    const std::scoped_lock lock(FEventLock);
    // Only these three handlers are cleared, so FireCommand, FireMessage and profile delivery
    // return early without a hand-over. The login and progress handlers stay set.
    FOnCommand = nullptr;
    FOnProfilesChanged = nullptr;
    FOnMessage = nullptr;
  }
  // Queued commands are dropped before the disconnect is queued, so the disconnect is not stuck
  // behind them.
  ClearQueue();
  FAbort.store(true);
  FDisconnectLimitMs = disconnectLimitMs;
  // Start of the disconnect window that AdvanceShutdown measures against disconnectLimitMs.
  FShutdownStartMs = FClock.NowMs();
  // When connected, the worker gets a ccDisconnect (system id 0, not unique) to run before it
  // terminates; otherwise it is told to terminate at once.
  if (IsProtocolConnected()) {
    QueueCommand(TComCommandCode::ccDisconnect, std::make_unique<TComCommandParams>(0), false);
  } else {
    FTerminated.store(true);
  }
}

// One step of shutdown that never blocks on the worker; it returns true once the thread is joined,
// or was never running.
bool TComThread::AdvanceShutdown() {
  if (!FStarted || FJoined) return true;
  // Calling AdvanceShutdown alone also begins shutdown, with the default disconnect limit.
  if (!FShutdownBegun) BeginShutdown(kShutdownDisconnectMs);
  // Terminates when the worker has ended, the protocol is no longer connected, or the limit has
  // passed. For example, with start 1000 ms, limit 3000 ms and now 4000 ms, 4000 − 1000 = 3000 ≥
  // 3000, so the worker is terminated.
  if (!FTerminated.load() && (FWorkerEnded.load() || !IsProtocolConnected() ||
                              FClock.NowMs() - FShutdownStartMs >= FDisconnectLimitMs)) {
    FTerminated.store(true);
  }
  // The join happens only after FWorkerEnded is set; until then the caller gets false and can keep
  // pumping hand-overs.
  if (!FWorkerEnded.load()) return false;
  pthread_join(FThread, nullptr);
  FJoined = true;
  return true;
}

// ---- Events --------------------------------------------------------------------

void TComThread::SetOnCommand(TCommandEvent handler) {
  // Every setter takes FEventLock because the Fire methods read the same handlers from the worker.
  const std::scoped_lock lock(FEventLock);
  FOnCommand = std::move(handler);
}

void TComThread::SetOnMessage(TMessageEvent handler) {
  const std::scoped_lock lock(FEventLock);
  FOnMessage = std::move(handler);
}

void TComThread::SetOnTargetLoginRequest(TLoginRequestEvent handler) {
  const std::scoped_lock lock(FEventLock);
  FOnTargetLoginRequest = std::move(handler);
}

void TComThread::SetOnProgress(TProgressEvent handler) {
  const std::scoped_lock lock(FEventLock);
  FOnProgress = std::move(handler);
}

void TComThread::SetOnProfilesChanged(TProfilesChangedEvent handler) {
  const std::scoped_lock lock(FEventLock);
  FOnProfilesChanged = std::move(handler);
}

void TComThread::RunOnHost(std::function<void()> call) {
  // Whether the call actually ran is ignored; only FireLoginRequest looks at that result.
  static_cast<void>(FHandOver.Run(this, std::move(call)));
}

// Each event checks its handler twice: before the hand-over (nothing is
// handed over, and nothing waits, while none is set, as after Shutdown) and
// when it runs on the host (the host may have cleared it meanwhile).
void TComThread::FireCommand(std::int32_t systemId, TComCommandCode code, bool success) {
  {
    const std::scoped_lock lock(FEventLock);
    if (!FOnCommand) return;
  }
  // Arguments are captured by value; only this is shared with the worker.
  RunOnHost([this, systemId, code, success] {
    TCommandEvent handler;
    {
      const std::scoped_lock lock(FEventLock);
      handler = FOnCommand;
    }
    if (handler) handler(*this, systemId, code, success);
  });
}

void TComThread::FireMessage(std::uint8_t level, const std::string& text) {
  {
    const std::scoped_lock lock(FEventLock);
    if (!FOnMessage) return;
  }
  // text is captured by reference, as in FireProgress. It depends on the same waiting Run that
  // FireLoginRequest relies on to fill its out-parameters.
  RunOnHost([this, level, &text] {
    TMessageEvent handler;
    {
      const std::scoped_lock lock(FEventLock);
      handler = FOnMessage;
    }
    if (handler) handler(level, text);
  });
}

void TComThread::FireProgress(const std::string& caption, std::uint8_t kind, std::uint8_t state,
                              std::int32_t value, const std::string& text) {
  {
    const std::scoped_lock lock(FEventLock);
    if (!FOnProgress) return;
  }
  RunOnHost([&, this] {
    TProgressEvent handler;
    {
      const std::scoped_lock lock(FEventLock);
      handler = FOnProgress;
    }
    if (handler) handler(caption, kind, state, value, text);
  });
}

bool TComThread::FireLoginRequest(std::int32_t systemId, const std::string& targetName,
                                  std::string& userName, std::string& password) {
  // Defaults to true, so a login with no handler set goes ahead.
  bool accepted = true;
  {
    const std::scoped_lock lock(FEventLock);
    if (!FOnTargetLoginRequest) return accepted;
  }
  // The worker waits for the answer, so the handler may fill its variables.
  const bool ran = FHandOver.Run(this, [&, this] {
    TLoginRequestEvent handler;
    {
      const std::scoped_lock lock(FEventLock);
      handler = FOnTargetLoginRequest;
    }
    if (handler) handler(*this, systemId, targetName, userName, password, accepted);
  });
  // When the hand-over did not run, the login is refused even though accepted is still true.
  return ran && accepted;
}

// ---- Queue -------------------------------------------------------------------

void TComThread::QueueCommand(TComCommandCode code, std::unique_ptr<TComCommandParams> params,
                              bool unique) {
  // Only a full queue is reported, as a level-1 message; any other result of Add stays silent.
  if (FQueue.Add(code, std::move(params), unique) == TComCommandQueue::TAddResult::Full) {
    FireMessage(1, res::Text(res::scomerrqueuefull));
  }
}

void TComThread::RequestReopen(std::int32_t systemId) {
  // The params carry the system id to reopen, and the command is queued as unique.
  QueueCommand(TComCommandCode::ccReopen, std::make_unique<TComCommandParams>(systemId), true);
}

// ---- Profiles ------------------------------------------------------------------

const TComProfile& TComThread::ActiveOrFallback(std::int32_t systemId) const {
  const TComProfile* active = FProfiles.GetActive(systemId);
  // Systems with no active profile use FFallbackProfile, so callers always receive a profile.
  return active != nullptr ? *active : FFallbackProfile;
}

void TComThread::HookProfiles() {
  // Runs inside a change of FProfiles, which is always made under
  // ProfileLock: only note the change; it is delivered after the lock is left.
  FProfiles.SetOnNotify([this](std::uint8_t code, TUpdatable* object) {
    // Cleared by SetComProfiles during bulk assignment, so notifications from that assignment are
    // not queued.
    if (!FProfilesHooked) return;
    // A notifying object that is not a TComProfile is recorded with OfProfile false and system id
    // -1.
    TProfileChange change{code, false, -1};
    if (const auto* profile = dynamic_cast<const TComProfile*>(object)) {
      change.OfProfile = true;
      change.SystemId = profile->SystemId();
    }
    FPendingProfileChanges.push_back(change);
  });
}

// Takes all pending changes at once: FProfileLock is held only for the swap, so changes noted
// during delivery wait for the next call. For each profile change, the target mode follows the
// active profile before the host is told.
void TComThread::DeliverProfileChanges() {
  std::vector<TProfileChange> changes;
  {
    const std::scoped_lock lock(FProfileLock);
    changes.swap(FPendingProfileChanges);
  }
  for (const TProfileChange& change : changes) {
    if (change.OfProfile) {
      std::optional<std::pair<std::uint8_t, std::string>> active;
      {
        // The lock is taken again for each change, so the active profile is read as it is now
        // rather than as it was when noted.
        const std::scoped_lock lock(FProfileLock);
        if (const TComProfile* profile = FProfiles.GetActive(change.SystemId)) {
          active.emplace(profile->TargetMode(), profile->Name());
        }
      }
      // The mode is switched only when it differs, so no level-5 switch message appears for a
      // profile whose mode already matches.
      if (active && active->first != GetTargetMode(change.SystemId)) {
        SetTargetMode(change.SystemId, active->first);
        FireMessage(5, res::Format(res::scominfprofileswitched, active->second));
      }
    }
    TProfilesChangedEvent handler;
    {
      const std::scoped_lock lock(FEventLock);
      handler = FOnProfilesChanged;
    }
    // With no handler set (after BeginShutdown, for example), the target-mode update above still
    // happens, but nothing is handed over.
    if (!handler) continue;
    RunOnHost([this, change] {
      TProfilesChangedEvent current;
      {
        const std::scoped_lock lock(FEventLock);
        current = FOnProfilesChanged;
      }
      if (current) current(change.Code, change.SystemId);
    });
  }
}

std::unique_ptr<TComProfile> TComThread::GetComProfile(std::int32_t systemId) const {
  // The copy is allocated outside the lock, filled under it, and returned to the caller, who owns
  // it.
  auto copy = std::make_unique<TComProfile>();
  const std::scoped_lock lock(FProfileLock);
  copy->Assign(ActiveOrFallback(systemId));
  return copy;
}

void TComThread::SetComProfiles(std::int32_t systemId, const TComProfiles& list) {
  {
    const std::scoped_lock lock(FProfileLock);
    // Stops the notify hook while the whole system's profiles are replaced; it is switched back on
    // both after success and on failure.
    FProfilesHooked = false;
    try {
      FProfiles.AssignSystem(list, systemId);
    } catch (...) {
      FProfilesHooked = true;
      throw;
    }
    FProfilesHooked = true;
  }
  // Outside the profile lock; a reopen is queued so that the new profiles take effect.
  RequestReopen(systemId);
}

bool TComThread::SameComProfiles(std::int32_t systemId, const TComProfiles& list) const {
  const std::scoped_lock lock(FProfileLock);
  return FProfiles.IsEqual(&list, systemId);
}

void TComThread::GetComProfiles(std::int32_t systemId, TComProfiles& list) const {
  // The caller's list notifies its owner, which may call anything: change it
  // only after the lock is left.
  TComProfiles copy;
  {
    const std::scoped_lock lock(FProfileLock);
    copy.AssignSystem(FProfiles, systemId);
  }
  // Assigning from a local copy keeps any notifications the caller's list sends outside
  // FProfileLock.
  list.AssignSystem(copy, systemId);
}

TComCollectionLimits TComThread::CollectionLimits(std::int32_t systemId) const {
  return WithComProfile(systemId, [](const TComProfile& profile) {
    return TComCollectionLimits{profile.DataFillIn(), profile.MaxCollectionSize()};
  });
}

// ---- Targets -------------------------------------------------------------------

bool TComThread::IsSystemConnected(std::int32_t systemId) {
  return WithTarget(systemId, [](const shared::TTargetSystem& target) { return target.Connected; });
}

bool TComThread::GetConnectionLost(std::int32_t systemId) {
  return WithTarget(systemId,
                    [](const shared::TTargetSystem& target) { return target.ConnectionLost; });
}

bool TComThread::IsTargetInfoOk(std::int32_t systemId) {
  const bool readInfo =
      WithComProfile(systemId, [](const TComProfile& profile) { return profile.ReadTargetInfo(); });
  // When the profile does not ask for target info, the info is treated as present.
  if (!readInfo) return true;
  return WithTarget(systemId,
                    [](const shared::TTargetSystem& target) { return target.TargetInfoRead; });
}

bool TComThread::IsSystemReady(std::int32_t systemId) {
  return IsSystemConnected(systemId) && IsTargetInfoOk(systemId);
}

std::uint8_t TComThread::GetTargetMode(std::int32_t systemId) const {
  const std::scoped_lock lock(FTargetLock);
  return FTargets.GetTargetMode(systemId);
}

bool TComThread::GetLastOperationOk(std::int32_t systemId) const {
  const std::scoped_lock lock(FTargetLock);
  return FTargets.GetLastOperationOk(systemId);
}

void TComThread::RecordOperationResult(std::int32_t systemId, bool ok) {
  const std::scoped_lock lock(FTargetLock);
  FTargets.SetLastOperationOk(systemId, ok);
}

std::uint32_t TComThread::GetFeatures(std::int32_t systemId) {
  return WithTarget(systemId, [](const shared::TTargetSystem& target) {
    return target.TargetValid ? target.Features : shared::kDefaultFeatures;
  });
}

// System 0 also reports thread-wide states (disconnecting, idle, connecting). For example, if
// system 0 is connected, neither disconnecting nor idle, its last operation failed, and its
// profile does not read target info, then IsTargetInfoOk is true and the result is
// csOperationFailed.
TComConnectionStatus TComThread::GetConnectionStatus(std::int32_t systemId) {
  const std::scoped_lock lock(FTargetLock);
  const shared::TTargetSystem& target = *FTargets.GetTarget(systemId, true);
  if (systemId == 0) {
    if (target.Connected) {
      if (FDisconnecting.load()) return csDisconnecting;
      if (FIdleRound.load()) return csIdle;
      if (target.LastOperationOk) return csConnected;
      return IsTargetInfoOk(0) ? csOperationFailed : csNoTargetInfo;
    }
    if (FConnecting.load()) return csConnecting;
    return target.ConnectionLost ? csConnectionLost : csDisconnected;
  }
  if (target.Connected) {
    if (!IsTargetInfoOk(systemId)) return csNoTargetInfo;
    return target.LastOperationOk ? csConnected : csOperationFailed;
  }
  return target.ConnectionLost ? csConnectionLost : csDisconnected;
}

void TComThread::GetTargetSystem(std::int32_t systemId, shared::TTargetSystem& target) {
  WithTarget(systemId, [&target](const shared::TTargetSystem& own) {
    // The target is assigned only when it differs from the record.
    if (!target.IsEqual(own)) target.Assign(own);
  });
}

std::string TComThread::GetTargetAppCodecId(std::int32_t systemId) {
  return WithTarget(systemId, [](const shared::TTargetSystem& target) { return target.AppCodecId; });
}

std::string TComThread::GetTargetAppCodecConfig(std::int32_t systemId) {
  return WithTarget(systemId,
                    [](const shared::TTargetSystem& target) { return target.AppCodecConfig; });
}

void TComThread::SetTargetAppCodecId(std::int32_t systemId, std::string_view id) {
  WithTarget(systemId, [id](shared::TTargetSystem& target) { target.AppCodecId = id; });
}

void TComThread::SetTargetAppCodecConfig(std::int32_t systemId, std::string_view config) {
  WithTarget(systemId, [config](shared::TTargetSystem& target) { target.AppCodecConfig = config; });
}

void TComThread::ForgetLogin(std::int32_t systemId) {
  WithTarget(systemId, [](shared::TTargetSystem& target) {
    target.LoginUser.clear();
    target.LoginPassword.clear();
    // Because TargetValid is false afterwards, GetFeatures returns kDefaultFeatures for this
    // system.
    target.TargetValid = false;
    target.TargetLoggedOn = false;
  });
}

std::string TComThread::GetProjectDirectory() const {
  const std::scoped_lock lock(FTargetLock);
  return FProjectDirectory;
}

void TComThread::SetProjectDirectory(std::string_view folder) {
  const std::scoped_lock lock(FTargetLock);
  FProjectDirectory = folder;
}

void TComThread::DeleteDebugInfoBackup(std::int32_t systemId) {
  const std::scoped_lock lock(FTargetLock);
  // The cache file name is built from the project directory and the target record under one lock,
  // so the two cannot change in between.
  DeleteDebugInfoCache(DebugInfoCacheFile(FProjectDirectory, *FTargets.GetTarget(systemId, true)));
}

std::vector<std::int32_t> TComThread::TargetIds() {
  const std::scoped_lock lock(FTargetLock);
  std::vector<std::int32_t> ids;
  ids.reserve(FTargets.Count());
  for (std::size_t i = 0; i < FTargets.Count(); ++i) ids.push_back(FTargets.Item(i).SystemID);
  return ids;
}

// ---- Protocol ------------------------------------------------------------------

bool TComThread::IsProtocolConnected() {
  const std::scoped_lock lock(FTargetLock);
  // FProtocolConnected is the value cached by the last RefreshProtocolState, not a live query to
  // the plug-in.
  return FProtocol != nullptr && FProtocolConnected;
}

std::string TComThread::GetConnectionDescription() {
  const std::scoped_lock lock(FTargetLock);
  // A detached protocol reports an empty description even if an older one is still cached.
  return FProtocol != nullptr ? FConnectionDescription : std::string();
}

void TComThread::RefreshProtocolState() {
  // Asked here, on the worker: a plug-in instance is not made for calls from
  // two threads at once (a status query would meet a disconnect or a driver
  // being replaced).
  bool connected = false;
  std::string description;
  if (FProtocol != nullptr && FProtocolHandle != nullptr) {
    connected = FProtocol->GetConnectionStatus(FProtocolHandle);
    description = FProtocol->GetConnectionDescription(FProtocolHandle);
  }
  const std::scoped_lock lock(FTargetLock);
  FProtocolConnected = connected;
  FConnectionDescription = std::move(description);
}

void TComThread::AttachProtocol(TComProtocol* protocol) {
  // Attaching the same protocol again does nothing; attaching nullptr only detaches the current
  // one.
  if (protocol == FProtocol) return;
  if (FProtocol != nullptr) DetachProtocol();
  if (protocol == nullptr) return;
  {
    const std::scoped_lock lock(FTargetLock);
    FProtocol = protocol;
  }
  OpenProtocol();
  PluginSlowDown();
}

bool TComThread::OpenProtocol() {
  if (FProtocol == nullptr) return false;
  // An open handle counts as success. A failed open leaves the handle null, so a later call tries
  // again.
  if (FProtocolHandle != nullptr) return true;
  // Opened outside the lock, published under it: callers never see a
  // half-made instance.
  void* handle = nullptr;
  FProtocol->Open(handle);
  if (handle == nullptr) return false;
  // Every instance reports to this thread, also one opened again by a
  // connect after a failed open.
  FProtocol->SetCallbackTarget(handle, this);
  FProtocol->SetLogCallback(handle, &ProtocolLogCallback);
  FProtocol->SetProgressCallback(handle, &ProtocolProgressCallback);
  {
    const std::scoped_lock lock(FTargetLock);
    // Published only after the callbacks are set, so the plug-in can report as soon as any caller
    // can reach the handle.
    FProtocolHandle = handle;
  }
  // Runs after publishing because RefreshProtocolState queries only through the published handle.
  RefreshProtocolState();
  return true;
}

void TComThread::DetachProtocol() {
  if (FProtocol == nullptr) return;
  TComProtocol* protocol = nullptr;
  void* handle = nullptr;
  {
    // Retracted first, so no caller reaches the handle while it closes.
    const std::scoped_lock lock(FTargetLock);
    protocol = std::exchange(FProtocol, nullptr);
    handle = std::exchange(FProtocolHandle, nullptr);
  }
  // Closed outside the lock so other callers are not held while the plug-in shuts down.
  protocol->Close(handle);
  // With the handle gone, this caches disconnected and an empty description.
  RefreshProtocolState();
  PluginSlowDown();
}

void TComThread::ProtocolLogCallback(void* target, std::uint8_t level, const char16_t* text) {
  if (target == nullptr) return;
  // Called from inside the plug-in: nothing may unwind into it.
  try {
    auto& thread = *static_cast<TComThread*>(target);
    const std::uint8_t mapped = MapProtocolLevel(level);
    // While FPluginFailuresQuiet is set, error and level-2 messages from the plug-in are dropped;
    // other levels pass.
    if (thread.FPluginFailuresQuiet.load() && (mapped == 1 || mapped == 2)) return;
    // The name is empty when no protocol is attached.
    const std::string name = thread.FProtocol != nullptr ? thread.FProtocol->Description() : "";
    thread.FireMessage(mapped, res::Format(res::sprotocolmessage, name, shared::Utf16ToUtf8(text)));
  } catch (...) {
  }
}

void TComThread::ProtocolProgressCallback(void* target, const char16_t* caption,
                                          std::uint8_t state, std::int32_t value,
                                          const char16_t* text) {
  if (target == nullptr) return;
  try {
    auto& thread = *static_cast<TComThread*>(target);
    // Protocol progress always reports kind 1.
    thread.FireProgress(shared::Utf16ToUtf8(caption), 1, state, value, shared::Utf16ToUtf8(text));
  } catch (...) {
  }
}

// ---- Last read block and bytes per address -----------------------------------

std::vector<std::uint8_t> TComThread::GetLastReadData() const {
  const std::scoped_lock lock(FReadBlockLock);
  return FLastReadBlock;
}

void TComThread::SetLastReadBlock(std::span<const std::uint8_t> data) {
  const std::scoped_lock lock(FReadBlockLock);
  FLastReadBlock.assign(data.begin(), data.end());
}

void TComThread::SetBytesPerAddress(std::int32_t count) {
  // exchange returns the previous value, so setting the same count again does no work. Each list
  // is updated under its own lock, one after the other, never both at once.
  if (FBytesPerAddress.exchange(count) == count) return;
  {
    const std::scoped_lock lock(FReadCollectionLock);
    for (int i = 0; i < FReadCollections.Count(); ++i) FReadCollections.At(i)->SetBytesPerAddress(count);
  }
  const std::scoped_lock lock(FWriteCollectionLock);
  for (int i = 0; i < FWriteCollections.Count(); ++i) FWriteCollections.At(i)->SetBytesPerAddress(count);
}

// ---- Read collections ----------------------------------------------------------
// Read and write collections share these helpers; each takes the list's lock.

namespace {

// The current bytes-per-address value is applied before the collection enters the list, so it
// never appears there with another setting. The result is the index that Add returns.
int AddCollection(std::recursive_mutex& lock, TComCollections& list,
                  std::unique_ptr<TComCollection> collection, std::int32_t bytesPerAddress) {
  const std::scoped_lock guard(lock);
  collection->SetBytesPerAddress(bytesPerAddress);
  return list.Add(std::move(collection));
}

std::string CollectionId(std::recursive_mutex& lock, const TComCollections& list, int index) {
  const std::scoped_lock guard(lock);
  const TComCollection* collection = list.At(index);
  // An index outside the list yields an empty id.
  return collection != nullptr ? collection->Id() : std::string();
}

int IndexOfExactId(std::recursive_mutex& lock, const TComCollections& list, std::string_view id) {
  const std::scoped_lock guard(lock);
  return list.IndexOfExactId(id);
}

void DeleteCollection(std::recursive_mutex& lock, TComCollections& list, int index) {
  const std::scoped_lock guard(lock);
  list.Delete(index);
}

// fn(collection) for the collection at index; nothing outside the list.
template <class Fn>
void OnCollection(std::recursive_mutex& lock, const TComCollections& list, int index, Fn&& fn) {
  const std::scoped_lock guard(lock);
  // At returns null for an index outside the list, so fn is not called and callers return their
  // defaults (mode 0, found false).
  if (TComCollection* collection = list.At(index)) std::forward<Fn>(fn)(*collection);
}

}  // namespace

int TComThread::AddReadCollection(std::uint8_t mode, std::int32_t systemId) {
  // Modes above kCollectionHistory are refused with -1 and nothing is created.
  if (mode > kCollectionHistory) return -1;
  return AddCollection(FReadCollectionLock, FReadCollections,
                       std::make_unique<TComCollection>(mode, systemId, *this), FBytesPerAddress.load());
}

void TComThread::DeleteReadCollection(int index) {
  DeleteCollection(FReadCollectionLock, FReadCollections, index);
}

int TComThread::IndexOfReadCollection(std::string_view id) const {
  return IndexOfExactId(FReadCollectionLock, FReadCollections, id);
}

std::string TComThread::GetReadCollectionId(int index) const {
  return CollectionId(FReadCollectionLock, FReadCollections, index);
}

std::uint8_t TComThread::GetReadCollectionMode(int index) const {
  std::uint8_t mode = 0;
  OnCollection(FReadCollectionLock, FReadCollections, index,
               [&](const TComCollection& collection) { mode = collection.Mode(); });
  return mode;
}

void TComThread::SetReadCollectionMode(int index, std::uint8_t mode) {
  OnCollection(FReadCollectionLock, FReadCollections, index,
               [mode](TComCollection& collection) { collection.SetMode(mode); });
}

void TComThread::ClearReadCollectionItems(int index) {
  OnCollection(FReadCollectionLock, FReadCollections, index,
               [](TComCollection& collection) { collection.Clear(); });
}

void TComThread::AddReadCollectionArea(int index, shared::TAddressValue addressValue,
                                       std::int32_t size, std::int32_t elementSize,
                                       bool bigEndianBits) {
  OnCollection(FReadCollectionLock, FReadCollections, index, [&](TComCollection& collection) {
    collection.AddArea(addressValue, size, elementSize, bigEndianBits, {});
  });
}

void TComThread::OptimizeReadCollection(int index) {
  OnCollection(FReadCollectionLock, FReadCollections, index,
               [](TComCollection& collection) { collection.Optimize(); });
}

void TComThread::ClearReadCollectionSamples(int index) {
  OnCollection(FReadCollectionLock, FReadCollections, index,
               [](TComCollection& collection) { collection.ClearSamples(); });
}

bool TComThread::ReadCollectionHasSamples(int index) const {
  bool found = false;
  OnCollection(FReadCollectionLock, FReadCollections, index,
               [&](const TComCollection& collection) { found = collection.HasSamples(); });
  return found;
}

bool TComThread::GetReadCollectionValues(int index, shared::TAddressValue addressValue,
                                         std::int32_t size, std::int32_t elementSize,
                                         bool bigEndianBits, TValues& values,
                                         TTimeStamps& timeStamps, bool& changed) const {
  // A plain relaxed counter: it counts calls and orders nothing.
  FValueLookups.fetch_add(1, std::memory_order_relaxed);
  bool found = false;
  OnCollection(FReadCollectionLock, FReadCollections, index, [&](const TComCollection& collection) {
    found = collection.GetValues(addressValue, size, elementSize, bigEndianBits, values, timeStamps,
                                 changed);
  });
  return found;
}

// ---- Write collections ---------------------------------------------------------

int TComThread::AddWriteCollection(std::uint8_t mode, std::int32_t systemId) {
  // Only kCollectionWrite is accepted; any other mode gives -1.
  if (mode != kCollectionWrite) return -1;
  return AddCollection(FWriteCollectionLock, FWriteCollections,
                       std::make_unique<TComCollection>(mode, systemId, *this), FBytesPerAddress.load());
}

void TComThread::DeleteWriteCollection(int index) {
  DeleteCollection(FWriteCollectionLock, FWriteCollections, index);
}

int TComThread::IndexOfWriteCollection(std::string_view id) const {
  return IndexOfExactId(FWriteCollectionLock, FWriteCollections, id);
}

std::string TComThread::GetWriteCollectionId(int index) const {
  return CollectionId(FWriteCollectionLock, FWriteCollections, index);
}

void TComThread::AddWriteCollectionArea(int index, shared::TAddressValue addressValue,
                                        std::int32_t size, std::int32_t elementSize,
                                        bool bigEndianBits, std::span<const std::uint8_t> data) {
  OnCollection(FWriteCollectionLock, FWriteCollections, index, [&](TComCollection& collection) {
    collection.AddArea(addressValue, size, elementSize, bigEndianBits, data);
  });
}

void TComThread::OptimizeWriteCollection(int index) {
  OnCollection(FWriteCollectionLock, FWriteCollections, index,
               [](TComCollection& collection) { collection.Optimize(); });
}

void TComThread::SetWriteCollectionPending(int index) {
  OnCollection(FWriteCollectionLock, FWriteCollections, index,
               [](TComCollection& collection) { collection.SetPending(true); });
}

namespace {

// Copies of the areas of a write collection, each with the bytes of its size.
std::vector<TComWriteArea> WriteAreasOf(const TComCollection& collection) {
  std::vector<TComWriteArea> areas;
  areas.reserve(static_cast<std::size_t>(collection.Count()));
  for (int a = 0; a < collection.Count(); ++a) {
    const TComCollectionItem& area = collection.Item(a);
    // Each area copies min(Size, buffer length) bytes. For example, size 8 with a 6-byte buffer
    // copies 6 bytes, and size 4 with a 10-byte buffer copies 4.
    const auto length = std::min(static_cast<std::size_t>(area.Size()), area.Buffer().size());
    const auto begin = area.Buffer().begin();
    areas.push_back(TComWriteArea{
        area.Address(),
        std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(length))});
  }
  return areas;
}

}  // namespace

std::optional<TComWriteJob> TComThread::TakeWriteCollection(
    const std::function<bool(const TComCollection&)>& select) {
  // Takes the first collection that select accepts: its areas are copied into a job and the
  // collection is cleared, all under the write lock so no area is added in between. Returns
  // nullopt when none matches.
  const std::scoped_lock lock(FWriteCollectionLock);
  for (int i = 0; i < FWriteCollections.Count(); ++i) {
    TComCollection& collection = *FWriteCollections.At(i);
    if (!select(collection)) continue;
    TComWriteJob job{collection.Id(), collection.SystemID(), WriteAreasOf(collection)};
    collection.Clear();
    return job;
  }
  return std::nullopt;
}

void TComThread::RestoreWriteCollection(const TComWriteJob& job, std::size_t from) {
  const std::scoped_lock lock(FWriteCollectionLock);
  // Looked up again by id because indexes may have shifted since the take; if the collection was
  // deleted, nothing is restored.
  TComCollection* collection = FWriteCollections.At(FWriteCollections.IndexOfExactId(job.Id));
  if (collection == nullptr) return;
  // Areas added since the take are saved so they can go back in after the job's areas.
  const std::vector<TComWriteArea> newer = WriteAreasOf(*collection);
  const bool pending = collection->Pending();
  collection->Clear();
  const auto add = [collection](const TComWriteArea& area) {
    // Each area is rebuilt from its stored address and its byte count, with element size 0 and
    // bigEndianBits false.
    collection->AddArea(shared::MakeAddress(area.Address, 0, 0),
                        static_cast<std::int32_t>(area.Data.size()), 0, false, area.Data);
  };
  // Only the areas from index from onward are put back. For example, with a 5-area job and from =
  // 2, areas 2, 3 and 4 return first, then the newer ones.
  for (std::size_t i = from; i < job.Areas.size(); ++i) add(job.Areas[i]);
  for (const TComWriteArea& area : newer) add(area);
  // The pending flag was read before Clear and is set again after the areas are re-added.
  collection->SetPending(pending);
}

}  // namespace surpio::runtime
