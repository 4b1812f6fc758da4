#pragma once
// A communication thread: one worker thread with its command queue, its own
// copy of the communication profiles, the protocol it talks through, one
// target record per target subsystem and the read and write collections of
// the data items it serves. Projects reach the device only by queueing
// commands here or by changing collections, targets and profiles under the
// thread's locks; everything the worker reports reaches the host thread
// through the hand-over (THostHandOver).
//
// Threads. Two kinds of thread enter this object: its worker, and the host
// thread (the thread that loaded the runtime and runs the periodic routine).
// - Host thread only: construction, SetOperations, Start, Shutdown,
//   destruction and the event setters.
// - Any thread: the queue, the accessors and the services for projects; each
//   takes the lock its comment names.
// - Worker only: everything under "Worker side"; the worker is the only
//   writer of the fields marked "worker", which it reads without a lock.
//
// Locks (re-entrant; the same thread may enter one it holds):
//   QueueLock           the queue, the running command, the last queued code
//                       (inside TComCommandQueue)
//   TargetLock          FTargets and every record field, FProjectDirectory,
//                       publishing FProtocol/FProtocolHandle to callers, and
//                       the protocol state kept for them
//   ProfileLock         FProfiles, FFallbackProfile, FPendingProfileChanges,
//                       FProfilesHooked
//   ReadBlockLock       FLastReadBlock
//   ReadCollectionLock  FReadCollections
//   WriteCollectionLock FWriteCollections
//   FEventLock (plain)  the five event handlers; held only to copy one
// Order: ReadCollectionLock first, ProfileLock last, WriteCollectionLock
// before TargetLock; otherwise one lock at a time. No lock is held across a
// plug-in call or a hand-over, and only the worker calls the protocol's
// instance. Single flags that both threads read are atomics.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/com_clock.h"
#include "runtime/kernel/com_collection.h"
#include "runtime/kernel/com_command.h"
#include "runtime/kernel/com_command_queue.h"
#include "runtime/model/com_profile.h"
#include "shared/target_info/target_systems.h"

namespace surpio::runtime {

class TComOperations;
class TComProtocol;
class THostHandOver;
class TTimeStamps;
class TValues;

// The connection status of a target subsystem that projects and the host show.
enum TComConnectionStatus : std::int32_t {
  csConnecting = 0,
  csConnected = 1,       // last operation succeeded
  csDisconnecting = 2,
  csDisconnected = 3,
  csNoTargetInfo = 4,    // connected, target information not valid
  csOperationFailed = 5, // connected, last operation failed
  csIdle = 6,            // connected, the last pass made no plug-in call
  csConnectionLost = 7,  // disconnected without a request
};

// A write collection copied out of its lock for writing.
struct TComWriteArea {
  std::uint32_t Address = 0;
  std::vector<std::uint8_t> Data;
};
struct TComWriteJob {
  std::string Id;
  std::int32_t SystemID = 0;
  std::vector<TComWriteArea> Areas;
};

class TComThread final : public TComCollectionOwner {
 public:
  static constexpr std::size_t kStackSize = 4u * 1024u * 1024u;
  // How long Shutdown lets a connected device disconnect before it ends the
  // worker anyway.
  static constexpr std::uint64_t kShutdownDisconnectMs = 10000;
  // Pause after a pass without plug-in call.
  static constexpr std::int32_t kIdlePauseMs = 100;
  // How late the worker's timers may fire, in nanoseconds.
  static constexpr unsigned long kTimerSlackNs = 10000;

