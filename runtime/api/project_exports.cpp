// The QVProject family: a project's life, its lists, profiles and views, its
// connection state and settings, and the device commands, which only queue
// work on the project's communication thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/api/export_helpers.h"
#include "runtime/api/qv_com_profile.h"
#include "runtime/api/qv_data_item_list.h"
#include "runtime/api/qv_plugin_list.h"
#include "runtime/api/qv_project.h"
#include "runtime/api/qv_project_group.h"
#include "runtime/api/qv_target_system.h"
#include "runtime/kernel/com_thread.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/qv_api/qv_exports.h"

using namespace surpio::runtime;
using surpio::shared::qv::BooleanFromCode;
using surpio::shared::qv::BooleanToCode;

namespace {

// Shorthands for project handles: ProjectOf resolves the handle, failing the export for anything
// else, and the lambda's value goes to out.
template <class T, class Fn>
bool Get(void* handle, T* out, Fn&& get) noexcept {
  return ExportGet(handle, out, ProjectOf, std::forward<Fn>(get));
}

// As Get, for calls without result: the setters and the device commands.
template <class Fn>
bool Run(void* handle, Fn&& run) noexcept {
  return ExportSet(handle, ProjectOf, std::forward<Fn>(run));
}

// A new view, made by make(project), handed to the caller.
template <class Fn>
bool NewView(void* handle, void** out, Fn&& make) noexcept {
  return ExportNew(handle, out, ProjectOf, std::forward<Fn>(make));
}

// The project's thread; fails without one.
TComThread& ThreadOf(TProjectEx& project) {
  // A project without thread fails the exports that use this, where ConnectionStatus instead
  // answers idle.
  Require(project.ComThread() != nullptr, "the project has no communication thread");
  return *project.ComThread();
}

}  // namespace

// ---- Life and structure ---------------------------------------------------------------

bool QVProjectCreate(void** project) noexcept {
  return ExportCreate(project, [] { return NewProjectWrapper(); });
}

bool QVProjectDestroy(void* project) noexcept { return ExportDestroy<TQVProject>(project); }

bool QVProjectIQVProjectAddDataItems(void* project, void** list) noexcept {
  // The wrapper builds its own list, then ReleaseList moves it into the project, which owns it
  // from here; the wrapper keeps viewing it and becomes the caller's handle, so destroying that
  // handle later removes the list from the project.
  return ExportNew(project, list, ProjectOf, [](TProjectEx& p) {
    auto wrapper = std::make_unique<TQVDataItemList>();
    p.AddDataItems(wrapper->ReleaseList());
    return wrapper;
  });
}

bool QVProjectIQVProjectAddProfile(void* project, int32_t* index) noexcept {
  return Get(project, index, [](TProjectEx& p) { return p.AddProfile(); });
}

bool QVProjectIQVProjectBuildCollections(void* project) noexcept {
  return Run(project, [](TProjectEx& p) { p.BuildCollections(); });
}

bool QVProjectGetIQVProjectComProfiles(void* project, int32_t index, void** profile) noexcept {
  return NewView(project, profile, [&](TProjectEx& p) {
    // The view holds the raw profile; once the project drops or replaces it, every call through
    // the view fails instead of touching it.
    TComProfile& viewed = p.ComProfiles()[index];  // fails outside the list
    return std::make_unique<TQVComProfile>(p, &viewed);
  });
}

bool QVProjectGetIQVProjectCurrentProfile(void* project, void** profile) noexcept {
  return NewView(project, profile, [](TProjectEx& p) {
    // A null current profile gives a view of no profile.
    return std::make_unique<TQVComProfile>(p, p.GetCurrentProfile());
  });
}

bool QVProjectGetIQVProjectCurrentProfileIndex(void* project, int32_t* index) noexcept {
  return Get(project, index, [](TProjectEx& p) { return p.ComProfiles().GetActiveIndex(-1); });
}

bool QVProjectSetIQVProjectCurrentProfileIndex(void* project, int32_t index) noexcept {
  // The index goes to SetActiveIndex unchecked here; the profile list decides what a bad one does.
  return Run(project, [&](TProjectEx& p) { p.ComProfiles().SetActiveIndex(-1, index); });
}

bool QVProjectGetIQVProjectTargetSystem(void* project, void** targetSystem) noexcept {
  return NewView(project, targetSystem,
                 [](TProjectEx& p) { return std::make_unique<TQVTargetSystem>(p); });
}

