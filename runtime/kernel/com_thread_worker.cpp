// The worker loop of a communication thread: the passes, the dispatch of
// commands, the idle pass, the reconnect check and the connection state.

#include <sys/prctl.h>

#include <algorithm>
#include <exception>
#include <string>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_operations.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/host_hand_over.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;

// Pause slices, so that Shutdown need not wait out a long pause.
constexpr std::int32_t kPauseSliceMs = 100;

// Commands the pass runs first, whatever the connection state.
bool IsControlCode(TComCommandCode code) noexcept {
  // These six codes run in RunControlCommand before the connection checks and are never counted as
  // not run. Dispatch turns them into an idle pass.
  switch (code) {
    case ccAppMode:
    case ccBootMode:
    case ccConnect:
    case ccDisconnect:
    case ccReopen:
    case ccTerminalRawData:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Runs passes until FTerminated is set. An exception from a pass ends the loop, but the protocol
// is still detached, the first failure is reported, and the ended flag and the hand-over wake let
// the host see that the worker has finished.
void TComThread::Execute() {
  // The system keeps 15 characters of a thread's name.
  pthread_setname_np(pthread_self(), FName.substr(0, 15).c_str());
  // The pause after each plug-in call paces the line: a timer that may fire
  // late by the default slack would stretch every one of them.
  ::prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0);
  std::string failure;
  try {
    while (!FTerminated.load()) RunPass();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  try {
    DetachProtocol();
  } catch (const std::exception& e) {
    // The detach error is kept only when the passes ended cleanly, so the first cause is the one
    // reported.
    if (failure.empty()) failure = e.what();
  } catch (...) {
    if (failure.empty()) failure = "unknown error";
  }
  // Reported once, however the worker ended.
  if (!failure.empty()) {
    try {
      FireMessage(1, "Kernel error: " + failure);
    } catch (...) {
    }
  }
  // Stored before Wake, so a host woken here already finds the worker ended.
  FWorkerEnded.store(true);
  FHandOver.Wake();
}

void TComThread::Pause(std::int32_t ms) {
  // Sleeps in slices of at most 100 ms and checks both flags between slices. For example, 250 ms
  // becomes 100, 100 and 50, and a raised flag drops the rest. Zero or a negative value returns at
  // once.
  while (ms > 0 && !FAbort.load() && !FTerminated.load()) {
    const std::int32_t slice = std::min(ms, kPauseSliceMs);
    FClock.Sleep(slice);
    ms -= slice;
  }
}

void TComThread::PluginSlowDown() {
  // Marking the call keeps RunPass from counting this pass as idle.
  FPluginCalled.store(true);
  const std::int32_t ms =
      WithComProfile(0, [](const TComProfile& profile) { return profile.ThreadSlowDown(); });
  // Waits at least 1 ms, even when the profile gives 0 or less or the fallback 0 applies.
  Pause(std::max<std::int32_t>(ms, 1));
}

void TComThread::RunPass() {
  // Per-pass flags. The abort request and the plug-in marker of the last pass must not carry over.
  FAbort.store(false);
  FPluginCalled.store(false);
  FNameReadInPass = false;
  bool success = true;
  const TComCommandQueue::TRunning running = FQueue.Dequeue();
  // The parameters are freed however the pass ends.
  struct TFinish {
    // FinishCurrent also runs on an exception. On the normal path the explicit call after the
    // event frees the parameters before the idle pause.
    TComCommandQueue& Queue;
    ~TFinish() { Queue.FinishCurrent(); }
  } finish{FQueue};

  TComCommandCode code = running.Code;
  const TComCommandParams* params = running.Params;
  // Without parameters the command addresses system 0.
  const std::int32_t systemId = params != nullptr ? params->SystemID : 0;
  const bool control = IsControlCode(code);
  if (control) success = RunControlCommand(code, params, systemId);

  // A command that reaches no handler is reported as failed, never as done.
  bool notRun = false;
  // While system 0 is not connected, only control commands and ccNone count as handled.
  if (!IsSystemConnected(0)) {
    notRun = !control && code != ccNone;
  } else if (!FProtocolEnabled.load()) {
    // Without the protocol only terminal text for system 0 is exchanged. Any other code polls the
    // terminal of system 0 with no text.
    if (code == ccTerminal) {
      const auto* text = dynamic_cast<const TTextParams*>(params);
      if (text != nullptr && systemId == 0) {
        success = Ops().TerminalExchange(0, text);
        // Setting ccNone keeps FireCommand below from raising a second event.
        if (success) code = ccNone;  // the exchange raised its own event
      } else {
        success = false;
      }
    } else {
      Ops().TerminalExchange(0, nullptr);
      notRun = !control && code != ccNone;
    }
  } else {
    RunProtocolPass(code, params, systemId, control, success, notRun);
    // FIdleRound still holds the previous pass's verdict here, so the reconnect check runs only
    // after a pass that called the plug-in.
    if (!FIdleRound.load()) RunReconnectCheck();
  }
  if (notRun) success = false;

  if (code != ccNone) FireCommand(systemId, code, success);
  FQueue.FinishCurrent();

  // A pass without a plug-in call is idle and ends with kIdlePauseMs, which also keeps the next
  // pass from running the reconnect check.
  FIdleRound.store(!FPluginCalled.load());
  // Also without a protocol: an idle worker never spins.
  if (FIdleRound.load()) Pause(kIdlePauseMs);
  FConnectionFRC.fetch_add(1);
}

bool TComThread::RunControlCommand(TComCommandCode code, const TComCommandParams* params,
                                   std::int32_t systemId) {
  // Every control command needs parameters; without them it fails without effect.
  if (params == nullptr) return false;
  switch (code) {
    case ccAppMode:
      SetTargetMode(systemId, kTargetModeApplication);
      return true;
    case ccBootMode:
      SetTargetMode(systemId, kTargetModeBootLoader);
      return true;
    case ccConnect:
      // Connecting a system that is already connected, or disconnecting one that is not, answers
      // false without calling the plug-in.
      return !IsSystemConnected(systemId) && Ops().DoConnect(systemId, true);
    case ccDisconnect:
      return IsSystemConnected(systemId) && Ops().DoDisconnect(systemId, true);
    case ccReopen:
      Ops().Reopen(systemId);
      return true;
    case ccTerminalRawData:
      if (const auto* value = dynamic_cast<const TIntParams*>(params)) {
        // Only the low byte counts: a value of 0x100 turns the protocol off, and 0x01 turns it on.
        FProtocolEnabled.store((value->Value & 0xFF) != 0);
        return true;
      }
      return false;
    default:
      return false;
  }
}

std::string TComThread::TargetInvalidText() {
  const std::string expected = WithComProfile(
      0, [](const TComProfile& profile) { return profile.ExpectedTargetName(); });
  const std::string detected =
      WithTarget(0, [](const shared::TTargetSystem& target) { return target.Name; });
  return res::Format(res::scominftargetinvalid, expected, detected);
}

// Three cases. If target info is not wanted, or is accepted with the right name, the command is
// dispatched. If the info is not yet accepted, the pass reads it instead. If the name is wrong,
// the command fails with a message, apart from ccInfo.
void TComThread::RunProtocolPass(TComCommandCode& code, const TComCommandParams* params,
                                 std::int32_t systemId, bool control, bool& success,
                                 bool& notRun) {
  const bool readInfo =
      WithComProfile(0, [](const TComProfile& profile) { return profile.ReadTargetInfo(); });
  if (!readInfo || (FTargetInfoAccepted.load() && FTargetNameOk.load())) {
    Dispatch(code, params, systemId, success);
    return;
  }
  if (!FTargetInfoAccepted.load()) {
    // Until system 0's information is accepted the pass reads it instead.
    Ops().ReadTargetInfo(0, true);
    // The info read takes the pass, so the queued command is reported as failed.
    notRun = !control && code != ccNone;
    return;
  }
  // The device reports another name than the expected one. A request for the
  // information is the re-read itself; the automatic re-read runs once per
  // reconnect check, not on every pass; other commands fail with the reason.
  if (code == ccInfo) {
    Dispatch(code, params, systemId, success);
    return;
  }
  // FNameRecheckDue is set by RunReconnectCheck. FNameReadInPass tells the next check that this
  // pass already read.
  if (FNameRecheckDue) {
    FNameRecheckDue = false;
    FNameReadInPass = true;
    Ops().ReadTargetInfo(0, true);
  }
  if (!control && code != ccNone) {
    FireMessage(1, TargetInvalidText());
    notRun = true;
  }
}

void TComThread::Dispatch(TComCommandCode& code, const TComCommandParams* params,
                          std::int32_t systemId, bool& success) {
  // Control codes have already run, so here they count as an empty command and the pass does
  // periodic work.
  if (code == ccNone || IsControlCode(code)) {
    IdlePass();
    return;
  }
  // Guards the static_casts below, which assume parameters of the right type.
  if (!ParamsFitCode(code, params)) {
    success = false;
    return;
  }
  switch (code) {
    case ccDownload:
      success = Ops().DoDownload(static_cast<const TDataPathParams&>(*params));
      break;
    case ccInfo:
      success = Ops().ReadTargetInfo(systemId, true);
      code = ccNone;  // the read raises its own event
      break;
    case ccRead:
      success = Ops().DoRead(static_cast<const TAddressCountParams&>(*params));
      break;
    case ccReadCollection:
      success = Ops().ReadCollection(static_cast<const TTextParams&>(*params));
      break;
    case ccResetToBoot:
      success = Ops().DoResetToBoot(systemId);
      break;
    case ccReset:
      success = Ops().DoReset(systemId);
      break;
    case ccWrite:
    case ccWriteAndDelay:
    case ccWriteWithoutReply: {
      const auto& write = static_cast<const TAddressParams&>(*params);
      // Only ccWriteWithoutReply skips the reply.
      success = Ops().DoWrite(write, code != ccWriteWithoutReply);
      // The pause depends on the parameter type, not on the code, so any write code carrying delay
      // parameters waits.
      if (const auto* delayed = dynamic_cast<const TAddressDelayParams*>(params)) {
        Pause(delayed->Delay);
      }
      break;
    }
    case ccWriteCollection:
      success = Ops().WriteCollection(static_cast<const TTextParams&>(*params));
      break;
    case ccTerminal:
      // The terminal needs a ready system; merely being connected is not enough.
      if (IsSystemReady(systemId)) {
        success = Ops().TerminalExchange(systemId, static_cast<const TTextParams*>(params));
        if (success) code = ccNone;  // the exchange raised its own event
      } else {
        FireMessage(1, res::Format(res::scomerrtargetdisconnected, systemId));
        success = false;
      }
      break;
    case ccUpload:
      success = Ops().DoUpload(static_cast<const TAddressRangeParams&>(*params));
      break;
    case ccUploadDebugInfo:
      // The debug upload leaves success as it was, so it is reported as done.
      Ops().UploadDebugInfo(systemId);
      break;
    default:
      success = false;  // a code without a handler
      break;
  }
}

void TComThread::IdlePass() {
  // Both transfers run every idle pass, even when the read produced nothing.
  const bool read = Ops().PeriodicReadStep();
  const bool written = Ops().PeriodicWrite();
  if (read || written) {
    // Terminal polls interleave with the periodic transfers once per full
    // cycle over the read collections.
    const bool noReadCollections =
        WithReadCollections([](const TComCollections& list) { return list.Empty(); });
    // After a transfer, the terminal is polled only once per full cycle over the read collections,
    // or every time when there are none. A pass without any transfer refreshes target info and
    // polls the terminal.
    if (noReadCollections || (FReadCycleWrapped.load() && FItemCycleWrapped.load())) {
      FReadCycleWrapped.store(false);
      FItemCycleWrapped.store(false);
      TerminalPollStep();
    }
    return;
  }
  InfoRefreshStep();
  TerminalPollStep();
}

// Round-robin over the targets. With 3 targets and index 3, the index wraps to 0, the id of target
// 0 is returned and the index becomes 1. With no targets the result is empty and the index still
// goes to 1, to wrap on the next call.
std::optional<std::int32_t> TComThread::RotateTargets(std::int32_t& index) {
  std::optional<std::int32_t> systemId;
  {
    const std::scoped_lock lock(FTargetLock);
    const auto count = static_cast<std::int32_t>(FTargets.Count());
    if (index >= count) index = 0;
    if (index < count) systemId = FTargets.Item(static_cast<std::size_t>(index)).SystemID;
  }
  ++index;
  return systemId;
}

void TComThread::InfoRefreshStep() {
  const std::optional<std::int32_t> systemId = RotateTargets(FInfoRefreshIndex);
  if (systemId && IsSystemConnected(*systemId)) Ops().ReadTargetInfo(*systemId, false);
}

void TComThread::TerminalPollStep() {
  const std::optional<std::int32_t> systemId = RotateTargets(FTerminalPollIndex);
  if (systemId && IsSystemReady(*systemId)) Ops().TerminalExchange(*systemId, nullptr);
}

void TComThread::RunReconnectCheck() {
  // A wrong name is read again only after a check of a later pass, so an
  // unchanged answer is not re-read on every pass.
  if (!FNameReadInPass) FNameRecheckDue = true;
  // Records are only ever appended, so an index stays the same record.
  for (std::size_t i = 0;; ++i) {
    std::int32_t systemId = 0;
    bool connected = false;
    bool lastOk = false;
    std::int32_t countdown = 0;
    {
      const std::scoped_lock lock(FTargetLock);
      if (i >= FTargets.Count()) break;
      const shared::TTargetSystem& target = FTargets.Item(i);
      systemId = target.SystemID;
      connected = target.Connected;
      lastOk = target.LastOperationOk;
      countdown = target.ReconnectCountdown;
    }
    // Systems that are not marked as connected are left out of the check.
    if (!connected) continue;
    struct TSettings {
      std::int32_t Count;
      bool AutoSwitch;
    };
    const TSettings settings = WithComProfile(systemId, [](const TComProfile& profile) {
      return TSettings{profile.ReconnectCount(), profile.AutoSwitchTargetMode()};
    });
    // A good last operation, or a reconnect count of 0 or less, skips the system.
    if (lastOk || settings.Count <= 0) continue;
    // With a count of 3, three failing checks count down 3, 2 and 1. The next one reconnects and
    // reloads the countdown with 3.
    if (countdown >= 1) {
      const std::scoped_lock lock(FTargetLock);
      FTargets.Item(i).ReconnectCountdown = countdown - 1;
      continue;
    }
    Reconnect(systemId);
    Ops().ReadTargetInfo(systemId, true);
    const bool infoRead = WithTarget(
        systemId, [](const shared::TTargetSystem& target) { return target.TargetInfoRead; });
    // If the info is still unread after the reconnect, the target mode is flipped between boot
    // loader and application. Other modes stay as they are.
    if (!infoRead && settings.AutoSwitch) {
      const std::uint8_t mode = GetTargetMode(systemId);
      if (mode == kTargetModeBootLoader) {
        SetTargetMode(systemId, kTargetModeApplication);
      } else if (mode == kTargetModeApplication) {
        SetTargetMode(systemId, kTargetModeBootLoader);
      }
    }
    const std::scoped_lock lock(FTargetLock);
    FTargets.Item(i).ReconnectCountdown = settings.Count;
  }
}

bool TComThread::Reconnect(std::int32_t systemId) {
  // Counts a connection round before the plug-in drops the line and connects again, not as queue
  // commands.
  ++FConnectionRound;
  Ops().DoDisconnect(systemId, false);
  return Ops().DoConnect(systemId, false);
}

void TComThread::MarkConnected(std::int32_t systemId, bool fromQueue) {
  const std::vector<std::int32_t> ids =
      systemId > 0 || fromQueue ? std::vector<std::int32_t>{systemId} : TargetIds();
  for (const std::int32_t id : ids) {
    const std::int32_t count =
        WithComProfile(id, [](const TComProfile& profile) { return profile.ReconnectCount(); });
    bool marked = false;
    {
      const std::scoped_lock lock(FTargetLock);
      shared::TTargetSystem* target = FTargets.GetTarget(id, false);
      // Marked when a queued connect finds the system disconnected, or when a lost connection
      // comes back. Info is cleared and the countdown reloaded.
      if (target != nullptr && ((fromQueue && !target->Connected) || target->ConnectionLost)) {
        target->ClearInfo(true);
        target->ReconnectCountdown = count;
        target->ConnectionLost = false;
        target->Connected = true;
        marked = true;
      }
    }
    if (!marked) continue;
    ++FConnectionRound;
    // Raises the ccInfo event before reading the info.
    FireCommand(id, ccInfo, true);
    if (!FProtocolEnabled.load()) continue;
    // This read counts as system 0's re-read.
    if (id == 0) {
      FNameRecheckDue = false;
      FNameReadInPass = true;
    }
    Ops().ReadTargetInfo(id, true);
  }
}

void TComThread::MarkDisconnected(std::int32_t systemId, bool fromQueue) {
  // An id below 1 applies to every target.
  const std::vector<std::int32_t> ids =
      systemId < 1 ? TargetIds() : std::vector<std::int32_t>{systemId};
  for (const std::int32_t id : ids) {
    bool marked = false;
    {
      const std::scoped_lock lock(FTargetLock);
      shared::TTargetSystem* target = FTargets.GetTarget(id, false);
      if (target != nullptr && target->Connected) {
        target->ClearInfo(true);
        // A queued disconnect clears Connected. A loss only sets ConnectionLost and keeps
        // Connected, so MarkConnected can take the system back. The login is cleared in both
        // cases.
        target->ConnectionLost = !fromQueue;
        target->LoginUser.clear();
        target->LoginPassword.clear();
        if (fromQueue) target->Connected = false;
        marked = true;
      }
    }
    if (marked) FireCommand(id, ccInfo, true);
  }
}

void TComThread::SetTargetMode(std::int32_t systemId, std::uint8_t mode) {
  // If the mode is already set, nothing runs, so no reopen happens.
  if (GetTargetMode(systemId) == mode) return;
  bool activated = false;
  {
    // The profile lock is released before the target lock is taken, so the two are never held
    // together.
    const std::scoped_lock lock(FProfileLock);
    activated = FProfiles.ActivateByTargetMode(systemId, mode);
  }
  if (activated) {
    const std::scoped_lock lock(FTargetLock);
    FTargets.SetTargetMode(systemId, mode);
  }
  // Profile changes are delivered even when no profile was activated. The line is reopened only
  // after an activation.
  DeliverProfileChanges();
  if (activated) Ops().Reopen(systemId);
}

}  // namespace surpio::runtime
