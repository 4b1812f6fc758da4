#pragma once
// What a project needs of the project group, as two small interfaces. The
// group and its thread pool implement them; tests use fakes.
//
// Every call runs on the host thread (the thread that calls the group's
// periodic routine).

#include <cstdint>
#include <string>

#include "runtime/kernel/com_command.h"

namespace surpio::runtime {

class TComThread;
class TDataItem;
class TDataItemList;
class TPluginList;
class TProject;

// What the group offers every project it makes, member or not yet: a
// communication thread of its pool and its plug-in lists. A project takes
// the environment at creation and keeps it; the environment outlives it.
class TProjectEnvironment {
 public:
  virtual ~TProjectEnvironment() = default;

  // The thread project is to use (by its system id, primary project id and
  // current thread); null when it gets none. The pool keeps owning it.
  [[nodiscard]] virtual TComThread* GetThread(TProject& project) = 0;
  // project leaves its current thread: the pool ends the thread when no
  // other project uses it. Called while project still names the thread.
  virtual void ReleaseThread(TProject& project) = 0;
  // The group's application-codec and debug-information-loader lists; null
  // when there are none.
  [[nodiscard]] virtual const TPluginList* ApplicationCodecs() const = 0;
  [[nodiscard]] virtual const TPluginList* DebugInfoLoaders() const = 0;
  // project was made with this environment (at the end of its constructor)
  // or is going (in its destructor, after it has left its thread). A pool
  // counts the users of its threads among these, members of a group or not.
  virtual void ProjectCreated(TProject& /*project*/) {}
  virtual void ProjectDestroyed(TProject& /*project*/) {}
};

// The group a project belongs to (TProject::SetGroup). The raisers pass
// their arguments to the group's events when those are set.
class TProjectGroupLink {
 public:
  virtual ~TProjectGroupLink() = default;

  // The group's change handler: every change code of the project and its parts.
  virtual void HandleChange(std::uint8_t code, const void* object) = 0;
  // The group's own change notification (it becomes modified).
  virtual void GroupChanged() = 0;
  virtual void RaiseItemUpdate(TProject& project, TDataItemList& list, TDataItem& item) = 0;
  // Levels 1 error, 2 warning, 3 communication log, 5 information.
  virtual void RaiseMessage(std::uint8_t level, const std::string& text) = 0;
  virtual void RaiseProgress(const std::string& caption, std::uint8_t kind, std::uint8_t state,
                             std::int32_t value, const std::string& text) = 0;
  // A command of thread finished: the group finds the project of thread and
  // systemId (there may be none) and raises its command event.
  virtual void DispatchCommand(TComThread& thread, std::int32_t systemId, TComCommandCode code,
                               bool success) = 0;
  // Log-in data for the target of thread and systemId; userName and
  // password come in empty, accepted as the thread preset it.
  virtual void HandleLoginRequest(TComThread& thread, std::int32_t systemId,
                                  const std::string& targetName, std::string& userName,
                                  std::string& password, bool& accepted) = 0;
  // Takes project out of the group without freeing it (it moves to another
  // group); the group then calls project.SetGroup(nullptr).
  virtual void ExtractProject(TProject& project) = 0;
};

}  // namespace surpio::runtime