// ---- Plug-in lists ---------------------------------------------------------------------

bool QVProjectGetIQVProjectDrivers(void* project, void** list) noexcept {
  return NewView(project, list, [](TProjectEx& p) {
    // Driver and protocol views bind to the profile current at this moment: choosing another
    // profile later leaves this view on the old one, so a host needs a new view after a switch.
    return std::make_unique<TQVPluginList>(&GroupPluginList(TGroupPlugins::Drivers), p,
                                           p.GetCurrentProfile(),
                                           TQVPluginList::TProfileConfigs::Drivers);
  });
}

bool QVProjectGetIQVProjectProtocols(void* project, void** list) noexcept {
  return NewView(project, list, [](TProjectEx& p) {
    return std::make_unique<TQVPluginList>(&GroupPluginList(TGroupPlugins::Protocols), p,
                                           p.GetCurrentProfile(),
                                           TQVPluginList::TProfileConfigs::Protocols);
  });
}

bool QVProjectGetIQVProjectApplicationCodecs(void* project, void** list) noexcept {
  return NewView(project, list, [](TProjectEx& p) {
    // Codecs and debug-info loaders use one configuration of the project instead of a profile's
    // list, so Select on these views sets that configuration's identifier.
    return std::make_unique<TQVPluginList>(&GroupPluginList(TGroupPlugins::ApplicationCodecs), p,
                                           p.GetApplicationCodecConfig());
  });
}

bool QVProjectGetIQVProjectDebugInfoLoaders(void* project, void** list) noexcept {
  return NewView(project, list, [](TProjectEx& p) {
    return std::make_unique<TQVPluginList>(&GroupPluginList(TGroupPlugins::DebugInfoLoaders), p,
                                           p.GetDebugInfoLoaderConfig());
  });
}

// ---- State and settings ----------------------------------------------------------------

bool QVProjectGetIQVProjectConnectionStatus(void* project, int32_t* status) noexcept {
  return Get(project, status, [](TProjectEx& p) -> int32_t {
    // Without a thread the project reports idle rather than failing, unlike the queue queries
    // below.
    if (p.ComThread() == nullptr) return surpio::shared::qv::kStatusIdle;
    return surpio::shared::qv::ConnectionStatusToCode(p.GetConnectionStatus());
  });
}

bool QVProjectGetIQVProjectConnectionFRC(void* project, int32_t* counter) noexcept {
  return Get(project, counter, [](TProjectEx& p) { return p.GetConnectionFRC(); });
}

bool QVProjectGetIQVProjectConnectionString(void* project, char* buffer, int32_t* length) noexcept {
  // Each text export has its own static kept text, shared by all projects that call it.
  static TKeptText kept;
  return ExportText(project, kept, buffer, length, ProjectOf,
                    [](TProjectEx& p) { return p.GetConnectionString(); });
}

bool QVProjectGetIQVProjectIsCommandQueued(void* project, int32_t* queued) noexcept {
  // The answer is the thread's IsBusy, not a lookup of one command kind as for downloads below.
  return Get(project, queued, [](TProjectEx& p) { return BooleanToCode(ThreadOf(p).IsBusy()); });
}

bool QVProjectGetIQVProjectIsDownloadInProgress(void* project, int32_t* inProgress) noexcept {
  return Get(project, inProgress, [](TProjectEx& p) {
    // True while a download command is still queued on the project's thread.
    return BooleanToCode(ThreadOf(p).IsCommandQueued(TComCommandCode::ccDownload, nullptr));
  });
}

bool QVProjectGetIQVProjectDirectory(void* project, char* buffer, int32_t* length) noexcept {
  static TKeptText kept;
  return ExportText(project, kept, buffer, length, ProjectOf,
                    [](TProjectEx& p) { return p.GetDirectory(); });
}

bool QVProjectSetIQVProjectDirectory(void* project, const char* directory) noexcept {
  return Run(project, [&](TProjectEx& p) { p.SetDirectory(TextIn(directory)); });
}

bool QVProjectGetIQVProjectDebugInfoFromTarget(void* project, int32_t* fromTarget) noexcept {
  return Get(project, fromTarget,
             [](TProjectEx& p) { return BooleanToCode(p.GetDebugInfoFromTarget()); });
}

