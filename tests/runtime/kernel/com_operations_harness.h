#pragma once
// Test seams of the work on targets: an in-memory device behind the protocol
// binding, a scripted codec, a lookup that finds them, and a rig that runs
// the real operations of a communication thread on the test's own thread
// (the host thread: events run at once) or on a started worker.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/kernel/com_app_codec.h"
#include "runtime/kernel/com_plugin_lookup.h"
#include "runtime/kernel/com_worker_operations.h"
#include "shared/target_info/target_system.h"
#include "tests/runtime/kernel/com_thread_harness.h"
#include "tests/temp_folder.h"

namespace surpio::runtime::test {

using Bytes = std::vector<std::uint8_t>;

inline std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

using surpio::test::TTempFolder;

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every kernel feature of an application that runs.
inline constexpr std::uint32_t kAllFeatures =
    0x1 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000 | 0x10000;

// A device in memory behind the protocol binding. Every call is logged with
// its arguments ("DataRead 0x00000100 4"); FailNext makes the next calls of a
// name fail; During runs inside every call (after it is logged, before it
// acts), on whatever thread makes the call. The fields are set up before the
// device is used; FLock guards them while a worker runs.
//
// The line behaves like the serial driver's port: Connect opens it (and
// fails while the device is unplugged), Disconnect and Close close it, and
// Disconnect answers whether it was open. Transfers fail while the port is
// closed or the device unplugged. A refused log-in is reported through the
// log callback as a warning, as the protocol plug-in does.
class TFakeTarget final : public TComProtocol {
 public:
  explicit TFakeTarget(TCallLog& log) : FLog(log) {
    Reported.Name = "Device";
    Reported.Features = kAllFeatures;
    Reported.BaseAddress = 0x20000000;
  }

  shared::TTargetSystem Reported;  // what Info answers (record version 4)
  std::string BootLoaderName = "Boot";
  std::string User = "admin";
  std::string Password = "secret";
  std::intptr_t ResetDelay = 0;  // property 2, seconds
  Bytes TerminalAnswer;
  std::function<void(const std::string& call)> During;

  void FailNext(const std::string& name, int count = 1) {
    const std::scoped_lock lock(FLock);
    FFailures[name] += count;
  }
  void Poke(std::uint32_t address, const Bytes& bytes) {
    const std::scoped_lock lock(FLock);
    for (std::size_t i = 0; i < bytes.size(); ++i) FMemory[address + i] = bytes[i];
  }
  [[nodiscard]] Bytes Peek(std::uint32_t address, std::size_t count) const {
    const std::scoped_lock lock(FLock);
    return PeekLocked(address, count);
  }
  [[nodiscard]] bool LoggedIn() const {
    const std::scoped_lock lock(FLock);
    return FLoggedIn;
  }
  [[nodiscard]] bool InBootLoader() const {
    const std::scoped_lock lock(FLock);
    return FBootLoader;
  }
  void SetBootLoader(bool value) {
    const std::scoped_lock lock(FLock);
    FBootLoader = value;
  }
  // Stays in the application when told to enter the boot loader.
  bool IgnoreBootMode = false;
  // The device is gone: connects and transfers fail.
  std::atomic<bool> Unplugged{false};
  [[nodiscard]] bool PortOpen() const noexcept { return FPortOpen.load(); }

