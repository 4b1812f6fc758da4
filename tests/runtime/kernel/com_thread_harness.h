#pragma once
// Test seams of the communication thread: an ordered call log, a clock that
// records sleeps without taking their time, a scripted protocol binding, a
// scripted implementation of the work on targets over that binding, and the
// host side (event recorder and a pump that runs hand-overs while it waits).
//
// The test's own thread is the host thread: it creates the hand-over, so
// every event handler runs on it and the recorders need no lock.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/kernel/com_clock.h"
#include "runtime/kernel/com_operations.h"
#include "runtime/kernel/com_protocol.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/host_hand_over.h"

namespace surpio::runtime::test {

// Generous: a loaded machine under a sanitizer is slow, and a passing test
// never waits this long.
inline constexpr std::chrono::seconds kWaitLimit{30};

// Parameters that count their own destruction.
class TTrackedParams final : public TComCommandParams {
 public:
  TTrackedParams(std::int32_t systemId, int& freed) : TComCommandParams(systemId), FFreed(freed) {}
  ~TTrackedParams() override { ++FFreed; }

 private:
  int& FFreed;
};

// What the worker did, in order: plug-in calls, operations and sleeps.
class TCallLog {
 public:
  void Add(std::string entry) {
    const std::scoped_lock lock(FLock);
    FEntries.push_back(std::move(entry));
  }
  [[nodiscard]] std::vector<std::string> Entries() const {
    const std::scoped_lock lock(FLock);
    return FEntries;
  }
  [[nodiscard]] int Count(std::string_view entry) const {
    const std::scoped_lock lock(FLock);
    return static_cast<int>(std::count(FEntries.begin(), FEntries.end(), entry));
  }
  void Clear() {
    const std::scoped_lock lock(FLock);
    FEntries.clear();
  }

 private:
  mutable std::mutex FLock;
  std::vector<std::string> FEntries;
};

// Virtual time: a sleep adds its milliseconds and is logged as "sleep <ms>";
// only a pause of an idle pass takes a little real time, so an idle worker
// does not hog a core. NowMs advances by AutoAdvanceMs on every reading.
class TFakeClock final : public TComClock {
 public:
  explicit TFakeClock(TCallLog& log) : FLog(log) {}

  std::uint64_t NowMs() override { return FNow.fetch_add(AutoAdvanceMs.load()); }
  void Sleep(std::int32_t ms) override {
    FLog.Add("sleep " + std::to_string(ms));
    FNow.fetch_add(static_cast<std::uint64_t>(ms > 0 ? ms : 0));
    if (ms >= TComThread::kIdlePauseMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      std::this_thread::yield();
    }
  }

  std::atomic<std::uint64_t> AutoAdvanceMs{0};

 private:
  TCallLog& FLog;
  std::atomic<std::uint64_t> FNow{1000};
};

// A protocol plug-in whose calls answer from a script (per call name: the
// scripted results first, then the default, true unless set). Every call of
// the worker is logged by name. Calls on a handle that is not open count as
// violations.
class TFakeProtocol final : public TComProtocol {
 public:
  explicit TFakeProtocol(TCallLog& log) : FLog(log) {}

  void Script(const std::string& call, std::vector<bool> results) {
    const std::scoped_lock lock(FLock);
    auto& queue = FScripts[call];
    queue.insert(queue.end(), results.begin(), results.end());
  }
  void SetDefault(const std::string& call, bool result) {
    const std::scoped_lock lock(FLock);
    FDefaults[call] = result;
  }
  // During the next call named call, the instance reports through its log callback.
  void LogDuring(const std::string& call, std::uint8_t level, std::u16string text) {
    const std::scoped_lock lock(FLock);
    FLogs[call].emplace_back(level, std::move(text));
  }
  void ProgressDuring(const std::string& call, std::u16string caption, std::uint8_t state,
                      std::int32_t value) {
    const std::scoped_lock lock(FLock);
    FProgress[call].push_back(TProgress{std::move(caption), state, value});
  }

  [[nodiscard]] int Violations() const noexcept { return FViolations.load(); }
  [[nodiscard]] int OpenCount() const {
    const std::scoped_lock lock(FLock);
    return static_cast<int>(FOpen.size());
  }
  // What GetConnectionStatus answers for a live handle.
  std::atomic<bool> Connected{false};
  // GetConnectionStatus calls made on the thread that made this object.
  std::atomic<int> HostStatusCalls{0};