bool QVProjectSetIQVProjectDebugInfoFromTarget(void* project, int32_t fromTarget) noexcept {
  // BooleanFromCode turns the host's integer into the flag the project keeps.
  return Run(project,
             [&](TProjectEx& p) { p.SetDebugInfoFromTarget(BooleanFromCode(fromTarget)); });
}

bool QVProjectGetIQVProjectProtocolEnabled(void* project, int32_t* enabled) noexcept {
  return Get(project, enabled, [](TProjectEx& p) { return BooleanToCode(p.GetProtocolEnabled()); });
}

bool QVProjectSetIQVProjectProtocolEnabled(void* project, int32_t enabled) noexcept {
  return Run(project, [&](TProjectEx& p) { p.SetProtocolEnabled(BooleanFromCode(enabled)); });
}

bool QVProjectIQVProjectLoadDebugInfo(void* project, const char* fileName,
                                      int32_t* loaded) noexcept {
  // The debug info is loaded within this call and its success returned, unlike CmdUploadDebugInfo,
  // which goes through the thread.
  return Get(project, loaded,
             [&](TProjectEx& p) { return BooleanToCode(p.LoadDebugInfo(TextIn(fileName))); });
}

// ---- Commands ------------------------------------------------------------------------------

bool QVProjectIQVProjectCmdConnect(void* project) noexcept {
  // Each command only reaches the project's queue: success here means the command was handed over,
  // not that the device carried it out.
  return Run(project, [](TProjectEx& p) { p.CmdConnect(); });
}

bool QVProjectIQVProjectCmdDisconnect(void* project) noexcept {
  return Run(project, [](TProjectEx& p) { p.CmdDisconnect(); });
}

bool QVProjectIQVProjectCmdDownload(void* project, const char* path) noexcept {
  return Run(project, [&](TProjectEx& p) { p.CmdDownload(TextIn(path)); });
}

bool QVProjectIQVProjectCmdRead(void* project, int32_t address, int32_t count) noexcept {
  // The address is reinterpreted as unsigned, so -1 reaches the device as 0xFFFFFFFF and addresses
  // above 0x7FFFFFFF arrive from the host as negative int32 values.
  return Run(project, [&](TProjectEx& p) { p.CmdRead(static_cast<uint32_t>(address), count); });
}

bool QVProjectIQVProjectCmdReset(void* project) noexcept {
  return Run(project, [](TProjectEx& p) { p.CmdReset(); });
}

bool QVProjectIQVProjectCmdResetToBoot(void* project) noexcept {
  return Run(project, [](TProjectEx& p) { p.CmdResetToBoot(); });
}

bool QVProjectIQVProjectCmdTargetInfo(void* project) noexcept {
  return Run(project, [](TProjectEx& p) { p.CmdTargetInfo(); });
}

bool QVProjectIQVProjectCmdTerminal(void* project, const uint8_t* data, int32_t count) noexcept {
  return Run(project, [&](TProjectEx& p) {
    // The bytes go on as a std::string built from the range, so zero bytes stay in the data.
    const auto bytes = BytesIn(data, count);
    p.CmdTerminal(std::string(bytes.begin(), bytes.end()));
  });
}

bool QVProjectIQVProjectCmdUploadDebugInfo(void* project) noexcept {
  return Run(project, [](TProjectEx& p) { p.CmdUploadDebugInfo(); });
}

bool QVProjectIQVProjectCmdWrite(void* project, int32_t address, const uint8_t* data,
                                 int32_t count) noexcept {
  return Run(project, [&](TProjectEx& p) {
    // A plain write passes a delay of 0; WriteAndWait below differs only in passing delayMs.
    p.CmdWrite(static_cast<uint32_t>(address), BytesIn(data, count), {}, 0);
  });
}

bool QVProjectIQVProjectCmdWriteAndWait(void* project, int32_t address, const uint8_t* data,
                                        int32_t count, int32_t delayMs) noexcept {
  return Run(project, [&](TProjectEx& p) {
    p.CmdWrite(static_cast<uint32_t>(address), BytesIn(data, count), {}, delayMs);
  });
}

bool QVProjectIQVProjectCmdWriteAllParams(void* project) noexcept {
  return Run(project, [](TProjectEx& p) { p.CmdWriteAllParams(); });
}