  // Events. The thread passes itself as sender. They run on the host thread
  // (through the hand-over), except the queue-full message, which runs in
  // the thread that queued, when that is the host.
  using TCommandEvent = std::function<void(TComThread& sender, std::int32_t systemId,
                                           TComCommandCode code, bool success)>;
  // Levels: 1 error, 2 warning, 3 communication log, 5 information.
  using TMessageEvent = std::function<void(std::uint8_t level, const std::string& text)>;
  // The handler fills userName and password and may refuse (accepted preset true).
  using TLoginRequestEvent =
      std::function<void(TComThread& sender, std::int32_t systemId, const std::string& targetName,
                         std::string& userName, std::string& password, bool& accepted)>;
  // State: 0 begin, 1 step, 2 end.
  using TProgressEvent = std::function<void(const std::string& caption, std::uint8_t kind,
                                            std::uint8_t state, std::int32_t value,
                                            const std::string& text)>;
  // kind: the profiles' change code (1 added, 2 changed, 3 removed, 4 list
  // changed); systemId: the changed profile's system id, -1 for the list.
  using TProfilesChangedEvent = std::function<void(std::uint8_t kind, std::int32_t systemId)>;

  // A thread that does not run yet (Start runs it). handOver and clock must
  // outlive the thread.
  TComThread(std::string name, THostHandOver& handOver, TComClock& clock = TComClock::System());
  // Shuts the worker down when it still runs (host thread).
  ~TComThread() override;

  TComThread(const TComThread&) = delete;
  TComThread& operator=(const TComThread&) = delete;

  // ---- Lifecycle (host thread) -------------------------------------------

  // The work on targets (the worker calls it); must be set before Start.
  void SetOperations(std::unique_ptr<TComOperations> operations);
  // Starts the worker (stack kStackSize, named Name()). Throws
  // InvalidArgument without operations or when started before, IoError when
  // the system refuses the thread.
  void Start();
  // Ends the worker; nothing when it never started or has ended. Clears the
  // command, message and profile events and the queue, aborts long work,
  // queues a disconnect of a connected protocol and runs hand-overs for up to
  // kShutdownDisconnectMs while it stays connected, then terminates the
  // worker and keeps running hand-overs until it has ended, so a worker
  // blocked in a hand-over always ends. Throws InvalidArgument off the host
  // thread or from inside one of this thread's own events.
  void Shutdown();
  // Shutdown in steps that never block, for a caller that ends several
  // threads at once or has to give up after a time (the caller runs the
  // hand-overs meanwhile). BeginShutdown does the first part of Shutdown:
  // events, queue, abort, the disconnect, and notes the time; the disconnect
  // is waited for up to disconnectLimitMs. Nothing when it never started, has
  // ended or is shutting down already. Host thread only (InvalidArgument);
  // allowed inside the thread's own event.
  void BeginShutdown(std::uint64_t disconnectLimitMs = kShutdownDisconnectMs);
  // Terminates the worker once the disconnect is over (or its time has
  // passed), and joins it once it has ended: true then, and for a thread
  // that never started. Begins the shutdown when that has not happened yet.
  // Host thread only.
  bool AdvanceShutdown();
  // BeginShutdown ran (and the thread has not been joined since it never ran).
  [[nodiscard]] bool ShutdownBegun() const noexcept { return FShutdownBegun; }
  [[nodiscard]] bool Started() const noexcept { return FStarted; }
  // The worker has left its loop (or never ran).
  [[nodiscard]] bool Finished() const noexcept { return FWorkerEnded.load(); }
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  [[nodiscard]] THostHandOver& HandOver() const noexcept { return FHandOver; }

  // ---- Events (host thread) ----------------------------------------------

  void SetOnCommand(TCommandEvent handler);
  void SetOnMessage(TMessageEvent handler);
  void SetOnTargetLoginRequest(TLoginRequestEvent handler);
  void SetOnProgress(TProgressEvent handler);
  void SetOnProfilesChanged(TProfilesChangedEvent handler);

  // ---- Queue (any thread; QueueLock) -------------------------------------

  // Hands a command over (see TComCommandQueue::Add). A full queue refuses it
  // and reports "Kernel error: Command queue is full!" at level 1 before this
  // returns (on the host thread directly, from any other through the hand-over).
  void QueueCommand(TComCommandCode code, std::unique_ptr<TComCommandParams> params, bool unique);
  [[nodiscard]] bool IsBusy() const { return FQueue.IsBusy(); }
  [[nodiscard]] bool IsCommandQueued(TComCommandCode code, const TComCommandParams* params) const {
    return FQueue.IsCommandQueued(code, params);
  }
  // Waiting only: a running command may have done its work already.
  [[nodiscard]] bool IsCommandWaiting(TComCommandCode code, const TComCommandParams* params) const {
    return FQueue.IsCommandWaiting(code, params);
  }
  void ClearQueue() { FQueue.Clear(); }