  [[nodiscard]] std::string Description() const override { return "Fake"; }
  bool Open(void*& handle) override {
    if (!Result("Open")) return false;
    const std::scoped_lock lock(FLock);
    handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + ++FCounter));
    FOpen.insert(handle);
    return true;
  }
  bool Close(void* handle) override {
    if (!Live(handle)) return false;
    // Widens the window in which a caller could meet a closing handle.
    std::this_thread::yield();
    {
      const std::scoped_lock lock(FLock);
      FOpen.erase(handle);
      FTarget = nullptr;
    }
    Connected.store(false);
    return Result("Close");
  }
  bool SetCallbackTarget(void* handle, void* target) override {
    if (!Live(handle)) return false;
    const std::scoped_lock lock(FLock);
    FTarget = target;
    return true;
  }
  bool SetLogCallback(void* handle, shared::TPluginLogCallback callback) override {
    if (!Live(handle)) return false;
    const std::scoped_lock lock(FLock);
    FLogCallback = callback;
    return true;
  }
  bool SetProgressCallback(void* handle, shared::TPluginProgressCallback callback) override {
    if (!Live(handle)) return false;
    const std::scoped_lock lock(FLock);
    FProgressCallback = callback;
    return true;
  }
  bool PropLoad(void* handle, const std::string&) override { return Call(handle, "PropLoad"); }
  std::intptr_t PropGet(void* handle, std::uint32_t) override {
    return Call(handle, "PropGet") ? 1 : 0;
  }
  bool PropSet(void* handle, std::uint32_t, std::intptr_t) override {
    return Call(handle, "PropSet");
  }
  bool SetDriver(void* handle, const std::string&) override { return Call(handle, "SetDriver"); }
  bool DriverPropLoad(void* handle, const std::string&) override {
    return Call(handle, "DriverPropLoad");
  }
  bool OpenDriver(void* handle, bool) override { return Call(handle, "OpenDriver"); }
  bool Connect(void* handle) override {
    const bool ok = Call(handle, "Connect");
    if (ok) Connected.store(true);
    return ok;
  }
  bool Disconnect(void* handle) override {
    const bool ok = Call(handle, "Disconnect");
    if (ok) Connected.store(false);
    return ok;
  }
  // Status queries: not logged; a retracted handle must never arrive.
  bool GetConnectionStatus(void* handle) override {
    if (std::this_thread::get_id() == FHost) HostStatusCalls.fetch_add(1);
    if (handle == nullptr) return false;
    std::this_thread::yield();
    return Live(handle) && Connected.load();
  }
  std::string GetConnectionDescription(void* handle) override {
    if (handle == nullptr) return {};
    return Live(handle) ? "fake line" : std::string();
  }
  bool Info(void* handle, std::uint32_t, std::vector<std::uint8_t>& record) override {
    record.assign(28, 0);
    return Call(handle, "Info");
  }
  bool Login(void* handle, std::uint32_t, const std::string&, const std::string&) override {
    return Call(handle, "Login");
  }
  bool Reset(void* handle, std::uint32_t) override { return Call(handle, "Reset"); }
  bool BootMode(void* handle, std::uint32_t) override { return Call(handle, "BootMode"); }
  bool DataRead(void* handle, std::uint32_t, std::uint32_t, std::span<std::uint8_t>) override {
    return Call(handle, "DataRead");
  }
  bool DataWrite(void* handle, std::uint32_t, std::uint32_t address,
                 std::span<const std::uint8_t> data, bool) override {
    return Call(handle, "DataWrite " + std::to_string(address) + " " + std::to_string(data.size()));
  }
  bool Download(void* handle, std::uint32_t, std::uint32_t,
                std::span<const std::uint8_t>) override {
    return Call(handle, "Download");
  }
  bool Upload(void* handle, std::uint32_t, std::uint32_t, std::span<std::uint8_t>) override {
    return Call(handle, "Upload");
  }
  bool Terminal(void* handle, std::uint32_t, bool, std::span<const std::uint8_t>,
                std::vector<std::uint8_t>& reply) override {
    reply.clear();
    return Call(handle, "Terminal");
  }

 private:
  struct TProgress {
    std::u16string Caption;
    std::uint8_t State;
    std::int32_t Value;
  };

  bool Live(void* handle) {
    const std::scoped_lock lock(FLock);
    if (FOpen.contains(handle)) return true;
    FViolations.fetch_add(1);
    return false;
  }

  bool Call(void* handle, const std::string& name) { return Live(handle) && Result(name); }

  // Logs the call, runs its scripted reports and answers its scripted result.
  bool Result(const std::string& name) {
    FLog.Add(name);
    bool result = true;
    std::vector<std::pair<std::uint8_t, std::u16string>> logs;
    std::vector<TProgress> progress;
    void* target = nullptr;
    shared::TPluginLogCallback logCallback = nullptr;
    shared::TPluginProgressCallback progressCallback = nullptr;
    {
      const std::scoped_lock lock(FLock);
      const std::string key = name.substr(0, name.find(' '));
      auto script = FScripts.find(key);
      if (script != FScripts.end() && !script->second.empty()) {
        result = script->second.front();
        script->second.pop_front();
      } else if (auto fallback = FDefaults.find(key); fallback != FDefaults.end()) {
        result = fallback->second;
      }
      if (auto found = FLogs.find(key); found != FLogs.end()) logs.swap(found->second);
      if (auto found = FProgress.find(key); found != FProgress.end()) progress.swap(found->second);
      target = FTarget;
      logCallback = FLogCallback;
      progressCallback = FProgressCallback;
    }
    for (const auto& [level, text] : logs) {
      if (logCallback != nullptr) logCallback(target, level, text.c_str());
    }
    for (const TProgress& report : progress) {
      if (progressCallback != nullptr) {
        progressCallback(target, report.Caption.c_str(), report.State, report.Value, u"step");
      }
    }
    return result;
  }

  TCallLog& FLog;
  const std::thread::id FHost = std::this_thread::get_id();
  mutable std::mutex FLock;
  std::map<std::string, std::deque<bool>> FScripts;
  std::map<std::string, bool> FDefaults;
  std::map<std::string, std::vector<std::pair<std::uint8_t, std::u16string>>> FLogs;
  std::map<std::string, std::vector<TProgress>> FProgress;
  std::set<void*> FOpen;
  std::uintptr_t FCounter = 0;
  void* FTarget = nullptr;
  shared::TPluginLogCallback FLogCallback = nullptr;
  shared::TPluginProgressCallback FProgressCallback = nullptr;
  std::atomic<int> FViolations{0};
};

