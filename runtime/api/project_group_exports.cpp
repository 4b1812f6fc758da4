// The interface tag and the QVProjectGroup family: the view of the one
// project group, its projects, plug-in lists and periodic step, the runtime's
// message texts, and the setters of the host's callbacks.

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/api/export_helpers.h"
#include "runtime/api/message_table.h"
#include "runtime/api/qv_plugin_list.h"
#include "runtime/api/qv_project.h"
#include "runtime/api/qv_project_group.h"
#include "runtime/model/base_object_list.h"
#include "runtime/model/project_list.h"
#include "shared/qv_api/qv_exports.h"

using namespace surpio::runtime;

namespace {

// A new view of one of the group's plug-in lists, without project.
bool NewPluginView(void* group, void** list, TGroupPlugins kind) noexcept {
  // The group handle is only checked; the list shown is the process-wide GroupPluginList of this
  // kind, the same one project views reach, so plug-ins added here show in every project.
  return ExportNew(group, list, ProjectGroupOf, [&](TQVProjectGroup&) {
    return std::make_unique<TQVPluginList>(&GroupPluginList(kind));
  });
}

}  // namespace

// Returns the compile-time interface tag, with no handle needed.
const char* GetLibGUID() noexcept { return SURPIO_QV_INTERFACE_TAG; }

bool QVProjectGroupCreate(void** group) noexcept {
  return ExportCreate(group, [] { return std::make_unique<TQVProjectGroup>(); });
}

bool QVProjectGroupDestroy(void* group) noexcept { return ExportDestroy<TQVProjectGroup>(group); }

bool QVProjectGroupIQVProjectGroupAddProject(void* group, void** project) noexcept {
  return ExportNew(group, project, ProjectGroupOf, [](TQVProjectGroup&) {
    // The wrapper's project moves into the one project group, whatever group handle was passed;
    // the wrapper itself becomes the returned handle.
    std::unique_ptr<TQVProject> wrapper = NewProjectWrapper();
    TheProjectGroup().Add(wrapper->ReleaseProject());
    return wrapper;
  });
}

bool QVProjectGroupIQVProjectGroupFinalize(void* group) noexcept {
  return ExportGuard([&] {
    // The handle is only validated, and Finalize's own result is dropped, so the export does not
    // pass it on to the host.
    static_cast<void>(ProjectGroupOf(group));
    static_cast<void>(TheProjectGroup().Finalize());
  });
}

bool QVProjectGroupIQVProjectGroupLocalizationLoad(void* group, const char* xml) noexcept {
  return ExportGuard([&] {
    static_cast<void>(ProjectGroupOf(group));
    // The texts go into the runtime's message table, shared by every group handle and project.
    TMessageTable::Runtime().LocalizationLoad(TextIn(xml));
  });
}

bool QVProjectGroupIQVProjectGroupLocalizationSave(void* group, char* buffer,
                                                   int32_t* length) noexcept {
  static TKeptText kept;
  return ExportText(group, kept, buffer, length, ProjectGroupOf,
                    [](TQVProjectGroup&) { return TMessageTable::Runtime().LocalizationSave(); });
}

bool QVProjectGroupIQVProjectGroupRunPeriodic(void* group) noexcept {
  return ExportGuard([&] {
    static_cast<void>(ProjectGroupOf(group));
    // One periodic step of the one project group, run in the calling thread; the host decides how
    // often.
    TheProjectGroup().RunPeriodic();
  });
}

bool QVProjectGroupGetIQVProjectGroupDrivers(void* group, void** list) noexcept {
  // Each of the four getters makes a new view, which the host ends like any other plug-in list
  // handle.
  return NewPluginView(group, list, TGroupPlugins::Drivers);
}

bool QVProjectGroupGetIQVProjectGroupProtocols(void* group, void** list) noexcept {
  return NewPluginView(group, list, TGroupPlugins::Protocols);
}

bool QVProjectGroupGetIQVProjectGroupApplicationCodecs(void* group, void** list) noexcept {
  return NewPluginView(group, list, TGroupPlugins::ApplicationCodecs);
}

bool QVProjectGroupGetIQVProjectGroupDebugInfoLoaders(void* group, void** list) noexcept {
  return NewPluginView(group, list, TGroupPlugins::DebugInfoLoaders);
}

// One setter per event: the pair goes into the event's slot, nothing else.
#define SURPIO_QV_EVENT_SETTER(event, type)                                                       \
  bool SetQVProjectGroupIQVProjectGroupEvents##event(void* group, void* user, type fn) noexcept { \
    return ExportGuard([&] {                                                                      \
      auto& slot = ProjectGroupOf(group).Events().event;                                          \
      slot.User = user;                                                                           \
      slot.Function = fn;                                                                         \
    });                                                                                           \
  }
// Expands once per event listed by SURPIO_QV_EVENTS; User and Function are replaced together, so a
// later call for the same event overwrites both.
SURPIO_QV_EVENTS(SURPIO_QV_EVENT_SETTER)
#undef SURPIO_QV_EVENT_SETTER