  // ---- Profiles (any thread; ProfileLock) --------------------------------

  // A copy of the first active profile of systemId, or of the fallback
  // profile when there is none. Never null.
  [[nodiscard]] std::unique_ptr<TComProfile> GetComProfile(std::int32_t systemId) const;
  // fn(const TComProfile&) on that profile under ProfileLock; its result.
  // fn must not call back into the thread beyond other profile reads.
  template <class Fn>
  decltype(auto) WithComProfile(std::int32_t systemId, Fn&& fn) const {
    const std::scoped_lock lock(FProfileLock);
    return std::forward<Fn>(fn)(ActiveOrFallback(systemId));
  }
  // fn(const TComProfile*) on the first active profile of systemId, null
  // when there is none (no fallback), under ProfileLock; its result. Same
  // restrictions as WithComProfile.
  template <class Fn>
  decltype(auto) WithActiveComProfile(std::int32_t systemId, Fn&& fn) const {
    const std::scoped_lock lock(FProfileLock);
    return std::forward<Fn>(fn)(static_cast<const TComProfile*>(FProfiles.GetActive(systemId)));
  }
  // The thread's profiles of systemId become copies of list's; then a reopen
  // of systemId is queued as a unique command.
  void SetComProfiles(std::int32_t systemId, const TComProfiles& list);
  [[nodiscard]] bool SameComProfiles(std::int32_t systemId, const TComProfiles& list) const;
  // list's profiles of systemId become copies of the thread's (the copy is
  // made under the lock, list is changed outside it).
  void GetComProfiles(std::int32_t systemId, TComProfiles& list) const;

  // ---- Targets (any thread; TargetLock) ----------------------------------
  // Asking about a system id creates its record (GetTargetMode does not).

  [[nodiscard]] bool IsSystemConnected(std::int32_t systemId);
  [[nodiscard]] bool GetConnectionLost(std::int32_t systemId);
  // With "com_read_target_info" set: the target information was read.
  [[nodiscard]] bool IsTargetInfoOk(std::int32_t systemId);
  // Connected and IsTargetInfoOk.
  [[nodiscard]] bool IsSystemReady(std::int32_t systemId);
  // 1 application, 2 boot loader; 1 without a record.
  [[nodiscard]] std::uint8_t GetTargetMode(std::int32_t systemId) const;
  [[nodiscard]] bool GetLastOperationOk(std::int32_t systemId) const;
  // The record's features when its TargetValid is set, else 0x9E00.
  [[nodiscard]] std::uint32_t GetFeatures(std::int32_t systemId);
  [[nodiscard]] TComConnectionStatus GetConnectionStatus(std::int32_t systemId);
  // Copies the thread's record of systemId into target when they differ.
  void GetTargetSystem(std::int32_t systemId, shared::TTargetSystem& target);
  [[nodiscard]] std::string GetTargetAppCodecId(std::int32_t systemId);
  [[nodiscard]] std::string GetTargetAppCodecConfig(std::int32_t systemId);
  void SetTargetAppCodecId(std::int32_t systemId, std::string_view id);
  void SetTargetAppCodecConfig(std::int32_t systemId, std::string_view config);
  // Clears the log-in data, TargetValid and TargetLoggedOn of the record.
  void ForgetLogin(std::int32_t systemId);
  [[nodiscard]] std::string GetProjectDirectory() const;
  void SetProjectDirectory(std::string_view folder);
  // Deletes the debug-information cache file of the target of systemId in
  // the project folder, so that the next upload reads the device.
  void DeleteDebugInfoBackup(std::int32_t systemId);

  // The protocol answered, when the worker last asked (RefreshProtocolState),
  // that it is connected; false without a protocol. No plug-in call: the
  // plug-ins take their instance calls from the worker alone.
  [[nodiscard]] bool IsProtocolConnected();
  // The protocol's connection description as the worker last read it; empty
  // without a protocol.
  [[nodiscard]] std::string GetConnectionDescription();