// The work on targets as a minimal device would see it: connect and
// disconnect call Connect and Disconnect of the binding (for system 0) and
// run the thread's bookkeeping; a target-information read calls Info and
// accepts the record with ReportedName; commands make one plug-in call each.
// Operations log themselves ("DoConnect 0 queue", "ReadTargetInfo 0", ...).
class TScriptedOperations final : public TComOperations {
 public:
  TScriptedOperations(TComThread& thread, TCallLog& log) : FThread(thread), FLog(log) {}

  // The name a target-information read reports (set before Start).
  std::string ReportedName = "Device";
  // The idle pass makes one plug-in read per pass and counts as work done
  // whatever the read answers.
  std::atomic<bool> PeriodicReads{false};
  // Terminal polls make a plug-in call.
  std::atomic<bool> TerminalPolls{false};
  // Runs on the worker inside DoRead, before its plug-in call.
  std::function<void()> InDoRead;
  // Runs on the worker inside Reopen.
  std::function<void()> InReopen;

  bool DoConnect(std::int32_t systemId, bool fromQueue) override {
    FLog.Add("DoConnect " + std::to_string(systemId) + (fromQueue ? " queue" : " auto"));
    bool ok = false;
    if (systemId == 0) {
      FThread.SetConnecting(true);
      FThread.OpenProtocol();
      ok = PluginCall([](TComProtocol& p, void* h) { return p.Connect(h); });
      FThread.RefreshProtocolState();
      if (ok) {
        FThread.ResetConnectionFRC();
        FThread.SetTargetInfoAccepted(false);
        FThread.SetTargetNameOk(false);
      }
      FThread.SetConnecting(false);
    } else {
      ok = FThread.IsSystemConnected(0);
    }
    if (ok) FThread.MarkConnected(systemId, fromQueue);
    return ok;
  }

