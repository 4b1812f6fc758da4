#pragma once
// The project group: the runtime's projects, the pool of communication
// threads they use, the four plug-in lists and the six events through which
// everything that happens in the runtime reaches the host. The host drives
// it all through the periodic step (RunPeriodic): the threads hand over
// their events, then every project takes its received values.
//
// Threads. The group, its projects and its lists belong to the host thread:
// the thread that creates the group (the thread that loads the runtime),
// which must also call RunPeriodic. They take no lock. The communication
// threads reach them only through the hand-over (HandOver), which runs in
// RunPeriodic, in Finalize and while a thread is being shut down.
//
// Thread sharing: every project of system id 0 gets a thread of its own (the
// first pooled thread that no other system-0 project uses, or a new one
// named "thread%d"); a project of a greater system id shares the thread of
// the system-0 project of the group that its option primary_project_id
// names, and has none while there is no such project. A thread ends when its
// last project leaves it. Users of a thread are counted among all projects
// made with the group as their environment, members of the group or not.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/com_clock.h"
#include "runtime/kernel/com_plugin_lists.h"
#include "runtime/kernel/com_thread_list.h"
#include "runtime/kernel/host_hand_over.h"
#include "runtime/kernel/plugin_list.h"
#include "runtime/model/base_object_list.h"
#include "runtime/model/project.h"
#include "runtime/model/project_owner.h"