  // ---- Other state (any thread) ------------------------------------------

  // Copy of the bytes of the last successful read (ReadBlockLock).
  [[nodiscard]] std::vector<std::uint8_t> GetLastReadData() const;
  // Pass and transfer counter.
  [[nodiscard]] std::int32_t GetConnectionFRC() const noexcept { return FConnectionFRC.load(); }
  [[nodiscard]] bool GetDebugInfoFromTarget() const noexcept { return FDebugInfoFromTarget.load(); }
  void SetDebugInfoFromTarget(bool value) noexcept { FDebugInfoFromTarget.store(value); }
  [[nodiscard]] std::int32_t BytesPerAddress() const noexcept { return FBytesPerAddress.load(); }
  // Every collection takes count (read collections first, then write
  // collections, one lock at a time); nothing when count is the current one.
  void SetBytesPerAddress(std::int32_t count);
  // Queues a reopen of systemId as a unique command.
  void RequestReopen(std::int32_t systemId);

  // ---- Read collections (any thread; ReadCollectionLock) -----------------
  // An index outside the list does nothing and answers the neutral value.

  // Mode 0, 1 or 2: the new collection's index; any other mode: -1, nothing made.
  int AddReadCollection(std::uint8_t mode, std::int32_t systemId);
  void DeleteReadCollection(int index);
  // Exact comparison of ids; -1 when none.
  [[nodiscard]] int IndexOfReadCollection(std::string_view id) const;
  [[nodiscard]] std::string GetReadCollectionId(int index) const;
  // 0 outside the list.
  [[nodiscard]] std::uint8_t GetReadCollectionMode(int index) const;
  void SetReadCollectionMode(int index, std::uint8_t mode);
  void ClearReadCollectionItems(int index);
  void AddReadCollectionArea(int index, shared::TAddressValue addressValue, std::int32_t size,
                             std::int32_t elementSize, bool bigEndianBits);
  void OptimizeReadCollection(int index);
  void ClearReadCollectionSamples(int index);
  // Some area of the collection holds a sample: something arrived since its
  // samples were last cleared. False outside the list.
  [[nodiscard]] bool ReadCollectionHasSamples(int index) const;
  // Counts its calls (ValueLookups).
  bool GetReadCollectionValues(int index, shared::TAddressValue addressValue, std::int32_t size,
                               std::int32_t elementSize, bool bigEndianBits, TValues& values,
                               TTimeStamps& timeStamps, bool& changed) const;
  // How often GetReadCollectionValues was called: what the items' value
  // lookups cost, for diagnostics.
  [[nodiscard]] std::uint64_t ValueLookups() const noexcept { return FValueLookups.load(); }
  // Holds ReadCollectionLock while the project takes its values (the
  // per-item reads enter it again).
  [[nodiscard]] std::unique_lock<std::recursive_mutex> LockReadCollections() const {
    return std::unique_lock(FReadCollectionLock);
  }

  // ---- Write collections (any thread; WriteCollectionLock) ---------------

  // Mode 3: the new collection's index; any other mode: -1, nothing made.
  int AddWriteCollection(std::uint8_t mode, std::int32_t systemId);
  void DeleteWriteCollection(int index);
  [[nodiscard]] int IndexOfWriteCollection(std::string_view id) const;
  [[nodiscard]] std::string GetWriteCollectionId(int index) const;
  void AddWriteCollectionArea(int index, shared::TAddressValue addressValue, std::int32_t size,
                              std::int32_t elementSize, bool bigEndianBits,
                              std::span<const std::uint8_t> data);
  void OptimizeWriteCollection(int index);
  // The next idle pass writes it.
  void SetWriteCollectionPending(int index);

  // ---- Collection owner --------------------------------------------------

  // Data fill-in and maximum collection size of systemId's profile (ProfileLock).
  [[nodiscard]] TComCollectionLimits CollectionLimits(std::int32_t systemId) const override;

