/*
 * Implements the project group. It owns the hand-over, the four plug-in lists and the
 * communication thread pool, and forwards what projects and threads raise to the host's handlers.
 * Change events pass through HandleChange, which drops them while an update bracket is open;
 * Notify and DoChanged turn membership changes into Modified. Thread assignment counts users
 * across FCreated and the members, so a project made with this group but not yet a member still
 * holds its thread. Plug-in lists are hooked at construction and unhooked only after the pool has
 * been cleared.
 */
#include "runtime/model/project_list.h"

#include <algorithm>
#include <utility>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/com_worker_operations.h"
#include "runtime/model/host_thread.h"
#include "runtime/model/user.h"
#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/plugin_host/plugin_debug_info.h"
#include "shared/plugin_host/plugin_driver.h"
#include "shared/plugin_host/plugin_protocol.h"

namespace surpio::runtime {

// A null factory makes the other constructor fall back to the default worker operations.
TProjectList::TProjectList() : TProjectList(nullptr) {}

TProjectList::TProjectList(TComThreadList::TOperationsFactory operations, TComClock& clock)
    : FApplicationCodecs(&plugin_host::CreatePlugin<plugin_host::TPluginAppCodec>, true),
      FDebugInfoLoaders(&plugin_host::CreatePlugin<plugin_host::TPluginDebugInfo>, true),
      FDrivers(&plugin_host::CreatePlugin<plugin_host::TPluginDriver>, true),
      FProtocols(&plugin_host::CreatePlugin<plugin_host::TPluginProtocol>, true),
      FComThreads(FHandOver,
                  operations ? std::move(operations)
                             : TComThreadList::TOperationsFactory([this](TComThread& thread) {
                                 // FLookup is declared before FComThreads, so it is already built
                                 // whenever the pool calls this factory.
                                 return std::make_unique<TComWorkerOperations>(thread, FLookup);
                               }),
                  clock),
      FName(InitialName()) {
  // From here on, additions and removals in each list reach OnChange as kChangePluginAdded or
  // kChangePluginRemoved.
  for (TPluginList* list : {&FApplicationCodecs, &FDebugInfoLoaders, &FDrivers, &FProtocols}) {
    HookPluginList(*list);
  }
}

TProjectList::~TProjectList() {
  BeginUpdate();  // never closed: destruction raises nothing
  try {
    Clear();
  } catch (...) {
    // FIXME: a project that cannot leave its thread here is freed anyway;
    // the pool below still ends the thread.
  }
  // The threads end before the plug-in lists they call are unloaded.
  FComThreads.Clear();
  // Unhooked in the reverse order of hooking, so the lists' own teardown raises nothing into a
  // group being destroyed.
  for (TPluginList* list : {&FProtocols, &FDrivers, &FDebugInfoLoaders, &FApplicationCodecs}) {
    list->SetOnNotify(nullptr);
  }
}

std::string TProjectList::InitialName() {
  return "<" + res::Text(res::semptyprojectgroup) + ">";
}

// Only kAdded and kRemoved are forwarded; any other list action is dropped.
void TProjectList::HookPluginList(TPluginList& list) {
  list.SetOnNotify([this](TPluginList&, TPluginEntry& entry, TListAction action) {
    if (action == TListAction::kAdded) {
      HandleChange(kChangePluginAdded, &entry);
    } else if (action == TListAction::kRemoved) {
      HandleChange(kChangePluginRemoved, &entry);
    }
  });
}

void TProjectList::SetModified(bool value) {
  // Setting the current value again raises nothing; only a real change raises kChangeProjectGroup
  // with the group as object.
  if (value == FModified) return;
  FModified = value;
  HandleChange(kChangeProjectGroup, this);
}

// ---- Host operations -----------------------------------------------------------------

void TProjectList::RunPeriodic() {
  // Before anything is touched: the group belongs to the host thread.
  if (!FHandOver.IsHostThread()) {
    throw HostThreadError(
        "The project group's periodic routine must run on the thread that loaded the runtime");
  }
  // A nested call, for example from a handler run inside this step, returns at once, so hand-overs
  // are never run twice in one step.
  if (!NotUpdating()) return;
  WithUpdate([this] {
    // Hand-overs come first, so values delivered in this step are seen by the projects in the same
    // step.
    FHandOver.RunPending();
    // By position: a handler of the items may remove projects.
    for (int i = 0; i < Count(); ++i) (*this)[i].RunPeriodic();
    // Retired threads are ended last, after the steps that may have released them.
    FComThreads.EndRetired();
  });
}

std::vector<std::string> TProjectList::Finalize(std::chrono::milliseconds limit) {
  std::vector<std::string> left = FComThreads.Finalize(limit);
  for (const std::string& name : left) {
    // With a 500 ms limit and one thread left, exactly one level-1 message names that thread and
    // 500 ms.
    RaiseMessage(1, "Kernel error: Communication thread " + name + " did not end within " +
                        std::to_string(limit.count()) + " ms; it was left running.");
  }
  return left;
}

void TProjectList::Clear() {
  BeginUpdate();
  try {
    // Each project is detached from its thread while it still exists, before ClearItems frees it.
    for (int i = 0; i < Count(); ++i) (*this)[i].SetComThread(nullptr);
    ClearItems();
    FFileName.clear();
    FName = InitialName();
    FModified = false;
  } catch (...) {
    // The bracket is closed without notification before rethrowing, so the update count stays
    // balanced.
    EndUpdate(false);
    throw;
  }
  // Closed without notification: a cleared group is as unmodified as a new one.
  EndUpdate(false);
}

// ---- Queries ---------------------------------------------------------------------------

TProject* TProjectList::FindProjectById(std::string_view id) const {
  // A linear search with an exact comparison; with duplicate ids the first member wins.
  for (const TProject& project : *this) {
    if (project.Id() == id) return const_cast<TProject*>(&project);
  }
  return nullptr;
}

// Both the thread pointer and the system id must match; a null thread matches members that have
// none.
TProject* TProjectList::FindProject(const TComThread* thread, std::int32_t systemId) const {
  for (const TProject& project : *this) {
    if (project.ComThread() == thread && project.SystemId() == systemId) {
      return const_cast<TProject*>(&project);
    }
  }
  return nullptr;
}

TComThread* TProjectList::FindSharedThread(const TProject& project) const {
  // For example, a project with SystemId 2 and primary id "A" gets A's thread only when member "A"
  // has SystemId 0. If A has SystemId 1 or is absent, the result is null; it is also null whenever
  // SystemId is 0 or negative.
  if (project.SystemId() <= 0) return nullptr;
  const TProject* primary = FindProjectById(project.PrimaryProjectId());
  return primary != nullptr && primary->SystemId() == 0 ? primary->ComThread() : nullptr;
}

template <class Fn>
bool TProjectList::AnyProject(Fn&& fn) const {
  // Created projects first, then members not in FCreated, so each project is tested at most once.
  for (const TProject* project : FCreated) {
    if (fn(*project)) return true;
  }
  for (const TProject& project : *this) {
    if (std::find(FCreated.begin(), FCreated.end(), &project) == FCreated.end() && fn(project)) {
      return true;
    }
  }
  return false;
}

bool TProjectList::IsThreadInUse(const TComThread* thread) const {
  return thread != nullptr &&
         AnyProject([thread](const TProject& project) { return project.ComThread() == thread; });
}

// With systemZeroOnly, only other system-0 projects count. GetThread uses this to choose a thread,
// while ReleaseThread counts every other user.
bool TProjectList::IsThreadUsedByOther(const TComThread* thread, const TProject* project,
                                       bool systemZeroOnly) const {
  return thread != nullptr && AnyProject([&](const TProject& other) {
           return &other != project && other.ComThread() == thread &&
                  (!systemZeroOnly || other.SystemId() == 0);
         });
}

// ---- Thread pool -----------------------------------------------------------------------

TComThread* TProjectList::GetThread(TProject& project) {
  if (TComThread* shared = FindSharedThread(project)) return shared;
  // A further subsystem waits for its primary project's thread.
  if (project.SystemId() != 0) return nullptr;
  for (int i = 0; i < FComThreads.Count(); ++i) {
    TComThread& thread = FComThreads[i];
    // Threads already shutting down are never handed out.
    if (thread.ShutdownBegun()) continue;
    if (!IsThreadUsedByOther(&thread, &project, true)) return &thread;
  }
  // Every pooled thread is taken or shutting down, so a new one is created from the project's file
  // name.
  return &FComThreads.CreateThread(project.FileName());
}

void TProjectList::ReleaseThread(TProject& project) {
  TComThread* thread = project.ComThread();
  // Any other user, member or not and of any system id, keeps the thread alive.
  if (thread == nullptr || IsThreadUsedByOther(thread, &project, false)) return;
  FComThreads.Remove(*thread);
}

void TProjectList::ProjectCreated(TProject& project) { FCreated.push_back(&project); }

// std::erase removes every occurrence of the pointer.
void TProjectList::ProjectDestroyed(TProject& project) { std::erase(FCreated, &project); }

// ---- Project notifications and events ----------------------------------------------------

void TProjectList::Notify(TProject& project, TListAction action) {
  // Any action other than kAdded is treated as a removal.
  const std::uint8_t code = action == TListAction::kAdded ? kChangeProjectAdded : kChangeProjectRemoved;
  // The group is set before the handlers run and cleared only after them, so both added and
  // removed handlers see it.
  if (action == TListAction::kAdded) project.SetGroup(this);
  // An unsaved group gaining its first project stays unmodified, and its second sets Modified.
  // This is set directly, so no kChangeProjectGroup is raised.
  if (NotUpdating()) {
    HandleChange(code, &project);
    // A single project of an unsaved group is no change worth saving.
    if (!FFileName.empty() || Count() > 1) FModified = true;
  } else {
    // Inside a bracket the change is only recorded through Changed.
    Changed();
  }
  if (action != TListAction::kAdded) project.SetGroup(nullptr);
}

void TProjectList::ExtractProject(TProject& project) {
  std::unique_ptr<TProject> taken = Extract(&project);
  static_cast<void>(taken.release());  // owned by the group it joins
}

void TProjectList::HandleChange(std::uint8_t code, const void* object) {
  // Both conditions are needed: no handler, or an open bracket, drops the event.
  if (NotUpdating() && FOnChange) FOnChange(code, object);
}

void TProjectList::RaiseItemUpdate(TProject& project, TDataItemList& list, TDataItem& item) {
  if (FOnItemUpdate) FOnItemUpdate(project, list, item);
}

void TProjectList::RaiseMessage(std::uint8_t level, const std::string& text) {
  if (FOnMessage) FOnMessage(level, text);
}

void TProjectList::RaiseProgress(const std::string& caption, std::uint8_t kind,
                                 std::uint8_t state, std::int32_t value, const std::string& text) {
  if (FOnProgress) FOnProgress(caption, kind, state, value, text);
}

void TProjectList::ProgressStep(const std::string& caption, std::uint8_t kind, std::int32_t value) {
  RaiseProgress(caption, kind, 1, value, "");
}

void TProjectList::DispatchCommand(TComThread& thread, std::int32_t systemId, TComCommandCode code,
                                   bool success) {
  // The project passed on is null when no member runs on that thread with that system id.
  if (FOnCommand) FOnCommand(FindProject(&thread, systemId), code, success);
}

void TProjectList::HandleLoginRequest(TComThread& thread, std::int32_t systemId,
                                      const std::string& targetName, std::string& userName,
                                      std::string& password, bool& accepted) {
  // The outputs are cleared first, so nothing the caller passed in survives unless a user or the
  // host supplies it.
  userName.clear();
  password.clear();
  TProject* project = FindProject(&thread, systemId);
  if (project != nullptr) {
    if (const TUser* user = project->Users().LoggedInUser()) {
      userName = user->TargetName();
      password = user->TargetPassword();
    }
  }
  // Both parts are needed. A user with a name but an empty password still goes to the host, with
  // the name prefilled.
  if (!userName.empty() && !password.empty()) return;
  if (FOnTargetLoginRequest) {
    FOnTargetLoginRequest(project, targetName, userName, password, accepted);
  } else {
    accepted = false;
  }
  // A declined answer is no answer: nothing of it is tried or kept.
  if (!accepted) {
    userName.clear();
    password.clear();
  }
}

}  // namespace surpio::runtime