namespace surpio::runtime {

// Change codes of the group's plug-in lists (with the entry as the object).
inline constexpr std::uint8_t kChangePluginAdded = 10;
inline constexpr std::uint8_t kChangePluginRemoved = 11;

class TProjectList final : public TBaseObjectList<TProject>,
                           public TProjectEnvironment,
                           public TProjectGroupLink {
 public:
  // project: the project of the thread and system id that ran the command;
  // null when the group has none.
  using TCommandEvent =
      std::function<void(TProject* project, TComCommandCode code, bool success)>;
  using TItemUpdateEvent =
      std::function<void(TProject& project, TDataItemList& list, TDataItem& item)>;
  // Levels 1 error, 2 warning, 3 communication log, 5 information.
  using TMessageEvent = std::function<void(std::uint8_t level, const std::string& text)>;
  // State 0 begin, 1 step, 2 end.
  using TProgressEvent = std::function<void(const std::string& caption, std::uint8_t kind,
                                            std::uint8_t state, std::int32_t value,
                                            const std::string& text)>;
  // The host fills userName and password (they come in as the logged-in
  // user left them) and sets accepted; project may be null.
  using TLoginRequestEvent =
      std::function<void(TProject* project, const std::string& targetName, std::string& userName,
                         std::string& password, bool& accepted)>;
  // The change codes of the projects, their parts and the group.
  using TChangeEvent = std::function<void(std::uint8_t code, const void* object)>;

  // An empty group whose threads do their work through the plug-ins of its
  // lists. The calling thread becomes the host thread.
  TProjectList();
  // The same with the threads' operations made by operations and the
  // threads paced by clock (which must outlive the group): for tests.
  explicit TProjectList(TComThreadList::TOperationsFactory operations,
                        TComClock& clock = TComClock::System());
  // Clears the group (every project leaves its thread and is freed), ends
  // and frees the remaining threads, then unloads the plug-in lists. Raises
  // no event.
  ~TProjectList() override;

  TProjectList(const TProjectList&) = delete;
  TProjectList& operator=(const TProjectList&) = delete;

  // ---- State ----------------------------------------------------------------

  // "<new project group>" (from the message table) until a file is given.
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
  [[nodiscard]] bool GetModified() const noexcept { return FModified; }
  // A change raises code 24.
  void SetModified(bool value);

  // ---- Parts ------------------------------------------------------------------

  [[nodiscard]] TPluginList& ApplicationCodecList() noexcept { return FApplicationCodecs; }
  [[nodiscard]] TPluginList& DebugInfoLoaderList() noexcept { return FDebugInfoLoaders; }
  [[nodiscard]] TPluginList& DriverList() noexcept { return FDrivers; }
  [[nodiscard]] TPluginList& ProtocolList() noexcept { return FProtocols; }
  [[nodiscard]] TComThreadList& ComThreads() noexcept { return FComThreads; }
  // Where the threads hand their events over; the host thread's.
  [[nodiscard]] THostHandOver& HandOver() noexcept { return FHandOver; }

  // ---- Events (each may be empty: the event is dropped) -----------------

  void SetOnCommand(TCommandEvent handler) { FOnCommand = std::move(handler); }
  void SetOnItemUpdate(TItemUpdateEvent handler) { FOnItemUpdate = std::move(handler); }
  void SetOnMessage(TMessageEvent handler) { FOnMessage = std::move(handler); }
  void SetOnProgress(TProgressEvent handler) { FOnProgress = std::move(handler); }
  // Without a handler a log-in the logged-in user cannot answer is refused.
  void SetOnTargetLoginRequest(TLoginRequestEvent handler) {
    FOnTargetLoginRequest = std::move(handler);
  }
  void SetOnChange(TChangeEvent handler) { FOnChange = std::move(handler); }

  // ---- Host operations --------------------------------------------------------

  // The periodic step: the threads' pending hand-overs, then every
  // project's periodic step, inside one update bracket (change events of the
  // step are not raised; Modified still follows). Nothing when the group is
  // inside an update bracket, as when a handler of the step calls it again.
  // Throws HostThreadError, touching nothing, on any thread but the host
  // thread; an exception of a hand-over's handler ends the step before the
  // projects' part and passes on.
  void RunPeriodic();
  // Every thread of the pool disconnects and ends, all at once, while the
  // hand-overs keep running (progress and log-in requests still reach the
  // host; command events and messages of the threads do not). Returns within
  // limit; the names of the threads it had to leave running, each reported
  // at level 1 too. The threads stay in the pool, ended; the group frees
  // them (waiting for any it left).
  std::vector<std::string> Finalize(
      std::chrono::milliseconds limit = TComThreadList::kFinalizeLimit);
  // Inside one update bracket: every project leaves its thread, the projects
  // are freed, FileName empty, Name as at creation, Modified false. Raises
  // no change event.
  void Clear() override;

  // ---- Queries ------------------------------------------------------------------

  // First member whose Id equals id exactly; null when none.
  [[nodiscard]] TProject* FindProjectById(std::string_view id) const;
  // First member on thread with systemId; null when none.
  [[nodiscard]] TProject* FindProject(const TComThread* thread, std::int32_t systemId) const;
  // For a project of system id > 0: the thread of the member named by its
  // primary project id when that member has system id 0; else null.
  [[nodiscard]] TComThread* FindSharedThread(const TProject& project) const;
  // Some project uses thread.
  [[nodiscard]] bool IsThreadInUse(const TComThread* thread) const;
  // Some project but project uses thread (of system id 0 with systemZeroOnly).
  [[nodiscard]] bool IsThreadUsedByOther(const TComThread* thread, const TProject* project,
                                         bool systemZeroOnly) const;

  // ---- TProjectEnvironment ----------------------------------------------------

  // The thread project is to use (see thread sharing above); a new one is
  // created, started and pooled when a system-0 project finds none free.
  // Threads of a finalized pool are never handed out.
  [[nodiscard]] TComThread* GetThread(TProject& project) override;
  // project leaves its thread: the thread is shut down and freed when no
  // other project uses it.
  void ReleaseThread(TProject& project) override;
  [[nodiscard]] const TPluginList* ApplicationCodecs() const override {
    return &FApplicationCodecs;
  }
  [[nodiscard]] const TPluginList* DebugInfoLoaders() const override {
    return &FDebugInfoLoaders;
  }
  void ProjectCreated(TProject& project) override;
  void ProjectDestroyed(TProject& project) override;

  // ---- TProjectGroupLink (what the projects raise) ---------------------------

  // Raises OnChange with code and object unless the group is updating.
  void HandleChange(std::uint8_t code, const void* object) override;
  void GroupChanged() override { Changed(); }
  void RaiseItemUpdate(TProject& project, TDataItemList& list, TDataItem& item) override;
  void RaiseMessage(std::uint8_t level, const std::string& text) override;
  void RaiseProgress(const std::string& caption, std::uint8_t kind, std::uint8_t state,
                     std::int32_t value, const std::string& text) override;
  // Progress state 1 without text.
  void ProgressStep(const std::string& caption, std::uint8_t kind, std::int32_t value);
  void DispatchCommand(TComThread& thread, std::int32_t systemId, TComCommandCode code,
                       bool success) override;
  // The logged-in user's target name and password when it has both (accepted
  // untouched); else the host's answer through OnTargetLoginRequest, and a
  // refusal without a handler. A refused answer is handed on empty, so
  // nothing of it is tried or kept.
  void HandleLoginRequest(TComThread& thread, std::int32_t systemId, const std::string& targetName,
                          std::string& userName, std::string& password, bool& accepted) override;
  // project leaves for another group, which owns it already.
  void ExtractProject(TProject& project) override;

 protected:
  // Projects entering and leaving: their group, codes 17 and 20, Modified.
  void Notify(TProject& project, TListAction action) override;
  void DoChanged() override { SetModified(true); }

 private:
  [[nodiscard]] static std::string InitialName();
  // fn(const TProject&) over every project that may use a thread: the
  // projects made with this group, then the members made elsewhere; true
  // when fn answers true for one.
  template <class Fn>
  [[nodiscard]] bool AnyProject(Fn&& fn) const;
  void HookPluginList(TPluginList& list);

  // The hand-over first and the pool last: the threads end before the
  // plug-ins they call are unloaded, and before the hand-over they post to.
  THostHandOver FHandOver;
  TPluginList FApplicationCodecs;
  TPluginList FDebugInfoLoaders;
  TPluginList FDrivers;
  TPluginList FProtocols;
  TComPluginLists FLookup{&FProtocols, &FDrivers, &FApplicationCodecs};
  TComThreadList FComThreads;

  std::string FName;
  std::string FFileName;
  bool FModified = false;
  // Projects made with this group as their environment (members or not).
  std::vector<TProject*> FCreated;

  TCommandEvent FOnCommand;
  TItemUpdateEvent FOnItemUpdate;
  TMessageEvent FOnMessage;
  TProgressEvent FOnProgress;
  TLoginRequestEvent FOnTargetLoginRequest;
  TChangeEvent FOnChange;
};

}  // namespace surpio::runtime