  // ---- Worker side (worker thread only) ----------------------------------

  // The attached protocol and its instance handle (worker; published to
  // callers under TargetLock). Null when none.
  [[nodiscard]] TComProtocol* Protocol() const noexcept { return FProtocol; }
  [[nodiscard]] void* ProtocolHandle() const noexcept { return FProtocolHandle; }
  // Makes protocol the attached one: closes the old instance, opens a new one
  // with this thread as callback target for its log and progress reports.
  // Nothing when it is attached already; null detaches.
  void AttachProtocol(TComProtocol* protocol);
  // Opens an instance of the attached protocol when there is none, with this
  // thread as its callback target; true when one is there afterwards.
  bool OpenProtocol();
  // Closes the instance and drops the protocol.
  void DetachProtocol();
  // Asks the attached instance for its connection state and description and
  // keeps them for IsProtocolConnected and GetConnectionDescription. Runs
  // after every call that may change them (open, close, driver, connect,
  // disconnect).
  void RefreshProtocolState();
  // After every plug-in call: marks the pass as one with plug-in calls and
  // sleeps system 0's "com_thread_slowdown" ms, at least 1 ms.
  void PluginSlowDown();
  // Sleeps ms in slices; stops early when Abort is set or the worker ends.
  void Pause(std::int32_t ms);

  // Connection bookkeeping after a successful connect or disconnect.
  void MarkConnected(std::int32_t systemId, bool fromQueue);
  void MarkDisconnected(std::int32_t systemId, bool fromQueue);
  // Disconnect and connect again, both not from the queue; the connect's result.
  bool Reconnect(std::int32_t systemId);
  // Counts the reconnects begun and the connections made (MarkConnected), so
  // that a failure that repeats at every pass is reported once a round.
  [[nodiscard]] std::uint64_t ConnectionRound() const noexcept { return FConnectionRound; }
  // While set, the errors and warnings the protocol reports are dropped
  // (traffic and information still pass): for a call that repeats a failure
  // reported already.
  void SetPluginFailuresQuiet(bool value) noexcept { FPluginFailuresQuiet.store(value); }
  // Activates the first profile of that target mode and reopens; nothing when
  // the target has the mode already or no profile has it.
  void SetTargetMode(std::int32_t systemId, std::uint8_t mode);
  // The record's LastOperationOk := ok (no record: nothing).
  void RecordOperationResult(std::int32_t systemId, bool ok);

  // fn(TTargetSystem&) on the record of systemId (created when missing)
  // under TargetLock; its result. fn must not call plug-ins or fire events.
  template <class Fn>
  decltype(auto) WithTarget(std::int32_t systemId, Fn&& fn) {
    const std::scoped_lock lock(FTargetLock);
    return std::forward<Fn>(fn)(*FTargets.GetTarget(systemId, true));
  }
  // fn(TComCollections&) under the collection lock; same restrictions.
  template <class Fn>
  decltype(auto) WithReadCollections(Fn&& fn) {
    const std::scoped_lock lock(FReadCollectionLock);
    return std::forward<Fn>(fn)(FReadCollections);
  }
  template <class Fn>
  decltype(auto) WithWriteCollections(Fn&& fn) {
    const std::scoped_lock lock(FWriteCollectionLock);
    return std::forward<Fn>(fn)(FWriteCollections);
  }
  // Under WriteCollectionLock: the first write collection that select
  // accepts has its areas copied out and cleared (pending flag too), so the
  // writing runs without the lock. nullopt when select accepts none.
  std::optional<TComWriteJob> TakeWriteCollection(
      const std::function<bool(const TComCollection&)>& select);
  // Under WriteCollectionLock: job's areas from index from on go back into
  // the write collection with job's id, beneath what was added to it since
  // (newer bytes win); its pending flag stays as it is. Nothing when the
  // collection has gone.
  void RestoreWriteCollection(const TComWriteJob& job, std::size_t from);
  // LastReadBlock := a copy of data (ReadBlockLock).
  void SetLastReadBlock(std::span<const std::uint8_t> data);
  // The buffer that block reads fill (worker).
  [[nodiscard]] std::vector<std::uint8_t>& ReceiveBuffer() noexcept { return FReceiveBuffer; }