  bool DoDisconnect(std::int32_t systemId, bool fromQueue) override {
    FLog.Add("DoDisconnect " + std::to_string(systemId) + (fromQueue ? " queue" : " auto"));
    bool ok = true;
    if (systemId == 0) {
      FThread.SetDisconnecting(true);
      ok = PluginCall([](TComProtocol& p, void* h) { return p.Disconnect(h); });
      FThread.RefreshProtocolState();
      if (ok) {
        FThread.SetTargetInfoAccepted(false);
        FThread.SetTargetNameOk(false);
      }
      FThread.SetDisconnecting(false);
    }
    if (ok) FThread.MarkDisconnected(systemId, fromQueue);
    return ok;
  }

  void Reopen(std::int32_t systemId) override {
    FLog.Add("Reopen " + std::to_string(systemId));
    if (InReopen) InReopen();
  }

  bool ReadTargetInfo(std::int32_t systemId, bool reportFailure) override {
    FLog.Add("ReadTargetInfo " + std::to_string(systemId));
    std::vector<std::uint8_t> record;
    const bool ok = PluginCall([&](TComProtocol& p, void* h) {
      return p.Info(h, static_cast<std::uint32_t>(systemId), record);
    });
    if (ok) {
      const std::string expected = FThread.WithComProfile(
          systemId, [](const TComProfile& profile) { return profile.ExpectedTargetName(); });
      const bool nameOk = expected.empty() || expected == ReportedName;
      if (systemId == 0) {
        FThread.SetTargetInfoAccepted(true);
        FThread.SetTargetNameOk(nameOk);
      }
      FThread.WithTarget(systemId, [&](shared::TTargetSystem& target) {
        target.Name = ReportedName;
        target.TargetInfoRead = true;
        target.TargetValid = nameOk;
      });
      FThread.FireCommand(systemId, TComCommandCode::ccInfo, true);
    } else if (reportFailure) {
      if (systemId == 0) {
        FThread.SetTargetInfoAccepted(false);
        FThread.SetTargetNameOk(false);
      }
      FThread.WithTarget(systemId, [](shared::TTargetSystem& target) { target.ClearInfo(false); });
      FThread.FireCommand(systemId, TComCommandCode::ccInfo, true);
    }
    FThread.RecordOperationResult(systemId, ok);
    return ok;
  }

  bool TerminalExchange(std::int32_t systemId, const TTextParams* params) override {
    if (params == nullptr && !TerminalPolls.load()) return false;
    FLog.Add("TerminalExchange " + std::to_string(systemId) + " " +
             (params != nullptr ? params->Text : std::string("poll")));
    const bool ok = PluginCall([&](TComProtocol& p, void* h) {
      std::vector<std::uint8_t> reply;
      return p.Terminal(h, static_cast<std::uint32_t>(systemId), !FThread.ProtocolEnabled(), {},
                        reply);
    });
    if (ok) FThread.FireCommand(systemId, TComCommandCode::ccTerminal, true);
    FThread.RecordOperationResult(systemId, ok);
    return ok;
  }

  bool PeriodicReadStep() override {
    if (!PeriodicReads.load()) return false;
    FLog.Add("PeriodicRead");
    std::uint8_t buffer[4] = {};
    const bool ok = PluginCall([&](TComProtocol& p, void* h) { return p.DataRead(h, 0, 0, buffer); });
    FThread.RecordOperationResult(0, ok);
    return true;
  }

  // Takes the first pending write collection out of its lock, announces it
  // (a hand-over) and writes its areas.
  bool PeriodicWrite() override {
    std::optional<TComWriteJob> job = FThread.TakeWriteCollection([](const TComCollection& c) {
      return c.Mode() == kCollectionWrite && c.Pending() && c.Count() > 0;
    });
    if (!job) return false;
    FThread.FireMessage(5, "writing " + job->Id);
    bool ok = true;
    for (const TComWriteArea& area : job->Areas) {
      ok = PluginCall([&](TComProtocol& p, void* h) {
             return p.DataWrite(h, static_cast<std::uint32_t>(job->SystemID), area.Address,
                                area.Data, true);
           }) && ok;
    }
    FThread.RecordOperationResult(job->SystemID, ok);
    return ok;
  }