  [[nodiscard]] std::string Description() const override { return "Fake protocol"; }
  bool Open(void*& handle) override {
    Note("Open");
    handle = reinterpret_cast<void*>(std::uintptr_t{0x100});
    return true;
  }
  bool Close(void*) override {
    FPortOpen.store(false);
    return Note("Close");
  }
  bool SetCallbackTarget(void*, void* target) override {
    const std::scoped_lock lock(FLock);
    FCallbackTarget = target;
    return true;
  }
  bool SetLogCallback(void*, shared::TPluginLogCallback callback) override {
    const std::scoped_lock lock(FLock);
    FLogCallback = callback;
    return true;
  }
  bool SetProgressCallback(void*, shared::TPluginProgressCallback) override { return true; }
  bool PropLoad(void*, const std::string& xml) override { return Note("PropLoad " + xml); }
  std::intptr_t PropGet(void*, std::uint32_t index) override { return index == 2 ? ResetDelay : 0; }
  bool PropSet(void*, std::uint32_t index, std::intptr_t value) override {
    // The traffic-log switch comes with every log check: not worth a line.
    if (index == 1) return true;
    return Note("PropSet " + std::to_string(index) + " " + std::to_string(value));
  }
  bool SetDriver(void*, const std::string& path) override { return Note("SetDriver " + path); }
  bool DriverPropLoad(void*, const std::string& xml) override {
    return Note("DriverPropLoad " + xml);
  }
  bool OpenDriver(void*, bool) override { return Note("OpenDriver"); }
  bool Connect(void*) override {
    if (!Note("Connect") || Unplugged.load()) return false;
    FPortOpen.store(true);
    return true;
  }
  bool Disconnect(void*) override {
    if (!Note("Disconnect")) return false;  // the port stays as it is
    return FPortOpen.exchange(false);
  }
  bool GetConnectionStatus(void*) override { return FPortOpen.load(); }
  std::string GetConnectionDescription(void*) override { return "fake line"; }

  bool Info(void*, std::uint32_t, std::vector<std::uint8_t>& record) override {
    record.clear();
    if (!Transfer("Info")) return false;
    const std::scoped_lock lock(FLock);
    shared::TTargetSystem info;
    info.CopyInfo(Reported);
    info.InfoVersion = shared::kInfoWriterVersion;
    if (FBootLoader && !IgnoreBootMode) {
      info.Name = BootLoaderName;
      info.Features &= ~std::uint32_t{0x1};
    }
    record = info.WriteRecord();
    return true;
  }
  bool Login(void*, std::uint32_t, const std::string& user, const std::string& password) override {
    if (!Transfer("Login " + user)) return false;
    shared::TPluginLogCallback callback = nullptr;
    void* target = nullptr;
    {
      const std::scoped_lock lock(FLock);
      FLoggedIn = user == User && password == Password;
      if (FLoggedIn) return true;
      callback = FLogCallback;
      target = FCallbackTarget;
    }
    if (callback != nullptr) {
      callback(target, 2, u"Protocol error: Bad response while performing \"login\" command!");
    }
    return false;
  }
  bool Reset(void*, std::uint32_t) override {
    if (!Transfer("Reset")) return false;
    const std::scoped_lock lock(FLock);
    FBootLoader = false;
    FLoggedIn = false;
    return true;
  }
  bool BootMode(void*, std::uint32_t) override {
    if (!Transfer("BootMode")) return false;
    const std::scoped_lock lock(FLock);
    FBootLoader = !IgnoreBootMode;
    FLoggedIn = false;
    return true;
  }
  bool DataRead(void*, std::uint32_t, std::uint32_t address,
                std::span<std::uint8_t> buffer) override {
    if (!Transfer("DataRead " + Hex(address) + " " + std::to_string(buffer.size()))) return false;
    const Bytes bytes = Peek(address, buffer.size());
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return true;
  }
  bool DataWrite(void*, std::uint32_t, std::uint32_t address, std::span<const std::uint8_t> data,
                 bool) override {
    if (!Transfer("DataWrite " + Hex(address) + " " + std::to_string(data.size()))) return false;
    Poke(address, Bytes(data.begin(), data.end()));
    return true;
  }
  bool Download(void*, std::uint32_t, std::uint32_t address,
                std::span<const std::uint8_t> data) override {
    if (!Transfer("Download " + Hex(address) + " " + std::to_string(data.size()))) return false;
    Poke(address, Bytes(data.begin(), data.end()));
    return true;
  }
  bool Upload(void*, std::uint32_t, std::uint32_t address,
              std::span<std::uint8_t> buffer) override {
    if (!Transfer("Upload " + Hex(address) + " " + std::to_string(buffer.size()))) return false;
    const Bytes bytes = Peek(address, buffer.size());
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return true;
  }
  bool Terminal(void*, std::uint32_t, bool raw, std::span<const std::uint8_t> data,
                std::vector<std::uint8_t>& reply) override {
    reply.clear();
    if (!Transfer(std::string("Terminal ") + (raw ? "raw " : "framed ") +
                  std::to_string(data.size())))
      return false;
    reply = TerminalAnswer;
    return true;
  }