  // Events from the worker: handed over to the host thread, which runs the
  // handler; nothing is handed over while no handler is set. On the host
  // thread they run at once.
  void FireCommand(std::int32_t systemId, TComCommandCode code, bool success);
  void FireMessage(std::uint8_t level, const std::string& text);
  void FireProgress(const std::string& caption, std::uint8_t kind, std::uint8_t state,
                    std::int32_t value, const std::string& text);
  // Asks the host for log-in data; the handler's answer (accepted preset
  // true, also when no handler is set).
  bool FireLoginRequest(std::int32_t systemId, const std::string& targetName,
                        std::string& userName, std::string& password);

  // Flags of the worker (atomic; callers may read them).
  [[nodiscard]] bool Abort() const noexcept { return FAbort.load(); }
  [[nodiscard]] bool Connecting() const noexcept { return FConnecting.load(); }
  void SetConnecting(bool value) noexcept { FConnecting.store(value); }
  [[nodiscard]] bool Disconnecting() const noexcept { return FDisconnecting.load(); }
  void SetDisconnecting(bool value) noexcept { FDisconnecting.store(value); }
  [[nodiscard]] bool TargetInfoAccepted() const noexcept { return FTargetInfoAccepted.load(); }
  void SetTargetInfoAccepted(bool value) noexcept { FTargetInfoAccepted.store(value); }
  [[nodiscard]] bool TargetNameOk() const noexcept { return FTargetNameOk.load(); }
  void SetTargetNameOk(bool value) noexcept { FTargetNameOk.store(value); }
  [[nodiscard]] bool ProtocolEnabled() const noexcept { return FProtocolEnabled.load(); }
  [[nodiscard]] bool IdleRound() const noexcept { return FIdleRound.load(); }
  void SetIdleRound(bool value) noexcept { FIdleRound.store(value); }
  [[nodiscard]] bool PluginCalled() const noexcept { return FPluginCalled.load(); }
  [[nodiscard]] bool ReadCycleWrapped() const noexcept { return FReadCycleWrapped.load(); }
  void SetReadCycleWrapped(bool value) noexcept { FReadCycleWrapped.store(value); }
  [[nodiscard]] bool ItemCycleWrapped() const noexcept { return FItemCycleWrapped.load(); }
  void SetItemCycleWrapped(bool value) noexcept { FItemCycleWrapped.store(value); }
  // Rotating position of the periodic read step (worker).
  [[nodiscard]] std::int32_t ReadCollectionIndex() const noexcept { return FReadCollectionIndex; }
  void SetReadCollectionIndex(std::int32_t value) noexcept { FReadCollectionIndex = value; }
  void ResetConnectionFRC() noexcept { FConnectionFRC.store(0); }
  void CountTransfer() noexcept { FConnectionFRC.fetch_add(1); }

 private:
  struct TProfileChange {
    std::uint8_t Code = 0;
    bool OfProfile = false;     // a single profile changed (else the list)
    std::int32_t SystemId = -1;
  };

  static void* ThreadMain(void* self) noexcept;
  static void ProtocolLogCallback(void* target, std::uint8_t level, const char16_t* text);
  static void ProtocolProgressCallback(void* target, const char16_t* caption, std::uint8_t state,
                                       std::int32_t value, const char16_t* text);

  [[nodiscard]] const TComProfile& ActiveOrFallback(std::int32_t systemId) const;
  void HookProfiles();
  void DeliverProfileChanges();
  [[nodiscard]] TComOperations& Ops() const noexcept { return *FOperations; }
  [[nodiscard]] std::vector<std::int32_t> TargetIds();
  void RunOnHost(std::function<void()> call);

