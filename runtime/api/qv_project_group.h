#pragma once
// The runtime's one project group as the interface sees it, the wrapper
// behind a project-group handle (TQVProjectGroup) with the host's callback
// table (TIQVProjectGroupEvents), and how the interface makes projects.
//
// The group is made on first use (the library makes it while it loads, so
// the loading thread is its host thread) and lives until the library is
// unloaded. The group's events go to the newest group wrapper; destroying
// that wrapper switches them off, so no event reaches a freed table.
//
// Threads: host thread only, like the whole interface. Callbacks run on it
// inside the periodic step, Finalize, or the export whose work raised them.

#include <memory>
#include <string>

#include "runtime/api/handle_registry.h"
#include "runtime/api/qv_project.h"
#include "shared/qv_api/qv_exports.h"

namespace surpio::runtime {

class TPluginList;
class TProjectList;

// The group, made on first use.
[[nodiscard]] TProjectList& TheProjectGroup();

enum class TGroupPlugins { Drivers, Protocols, ApplicationCodecs, DebugInfoLoaders };
// One of the group's four plug-in lists.
[[nodiscard]] TPluginList& GroupPluginList(TGroupPlugins kind);

// A project wrapper with a new project of no group, set up as every project
// of the interface starts: the runtime's default folder, the single default
// profile, the group's selected codec and loader, a thread of the pool.
// Throws when a step fails (nothing is left behind).
[[nodiscard]] std::unique_ptr<TQVProject> NewProjectWrapper();

// One host callback: the function (null: switched off) and the user pointer
// it gets back.
template <class Fn>
struct TQVEventSlot {
  void* User = nullptr;
  Fn Function = nullptr;

  // Calls the function when set; nothing it throws gets out.
  template <class... A>
  void Raise(A... args) const noexcept {
    if (Function == nullptr) return;
    try {
      static_cast<void>(Function(User, args...));
    } catch (...) {
      // A failing callback costs only its own event.
    }
  }
};

// The host's sixteen callbacks, in the order of the manifest's event list,
// all switched off at creation. OnCmdTerminal is kept and never raised.
class TIQVProjectGroupEvents {
 public:
#define SURPIO_QV_EVENT_SLOT(event, type) TQVEventSlot<type> event;
  SURPIO_QV_EVENTS(SURPIO_QV_EVENT_SLOT)
#undef SURPIO_QV_EVENT_SLOT

  // Asks the host twice (sizes first, then the texts) and takes each text
  // up to the length the host wrote; accepted only for an answer of
  // exactly 1. Without a callback: empty texts, refused. The buffers are
  // wiped once the texts are taken.
  void RaiseTargetLoginRequest(void* project, const std::string& targetName, std::string& userName,
                               std::string& password, bool& accepted) const;
};

class TQVProjectGroup final : public TQVObject {
 public:
  static constexpr TQVFamily kFamily = TQVFamily::ProjectGroup;

  // Points the group's command, item, message, progress and log-in events
  // at this wrapper's table (taking them from an earlier wrapper).
  TQVProjectGroup();
  // Switches the group's events off when they point here.
  ~TQVProjectGroup() override;

  [[nodiscard]] TIQVProjectGroupEvents& Events() noexcept { return FEvents; }

 private:
  void HookGroup();

  TIQVProjectGroupEvents FEvents;
};

// The group wrapper of a handle; fails for anything but a live one.
[[nodiscard]] TQVProjectGroup& ProjectGroupOf(const void* handle);

}  // namespace surpio::runtime