 private:
  // Logs the call, runs the hook, and answers false when a failure is due.
  bool Note(const std::string& call) {
    FLog.Add(call);
    if (During) During(call);
    const std::scoped_lock lock(FLock);
    const std::string name = call.substr(0, call.find(' '));
    auto due = FFailures.find(name);
    if (due == FFailures.end() || due->second == 0) return true;
    --due->second;
    return false;
  }
  // A call that goes over the line.
  bool Transfer(const std::string& call) {
    return Note(call) && FPortOpen.load() && !Unplugged.load();
  }
  [[nodiscard]] Bytes PeekLocked(std::uint32_t address, std::size_t count) const {
    Bytes bytes(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const auto found = FMemory.find(address + static_cast<std::uint32_t>(i));
      if (found != FMemory.end()) bytes[i] = found->second;
    }
    return bytes;
  }

  TCallLog& FLog;
  mutable std::mutex FLock;
  std::map<std::uint32_t, std::uint8_t> FMemory;
  std::map<std::string, int> FFailures;
  bool FLoggedIn = false;
  bool FBootLoader = false;
  std::atomic<bool> FPortOpen{false};
  void* FCallbackTarget = nullptr;
  shared::TPluginLogCallback FLogCallback = nullptr;
};

// A codec that decodes into the segments it is given, encodes into Encoded,
// and takes its segment size from a configuration "<size>N</size>".
class TFakeCodec final : public TComAppCodec {
 public:
  explicit TFakeCodec(TCallLog& log) : FLog(log) {}

  std::vector<std::pair<std::uint32_t, Bytes>> Segments;  // what Decode gives
  std::int32_t DecodeResult = 0;
  std::int32_t EncodeResult = 0;
  bool OpenFails = false;
  std::intptr_t SegmentSize = 16;  // until a configuration sets one
  std::vector<std::pair<std::uint32_t, Bytes>> Encoded;
  int Live = 0;  // open instances

  [[nodiscard]] std::string Description() const override { return "Fake codec"; }
  bool Open(void*& handle) override {
    FLog.Add("Codec Open");
    if (OpenFails) return false;
    ++Live;
    handle = reinterpret_cast<void*>(std::uintptr_t{0x200});
    return true;
  }
  bool Close(void*) override {
    FLog.Add("Codec Close");
    --Live;
    return true;
  }
  bool PropLoad(void*, const std::string& xml) override {
    FLog.Add("Codec PropLoad " + xml);
    const auto at = xml.find("<size>");
    if (at != std::string::npos) SegmentSize = std::stoll(xml.substr(at + 6));
    return true;
  }
  std::intptr_t PropGet(void*, std::uint32_t index) override {
    return index == 1 ? SegmentSize : 0;
  }
  std::int32_t Decode(void*, const std::string& fileName, shared::TAppSegments& segments) override {
    FLog.Add("Codec Decode " + fileName);
    FRecords.clear();
    for (auto& [address, bytes] : Segments) {
      FRecords.push_back({address, static_cast<std::uint32_t>(bytes.size()), 0, bytes.data()});
    }
    segments = {static_cast<std::uint32_t>(FRecords.size()),
                FRecords.empty() ? nullptr : FRecords.data()};
    return DecodeResult;
  }
  std::int32_t Encode(void*, const std::string& fileName,
                      const shared::TAppSegments& segments) override {
    FLog.Add("Codec Encode " + fileName);
    Encoded.clear();
    for (std::uint32_t i = 0; i < segments.Count; ++i) {
      const shared::TAppSegment& s = segments.Segments[i];
      Encoded.emplace_back(s.Address, Bytes(s.Data, s.Data + s.Length));
    }
    return EncodeResult;
  }