  // The worker loop and its parts (com_thread_worker.cpp).
  void Execute();
  void RunPass();
  bool RunControlCommand(TComCommandCode code, const TComCommandParams* params,
                         std::int32_t systemId);
  void RunProtocolPass(TComCommandCode& code, const TComCommandParams* params,
                       std::int32_t systemId, bool control, bool& success, bool& notRun);
  void Dispatch(TComCommandCode& code, const TComCommandParams* params, std::int32_t systemId,
                bool& success);
  void IdlePass();
  // The system id at index of a rotation over the target records (past the
  // last it starts again at 0); index then advances. nullopt without records.
  std::optional<std::int32_t> RotateTargets(std::int32_t& index);
  void InfoRefreshStep();
  void TerminalPollStep();
  void RunReconnectCheck();
  [[nodiscard]] std::string TargetInvalidText();

  const std::string FName;
  THostHandOver& FHandOver;
  TComClock& FClock;
  std::unique_ptr<TComOperations> FOperations;  // set before Start, then fixed

  // Lifecycle (host thread, except the atomics).
  pthread_t FThread{};
  bool FStarted = false;
  bool FJoined = false;
  bool FShutdownBegun = false;
  std::uint64_t FShutdownStartMs = 0;
  std::uint64_t FDisconnectLimitMs = kShutdownDisconnectMs;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FWorkerEnded{true};

  TComCommandQueue FQueue;  // QueueLock

  mutable std::recursive_mutex FTargetLock;
  shared::TTargetSystems FTargets;        // TargetLock
  std::string FProjectDirectory;          // TargetLock
  TComProtocol* FProtocol = nullptr;      // worker writes under TargetLock
  void* FProtocolHandle = nullptr;        // worker writes under TargetLock
  bool FProtocolConnected = false;        // TargetLock
  std::string FConnectionDescription;     // TargetLock

  mutable std::recursive_mutex FProfileLock;
  TComProfiles FProfiles;                 // ProfileLock
  TComProfile FFallbackProfile;           // ProfileLock
  bool FProfilesHooked = true;            // ProfileLock
  std::vector<TProfileChange> FPendingProfileChanges;  // ProfileLock

  mutable std::recursive_mutex FReadBlockLock;
  std::vector<std::uint8_t> FLastReadBlock;  // ReadBlockLock

  mutable std::recursive_mutex FReadCollectionLock;
  TComCollections FReadCollections;          // ReadCollectionLock

  mutable std::recursive_mutex FWriteCollectionLock;
  TComCollections FWriteCollections;         // WriteCollectionLock

  mutable std::mutex FEventLock;
  TCommandEvent FOnCommand;                  // FEventLock
  TMessageEvent FOnMessage;                  // FEventLock
  TLoginRequestEvent FOnTargetLoginRequest;  // FEventLock
  TProgressEvent FOnProgress;                // FEventLock
  TProfilesChangedEvent FOnProfilesChanged;  // FEventLock

  // Worker state.
  std::vector<std::uint8_t> FReceiveBuffer;  // worker
  std::int32_t FReadCollectionIndex = 0;     // worker
  std::int32_t FInfoRefreshIndex = 0;        // worker
  std::int32_t FTerminalPollIndex = 0;       // worker
  bool FNameRecheckDue = false;              // worker: a wrong name may be read again
  bool FNameReadInPass = false;              // worker: this pass read system 0's information
  std::uint64_t FConnectionRound = 0;        // worker
  std::atomic<std::int32_t> FBytesPerAddress{1};
  std::atomic<std::int32_t> FConnectionFRC{0};
  std::atomic<bool> FAbort{false};
  std::atomic<bool> FConnecting{false};
  std::atomic<bool> FDisconnecting{false};
  std::atomic<bool> FTargetInfoAccepted{false};
  std::atomic<bool> FTargetNameOk{false};
  std::atomic<bool> FProtocolEnabled{true};
  std::atomic<bool> FDebugInfoFromTarget{true};
  std::atomic<bool> FIdleRound{false};
  std::atomic<bool> FPluginCalled{false};
  std::atomic<bool> FReadCycleWrapped{false};
  std::atomic<bool> FItemCycleWrapped{false};
  std::atomic<bool> FPluginFailuresQuiet{false};
  mutable std::atomic<std::uint64_t> FValueLookups{0};
};

}  // namespace surpio::runtime