  bool DoDownload(const TDataPathParams& params) override {
    return Command("DoDownload", params.SystemID,
                   [](TComProtocol& p, void* h) { return p.Download(h, 0, 0, {}); });
  }
  bool DoRead(const TAddressCountParams& params) override {
    FLog.Add("DoRead " + std::to_string(params.Address) + " " + std::to_string(params.Value));
    if (InDoRead) InDoRead();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(params.Value, 0)));
    const bool ok = PluginCall([&](TComProtocol& p, void* h) {
      return p.DataRead(h, static_cast<std::uint32_t>(params.SystemID), params.Address, buffer);
    });
    if (ok) FThread.SetLastReadBlock(buffer);
    FThread.RecordOperationResult(params.SystemID, ok);
    return ok;
  }
  bool ReadCollection(const TTextParams& params) override {
    return Command("ReadCollection " + params.Text, params.SystemID,
                   [](TComProtocol& p, void* h) { return p.DataRead(h, 0, 0, {}); });
  }
  bool DoResetToBoot(std::int32_t systemId) override {
    return Command("DoResetToBoot", systemId, [](TComProtocol& p, void* h) { return p.BootMode(h, 0); });
  }
  bool DoReset(std::int32_t systemId) override {
    return Command("DoReset", systemId, [](TComProtocol& p, void* h) { return p.Reset(h, 0); });
  }
  bool DoWrite(const TAddressParams& params, bool waitForReply) override {
    return Command(std::string("DoWrite ") + (waitForReply ? "reply" : "noreply"), params.SystemID,
                   [&](TComProtocol& p, void* h) {
                     return p.DataWrite(h, 0, params.Address, params.Data, waitForReply);
                   });
  }
  bool WriteCollection(const TTextParams& params) override {
    return Command("WriteCollection " + params.Text, params.SystemID,
                   [](TComProtocol& p, void* h) { return p.DataWrite(h, 0, 0, {}, true); });
  }
  bool DoUpload(const TAddressRangeParams& params) override {
    return Command("DoUpload", params.SystemID,
                   [](TComProtocol& p, void* h) { return p.Upload(h, 0, 0, {}); });
  }
  void UploadDebugInfo(std::int32_t systemId) override {
    FLog.Add("UploadDebugInfo " + std::to_string(systemId));
  }

 private:
  template <class Fn>
  bool PluginCall(Fn&& call) {
    TComProtocol* protocol = FThread.Protocol();
    if (protocol == nullptr) return false;
    const bool ok = std::forward<Fn>(call)(*protocol, FThread.ProtocolHandle());
    FThread.PluginSlowDown();
    return ok;
  }

  template <class Fn>
  bool Command(const std::string& name, std::int32_t systemId, Fn&& call) {
    FLog.Add(name);
    const bool ok = PluginCall(std::forward<Fn>(call));
    FThread.RecordOperationResult(systemId, ok);
    return ok;
  }

  TComThread& FThread;
  TCallLog& FLog;
};

// What the host received, in order. Filled on the host thread only.
struct TEventRecorder {
  struct TCommand {
    std::int32_t SystemId;
    TComCommandCode Code;
    bool Success;
  };
  struct TMessage {
    std::uint8_t Level;
    std::string Text;
  };
  struct TProgress {
    std::string Caption;
    std::uint8_t Kind;
    std::uint8_t State;
    std::int32_t Value;
  };

  std::vector<TCommand> Commands;
  std::vector<TMessage> Messages;
  std::vector<TProgress> Progress;
  std::vector<std::pair<std::uint8_t, std::int32_t>> ProfileChanges;
  std::thread::id HostThread = std::this_thread::get_id();
  bool OffHost = false;  // a handler ran on another thread

  void Hook(TComThread& thread) {
    thread.SetOnCommand([this](TComThread&, std::int32_t systemId, TComCommandCode code, bool ok) {
      Check();
      Commands.push_back({systemId, code, ok});
    });
    thread.SetOnMessage([this](std::uint8_t level, const std::string& text) {
      Check();
      Messages.push_back({level, text});
    });
    thread.SetOnProgress([this](const std::string& caption, std::uint8_t kind, std::uint8_t state,
                                std::int32_t value, const std::string&) {
      Check();
      Progress.push_back({caption, kind, state, value});
    });
    thread.SetOnProfilesChanged([this](std::uint8_t kind, std::int32_t systemId) {
      Check();
      ProfileChanges.emplace_back(kind, systemId);
    });
  }

