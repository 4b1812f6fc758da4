/*
 * Each operation fetches the attached protocol from the thread and calls it with the thread's
 * current handle. The system id is reinterpreted as unsigned for the plug-in; the call is followed
 * by the plug-in slow-down and the recording of the result. A reset or boot-loader switch chains a
 * terminal poll, the reset wait and a new target-information read. AcceptTargetInfo parses that
 * record, checks the expected name, logs in when the record requires it, and may start the
 * debug-information upload through the owner. Target and profile state are read only inside
 * WithTarget and WithComProfile callbacks, and the values are copied out before any plug-in call
 * or event.
 */
#include "runtime/kernel/com_target_access.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_comm_log.h"
#include "runtime/kernel/com_operations.h"
#include "runtime/kernel/com_progress.h"
#include "runtime/kernel/com_protocol.h"
#include "runtime/kernel/com_thread.h"
#include "shared/target_info/target_system.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;

// What the log shows in place of a password: never its text, nor its length.
constexpr std::string_view kPasswordMask = "********";
// Protocol properties.
constexpr std::uint32_t kPropResetDelay = 2;
constexpr std::uint32_t kPropDeviceAddress = 3;
constexpr std::uint32_t kPropBaseAddress = 4;
// Slices of the wait after a reset.
constexpr std::int32_t kResetWaitStepMs = 100;
// 1000 / 100 gives 10 steps a second; WaitAfterReset multiplies the delay in seconds by this.
constexpr std::int32_t kResetWaitStepsPerSecond = 1000 / kResetWaitStepMs;

// Keeps the same bits; for example -1 becomes 4294967295.
std::uint32_t PluginSystem(std::int32_t systemId) noexcept {
  return static_cast<std::uint32_t>(systemId);
}

// Memory transfers name addresses relative to the target's base address.
void TellBaseAddress(TComThread& thread, TComProtocol& protocol, std::int32_t systemId) {
  // The base address is copied out inside the callback, and the PropSet runs outside it. The
  // PropSet result is ignored, so the transfer still goes ahead when the property is not accepted.
  const std::uint32_t base =
      thread.WithTarget(systemId, [](const shared::TTargetSystem& t) { return t.BaseAddress; });
  protocol.PropSet(thread.ProtocolHandle(), kPropBaseAddress, base);
}

// call(), with the protocol's errors and warnings dropped while quiet.
template <class Call>
bool QuietIf(TComThread& thread, bool quiet, Call&& call) {
  // The destructor sets quiet mode to false on every exit from this function, including an
  // exception thrown by call. It sets false, not the earlier setting, so a QuietIf nested inside
  // another would end quiet mode early.
  struct TScope {
    TComThread& Thread;
    ~TScope() { Thread.SetPluginFailuresQuiet(false); }
  } scope{thread};
  thread.SetPluginFailuresQuiet(quiet);
  return std::forward<Call>(call)();
}

}  // namespace

// ---- Plug-in operations ------------------------------------------------------