 private:
  TCallLog& FLog;
  std::vector<shared::TAppSegment> FRecords;
};

inline constexpr std::string_view kProtocolId = "_proto_";
inline constexpr std::string_view kDriverId = "_drv_";
inline constexpr std::string_view kCodecId = "_codec_";
inline constexpr std::string_view kDriverPath = "/plugins/libdriver.so";

class TFakeLookup final : public TComPluginLookup {
 public:
  TFakeLookup(TComProtocol& protocol, TComAppCodec& codec) : FProtocol(protocol), FCodec(codec) {}
  TComProtocol* FindProtocol(std::string_view id) override {
    return id == kProtocolId ? &FProtocol : nullptr;
  }
  std::optional<std::string> FindDriver(std::string_view id) override {
    if (id != kDriverId) return std::nullopt;
    return std::string(kDriverPath);
  }
  TComAppCodec* FindAppCodec(std::string_view id) override {
    return id == kCodecId ? &FCodec : nullptr;
  }

 private:
  TComProtocol& FProtocol;
  TComAppCodec& FCodec;
};

// A thread with the real operations over the fake device, not started: the
// test calls the operations itself, as the worker would. Start() runs the
// worker instead.
struct TOpsRig {
  TCallLog Log;
  THostHandOver HandOver;
  TFakeClock Clock{Log};
  TFakeTarget Target{Log};
  TFakeCodec Codec{Log};
  TFakeLookup Lookup{Target, Codec};
  TEventRecorder Events;
  std::unique_ptr<TComThread> Thread = std::make_unique<TComThread>("thread0", HandOver, Clock);
  TComWorkerOperations* Ops = nullptr;

  TOpsRig() {
    auto ops = std::make_unique<TComWorkerOperations>(*Thread, Lookup);
    Ops = ops.get();
    Thread->SetOperations(std::move(ops));
    Events.Hook(*Thread);
    SetProfile([](TComProfile&) {});
  }
  ~TOpsRig() { Thread->Shutdown(); }

  // The active profile of system 0 names the fake protocol ("<p>1</p>") and
  // driver ("<d>1</d>"), shaped further by edit. The reopen it queues is dropped.
  void SetProfile(const std::function<void(TComProfile&)>& edit, std::int32_t systemId = 0) {
    TComProfiles list;
    auto profile = std::make_unique<TComProfile>();
    profile->SetSystemId(systemId);
    profile->SetActive(true);
    profile->Protocols().AddConfig("protocol", kProtocolId, "<p>1</p>");
    profile->Protocols().SetActiveIndex(0);
    profile->Drivers().AddConfig("driver", kDriverId, "<d>1</d>");
    profile->Drivers().SetActiveIndex(0);
    edit(*profile);
    list.Add(std::move(profile));
    Thread->SetComProfiles(systemId, list);
    Thread->ClearQueue();
  }

  // Attaches the fake device and connects system 0 as a queued connect
  // would; the call log starts empty afterwards.
  void Connect() {
    Ops->Reopen(0);
    ASSERT_TRUE(Ops->DoConnect(0, true));
    Forget();
  }

  // Forgets the calls and events so far.
  void Forget() {
    Log.Clear();
    Events.Commands.clear();
    Events.Messages.clear();
    Events.Progress.clear();
  }

  // The plug-in calls since the last Clear, without the sleeps.
  [[nodiscard]] std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (std::string& entry : Log.Entries()) {
      if (entry.rfind("sleep ", 0) != 0) calls.push_back(std::move(entry));
    }
    return calls;
  }
  [[nodiscard]] int Count(std::string_view prefix) const {
    int n = 0;
    for (const std::string& call : Calls()) {
      if (call.rfind(prefix, 0) == 0) ++n;
    }
    return n;
  }
  [[nodiscard]] std::vector<std::string> MessagesAt(std::uint8_t level) const {
    std::vector<std::string> texts;
    for (const auto& message : Events.Messages) {
      if (message.Level == level) texts.push_back(message.Text);
    }
    return texts;
  }
  [[nodiscard]] shared::TTargetSystem Record(std::int32_t systemId = 0) {
    return Thread->WithTarget(systemId, [](const shared::TTargetSystem& t) { return t; });
  }
};

}  // namespace surpio::runtime::test