  [[nodiscard]] int CountCommands(TComCommandCode code) const {
    return static_cast<int>(std::count_if(Commands.begin(), Commands.end(),
                                          [code](const TCommand& c) { return c.Code == code; }));
  }
  [[nodiscard]] const TCommand* LastCommand(TComCommandCode code) const {
    for (auto it = Commands.rbegin(); it != Commands.rend(); ++it) {
      if (it->Code == code) return &*it;
    }
    return nullptr;
  }

 private:
  void Check() {
    if (std::this_thread::get_id() != HostThread) OffHost = true;
  }
};

// Runs hand-overs on the host (the calling thread) until done() holds or the
// limit passes; whether done() held.
template <class Done>
bool PumpUntil(THostHandOver& handOver, Done&& done) {
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    handOver.WaitAndRunPending(std::chrono::milliseconds(2));
  }
  return true;
}

// Waits without running hand-overs.
template <class Done>
bool WaitUntil(Done&& done) {
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The threads of a pool in tests: every thread the pool creates gets a fake
// protocol of its own, attached, and the scripted operations; OnCreate runs
// for each before it starts (to hook a recorder, for example). Host thread.
struct TScriptedThreads {
  explicit TScriptedThreads(TCallLog& log) : Log(log) {}

  std::function<std::unique_ptr<TComOperations>(TComThread&)> Factory() {
    return [this](TComThread& thread) {
      Protocols.push_back(std::make_unique<TFakeProtocol>(Log));
      thread.AttachProtocol(Protocols.back().get());
      if (OnCreate) OnCreate(thread);
      auto ops = std::make_unique<TScriptedOperations>(thread, Log);
      Ops.push_back(ops.get());
      return ops;
    };
  }

  TCallLog& Log;
  std::function<void(TComThread&)> OnCreate;
  std::vector<std::unique_ptr<TFakeProtocol>> Protocols;
  std::vector<TScriptedOperations*> Ops;
};

// A communication thread with the fakes around it, the test's thread as host.
struct TThreadRig {
  TCallLog Log;
  THostHandOver HandOver;
  TFakeClock Clock{Log};
  TFakeProtocol Protocol{Log};
  TEventRecorder Events;
  std::unique_ptr<TComThread> Thread = std::make_unique<TComThread>("thread0", HandOver, Clock);
  TScriptedOperations* Ops = nullptr;

  TThreadRig() {
    auto ops = std::make_unique<TScriptedOperations>(*Thread, Log);
    Ops = ops.get();
    Thread->SetOperations(std::move(ops));
    Events.Hook(*Thread);
  }
  ~TThreadRig() { Thread->Shutdown(); }

  // One active profile of system id systemId, shaped by edit.
  void SetProfile(std::int32_t systemId, const std::function<void(TComProfile&)>& edit) {
    TComProfiles list;
    auto profile = std::make_unique<TComProfile>();
    profile->SetSystemId(systemId);
    profile->SetActive(true);
    edit(*profile);
    list.Add(std::move(profile));
    Thread->SetComProfiles(systemId, list);
  }

  // Attaches the fake protocol before the worker runs, starts it and, after
  // one idle pass (so the connect's pass follows a pass without plug-in
  // calls), connects system 0; returns once the connect has been reported.
  void StartConnected() {
    Thread->AttachProtocol(&Protocol);
    Thread->ClearQueue();
    Thread->Start();
    WaitFor([&] { return Log.Count("sleep 100") > 0; });
    Queue(TComCommandCode::ccConnect, std::make_unique<TComCommandParams>(0));
    WaitFor([&] { return Events.LastCommand(TComCommandCode::ccConnect) != nullptr; });
  }

  void Queue(TComCommandCode code, std::unique_ptr<TComCommandParams> params) {
    Thread->QueueCommand(code, std::move(params), false);
  }

  // Pumps hand-overs until done() holds; fails the test on the limit.
  template <class Done>
  void WaitFor(Done&& done) {
    ASSERT_TRUE(PumpUntil(HandOver, std::forward<Done>(done))) << "timed out";
  }
};

}  // namespace surpio::runtime::test