bool TComTargetAccess::PluginDataRead(std::int32_t systemId, std::uint32_t address,
                                      std::span<std::uint8_t> buffer) {
  // When no protocol is attached, ok stays false and is still recorded, so the target's last
  // operation reads as failed.
  bool ok = false;
  if (TComProtocol* protocol = FThread.Protocol()) {
    TellBaseAddress(FThread, *protocol, systemId);
    if (FLog.On(systemId)) FLog.Address(res::sinflogcommread, address, buffer.size());
    ok = protocol->DataRead(FThread.ProtocolHandle(), PluginSystem(systemId), address, buffer);
    FThread.PluginSlowDown();
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

bool TComTargetAccess::PluginDataWrite(std::int32_t systemId, std::uint32_t address,
                                       std::span<const std::uint8_t> data, bool wait) {
  bool ok = false;
  if (TComProtocol* protocol = FThread.Protocol()) {
    TellBaseAddress(FThread, *protocol, systemId);
    if (FLog.On(systemId)) FLog.AddressData(res::sinflogcommwrite, address, data);
    ok = protocol->DataWrite(FThread.ProtocolHandle(), PluginSystem(systemId), address, data, wait);
    FThread.PluginSlowDown();
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

bool TComTargetAccess::PluginDownload(std::int32_t systemId, std::uint32_t address,
                                      std::span<const std::uint8_t> data) {
  bool ok = false;
  if (TComProtocol* protocol = FThread.Protocol()) {
    // Unlike DataRead and DataWrite, firmware blocks and uploads send no base address first, so
    // the address reaches the plug-in as given.
    if (FLog.On(systemId)) FLog.AddressData(res::sinflogcommdownload, address, data);
    ok = protocol->Download(FThread.ProtocolHandle(), PluginSystem(systemId), address, data);
    FThread.PluginSlowDown();
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

bool TComTargetAccess::PluginUpload(std::int32_t systemId, std::uint32_t address,
                                    std::span<std::uint8_t> buffer) {
  bool ok = false;
  if (TComProtocol* protocol = FThread.Protocol()) {
    if (FLog.On(systemId)) FLog.Address(res::sinflogcommupload, address, buffer.size());
    ok = protocol->Upload(FThread.ProtocolHandle(), PluginSystem(systemId), address, buffer);
    FThread.PluginSlowDown();
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

bool TComTargetAccess::TargetLogin(std::int32_t systemId, const std::string& userName,
                                   const std::string& password) {
  bool ok = false;
  if (TComProtocol* protocol = FThread.Protocol()) {
    if (FLog.On(systemId)) {
      // The log line shows kPasswordMask in place of the password; the real password goes only to
      // the plug-in call below.
      FThread.FireMessage(kLevelInfo, res::Format(res::sinflogcommlogin, userName, kPasswordMask));
    }
    ok = protocol->Login(FThread.ProtocolHandle(), PluginSystem(systemId), userName, password);
    FThread.PluginSlowDown();
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

bool TComTargetAccess::PluginReset(std::int32_t systemId) {
  bool ok = false;
  if (TComProtocol* protocol = FThread.Protocol()) {
    if (FLog.On(systemId)) FThread.FireMessage(kLevelCommLog, res::Text(res::sinflogcommreset));
    ok = protocol->Reset(FThread.ProtocolHandle(), PluginSystem(systemId));
    FThread.PluginSlowDown();
    if (ok) {
      // The poll's result does not change ok. It records its own result, which the
      // RecordOperationResult at the end of this method then overwrites.
      TerminalExchange(systemId, nullptr);
      WaitAfterReset();
      // The mode and the log-in are reset before the new read, and that read may set the mode from
      // the record. A failed read clears the record and raises ccInfo with false, but the reset
      // still answers true.
      FThread.SetTargetMode(systemId, kTargetModeApplication);
      FThread.ForgetLogin(systemId);
      ReadTargetInfo(systemId, true);
    }
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

bool TComTargetAccess::PluginBootMode(std::int32_t systemId) {
  bool ok = false;
  if (TComProtocol* protocol = FThread.Protocol()) {
    if (FLog.On(systemId)) {
      FThread.FireMessage(kLevelCommLog, res::Text(res::sinflogcommresettoboot));
    }
    ok = protocol->BootMode(FThread.ProtocolHandle(), PluginSystem(systemId));
    FThread.PluginSlowDown();
    if (ok) {
      TerminalExchange(systemId, nullptr);
      WaitAfterReset();
      if (systemId == 0) {
        // The boot loader is another program on the line: start the link afresh.
        if (TComProtocol* attached = FThread.Protocol()) {
          attached->Disconnect(FThread.ProtocolHandle());
          FThread.PluginSlowDown();
          attached->Connect(FThread.ProtocolHandle());
          FThread.RefreshProtocolState();
          FThread.PluginSlowDown();
        }
      }
      FThread.SetTargetMode(systemId, kTargetModeBootLoader);
      FThread.ForgetLogin(systemId);
      const std::int32_t tries = FThread.WithComProfile(
          systemId, [](const TComProfile& profile) { return profile.ReadRetryCount(); });
      // Example: a retry count of 3 reads at most three times and stops at the first read that
      // answers true. A count of 0 or less reads nothing, and the check below then sees the record
      // as it was.
      for (std::int32_t i = 0; i < tries; ++i) {
        if (ReadTargetInfo(systemId, true)) break;
      }
      const bool applicationRuns = FThread.WithTarget(systemId, [](const shared::TTargetSystem& t) {
        return t.TargetValid && (t.Features & shared::kFeatureAppRunning) != 0;
      });
      // A valid record that still reports the application running means the switch did not take
      // effect. ok turns false even though the plug-in call succeeded.
      if (applicationRuns) ok = false;
    }
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

bool TComTargetAccess::TerminalExchange(std::int32_t systemId, const TTextParams* params) {
  TComProtocol* protocol = FThread.Protocol();
  if (protocol == nullptr) return false;
  // When the protocol is not enabled, the terminal runs raw and the feature bit is not checked.
  // When it is enabled, a target without kFeatureTerminal answers false with no plug-in call and
  // no recorded result.
  const bool raw = !FThread.ProtocolEnabled();
  if (!raw && (FThread.GetFeatures(systemId) & shared::kFeatureTerminal) == 0) return false;
  std::span<const std::uint8_t> data;
  if (params != nullptr) {
    // Views the text's bytes without copying them, so params must stay alive until the plug-in
    // call returns.
    data = {reinterpret_cast<const std::uint8_t*>(params->Text.data()), params->Text.size()};
  }
  const bool logOn = FLog.On(systemId);
  if (logOn && (!raw || !data.empty())) FLog.Data(res::sinflogcommterminalsend, data);
  std::vector<std::uint8_t> answer;
  const bool ok =
      protocol->Terminal(FThread.ProtocolHandle(), PluginSystem(systemId), raw, data, answer);
  FThread.PluginSlowDown();
  if (ok) {
    if (logOn && (!raw || !answer.empty())) FLog.Data(res::sinflogcommterminalreceive, answer);
    FThread.FireCommand(systemId, ccTerminal, true);
  }
  FThread.RecordOperationResult(systemId, ok);
  return ok;
}

void TComTargetAccess::WaitAfterReset() {
  TComProtocol* protocol = FThread.Protocol();
  if (protocol == nullptr) return;
  const std::intptr_t seconds = protocol->PropGet(FThread.ProtocolHandle(), kPropResetDelay);
  if (seconds <= 0) return;
  // Example: 5 seconds gives 50 steps. The clamp to INT32_MAX / 10 = 214748364 seconds keeps the
  // multiplication inside std::int32_t.
  const auto steps = static_cast<std::int32_t>(
      std::min<std::intptr_t>(seconds,
                              std::numeric_limits<std::int32_t>::max() / kResetWaitStepsPerSecond) *
      kResetWaitStepsPerSecond);
  TComProgress progress(FThread, kProgressResetWait);
  progress.Begin(res::Text(res::scominfwaitingafterreset), steps);
  // Example: 50 steps give 49 pauses of 100 ms with Step values 1 to 49. Abort is checked before
  // each pause, and End is sent even after an abort.
  for (std::int32_t i = 1; i < steps && !FThread.Abort(); ++i) {
    FThread.Pause(kResetWaitStepMs);
    progress.Step(i);
  }
  progress.End();
}

// ---- Target information --------------------------------------------------------

bool TComTargetAccess::ReadTargetInfo(std::int32_t systemId, bool reportFailure) {
  bool ok = false;
  if (FThread.Protocol() != nullptr) {
    struct TSettings {
      bool ReadInfo;
      std::string ExpectedName;
    };
    const TSettings settings = FThread.WithComProfile(systemId, [](const TComProfile& profile) {
      return TSettings{profile.ReadTargetInfo(), profile.ExpectedTargetName()};
    });
    // Answers true without recording a result and without touching the record.
    if (!settings.ReadInfo) return true;
    ok = AcceptTargetInfo(systemId, settings.ExpectedName);
    // This overwrites any result that the nested TargetLogin recorded.
    FThread.RecordOperationResult(systemId, ok);
  }
  // This path also runs when no protocol is attached, so the record is cleared even though no read
  // was attempted.
  if (!ok && reportFailure) {
    // Only system 0 changes the thread-wide flags for accepted information and a correct name.
    if (systemId == 0) {
      FThread.SetTargetInfoAccepted(false);
      FThread.SetTargetNameOk(false);
    }
    FThread.WithTarget(systemId, [](shared::TTargetSystem& target) {
      target.ClearInfo(false);
      target.DebugInfoValid = false;
    });
    // The record changed, and the read failed: the event says both.
    FThread.FireCommand(systemId, ccInfo, false);
  }
  return ok;
}

bool TComTargetAccess::AcceptTargetInfo(std::int32_t systemId, const std::string& expectedName) {
  TComProtocol* protocol = FThread.Protocol();
  if (FLog.On(systemId)) FThread.FireMessage(kLevelCommLog, res::Text(res::sinflogcommtargetinfo));
  std::vector<std::uint8_t> bytes;
  // protocol is not checked for null here; ReadTargetInfo calls this only after it has seen a
  // protocol attached.
  const bool answered = protocol->Info(FThread.ProtocolHandle(), PluginSystem(systemId), bytes);
  FThread.PluginSlowDown();
  // The bytes are parsed into a separate object, so the target's record stays as it was until it
  // is accepted below.
  if (!answered || bytes.empty() || !shared::IsTargetInfoRecord(bytes)) return false;
  shared::TTargetSystem fresh;
  fresh.Parse(bytes);

  if (systemId == 0) {
    // The instance may have changed under a reopen: ask for the current one.
    if (TComProtocol* attached = FThread.Protocol()) {
      // Sets the device-address property to 1 when the record reports kFeatureDeviceAddress,
      // otherwise to 0; the result is ignored.
      attached->PropSet(FThread.ProtocolHandle(), kPropDeviceAddress,
                        (fresh.Features & shared::kFeatureDeviceAddress) != 0 ? 1 : 0);
    }
  }
  // An empty expected name accepts any device name.
  const bool nameOk = expectedName.empty() || fresh.Name == expectedName;
  if (!nameOk) {
    FThread.FireMessage(kLevelWarning,
                        res::Format(res::scominftargetinvalid, expectedName, fresh.Name));
  }
  // Only records with InfoVersion above 1 set the mode; a version-1 record leaves it as it was.
  if (fresh.InfoVersion > 1) {
    FThread.SetTargetMode(systemId, (fresh.Features & shared::kFeatureAppRunning) != 0
                                        ? kTargetModeApplication
                                        : kTargetModeBootLoader);
  }

  bool loggedOn = true;
  if ((fresh.Features & shared::kFeatureLoginRequired) != 0) {
    // A device that is not the one expected gets no credentials: its record
    // is taken (not valid, not logged on) so the host can see what answered.
    if (!nameOk) {
      loggedOn = false;
    } else {
      std::string user;
      std::string password;
      if (GetLoginData(systemId, fresh.Name, user, password)) {
        const auto reported = FRefusalReported.find(systemId);
        // Example: a refusal reported in round 7 is stored. A later pass in round 7 logs in
        // quietly and fires no error. Round 8 reports the refusal again.
        const bool repeated =
            reported != FRefusalReported.end() && reported->second == FThread.ConnectionRound();
        const bool loggedIn =
            QuietIf(FThread, repeated, [&] { return TargetLogin(systemId, user, password); });
        if (!loggedIn) {
          if (!repeated) {
            FRefusalReported[systemId] = FThread.ConnectionRound();
            FThread.FireMessage(kLevelError, res::Text(res::scomerrlogintotarget));
          }
          return false;
        }
        // After a successful log-in the next refusal is reported, even within the same round.
        FRefusalReported.erase(systemId);
      } else {
        FThread.FireMessage(kLevelError, res::Text(res::scomerrnotargetlogindata));
        // Without log-in data, a disconnect of this system is queued and the record is not
        // accepted.
        FThread.QueueCommand(ccDisconnect, std::make_unique<TComCommandParams>(systemId), false);
        return false;
      }
    }
  }

  if (systemId == 0) {
    FThread.SetTargetInfoAccepted(true);
    FThread.SetTargetNameOk(nameOk);
  }
  struct TAfter {
    bool SameRange;
    bool DebugInfoValid;
    bool HasDebugInfo;
  };
  const TAfter after = FThread.WithTarget(systemId, [&](shared::TTargetSystem& target) {
    // The debug-information range is compared before CopyInfo overwrites the old record.
    // DebugInfoValid is read after the copy.
    const bool sameRange = target.SameDebugInfoRange(fresh);
    target.CopyInfo(fresh);
    target.TargetInfoRead = true;
    target.TargetLoggedOn = loggedOn;
    target.TargetValid = nameOk;
    return TAfter{sameRange, target.DebugInfoValid, target.HasDebugInfo()};
  });
  FThread.FireCommand(systemId, ccInfo, true);
  // The upload starts only when the device is logged on, the thread takes debug information from
  // the target and the record has some. In addition, the held debug information must be invalid or
  // its range must have changed. ccUploadDebugInfo fires after the call regardless of how the
  // upload went.
  if (loggedOn && FThread.GetDebugInfoFromTarget() && (!after.DebugInfoValid || !after.SameRange) &&
      after.HasDebugInfo) {
    FOwner.UploadDebugInfo(systemId);
    FThread.FireCommand(systemId, ccUploadDebugInfo, true);
  }
  return true;
}

bool TComTargetAccess::GetLoginData(std::int32_t systemId, const std::string& targetName,
                                    std::string& userName, std::string& password) {
  struct TLogin {
    std::string User;
    std::string Password;
  };
  TLogin login = FThread.WithTarget(systemId, [](const shared::TTargetSystem& target) {
    return TLogin{target.LoginUser, target.LoginPassword};
  });
  // If either field is empty, the host is asked. Its answer is stored only when the host accepts,
  // and a declined request clears both outputs.
  if (login.User.empty() || login.Password.empty()) {
    TLogin answer;
    if (!FThread.FireLoginRequest(systemId, targetName, answer.User, answer.Password)) {
      userName.clear();
      password.clear();
      return false;
    }
    FThread.WithTarget(systemId, [&answer](shared::TTargetSystem& target) {
      target.LoginUser = answer.User;
      target.LoginPassword = answer.Password;
    });
    login = std::move(answer);
  }
  userName = std::move(login.User);
  password = std::move(login.Password);
  return true;
}

}  // namespace surpio::runtime
