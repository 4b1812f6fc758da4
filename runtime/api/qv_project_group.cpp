/*
 * Wires the runtime's single project group to the host. Lambdas set on the group turn each group
 * event into a call through a TQVEventSlot of one wrapper's table, mapping model objects to their
 * handles on the way. gEventTarget names the wrapper whose table the lambdas reference, and only
 * that wrapper's destructor unhooks them. New projects are built here with the group's defaults
 * while their wrapper still owns them.
 */
#include "runtime/api/qv_project_group.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/api/export_guard.h"
#include "runtime/api/qv_data_item.h"
#include "runtime/api/qv_data_item_list.h"
#include "runtime/model/project_list.h"
#include "shared/base/folders.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::runtime {

namespace {

namespace qv = shared::qv;

// The wrapper that receives the group's events; null when none does.
TQVProjectGroup* gEventTarget = nullptr;

// Null for a null object, one not of the extended class, or one without wrapper; the host then
// receives a null handle.
template <class TEx>
void* HandleOf(auto* object) {
  auto* extended = dynamic_cast<TEx*>(object);
  if (extended == nullptr || extended->Wrapper() == nullptr) return nullptr;
  return extended->Wrapper()->Handle();
}

// explicit_bzero, so the wiping of credentials is not dropped as a dead store before the vectors
// release their memory.
void Wipe(std::vector<char>& buffer) noexcept {
  if (!buffer.empty()) ::explicit_bzero(buffer.data(), buffer.size());
}

// The pieces of the command event that only some commands have.
void RaiseCommand(const TIQVProjectGroupEvents& events, TProject* project, TComCommandCode code,
                  bool success) {
  // Computed once for every case; a null project gives a null handle.
  void* handle = HandleOf<TProjectEx>(project);
  const std::int32_t result = qv::CommandResultCode(success);
  switch (code) {
    case TComCommandCode::ccConnect:
      events.OnCmdConnect.Raise(handle, result);
      break;
    case TComCommandCode::ccDownload:
      events.OnCmdDownload.Raise(handle, result);
      break;
    case TComCommandCode::ccDisconnect:
      events.OnCmdDisconnect.Raise(handle, result);
      break;
    case TComCommandCode::ccInfo:
      events.OnCmdTargetInfo.Raise(handle, result);
      break;
    case TComCommandCode::ccRead: {
      std::vector<std::uint8_t> data;
      if (project != nullptr) data = project->GetLastReadData();
      // The read data is a copy taken from the project; an empty result reaches the host as a null
      // pointer with length 0.
      events.OnCmdRead.Raise(handle, result, data.empty() ? nullptr : data.data(),
                             static_cast<std::int32_t>(data.size()));
      break;
    }
    case TComCommandCode::ccResetToBoot:
      events.OnCmdResetToBoot.Raise(handle, result);
      break;
    case TComCommandCode::ccReset:
      events.OnCmdReset.Raise(handle, result);
      break;
    case TComCommandCode::ccWrite:
      events.OnCmdWrite.Raise(handle, result);
      break;
    case TComCommandCode::ccWriteAndDelay:
      events.OnCmdWriteAndWait.Raise(handle, result);
      break;
    case TComCommandCode::ccWriteCollection:
      events.OnCmdWriteAllParams.Raise(handle, result);
      break;
    case TComCommandCode::ccUploadDebugInfo:
      // The items find their symbols in what the target delivered, unless a
      // file's debug information is in use.
      if (project != nullptr && !project->DebugInfo().IsLoadedFromFile() &&
          project->LoadDebugInfoFromTarget()) {
        // Rebuilt only when the load from the target succeeded, and before the event is raised, so
        // the host's handler already sees the rebuilt collections.
        project->BuildCollections();
      }
      events.OnCmdUploadDebugInfo.Raise(handle, result);
      break;
    default:
      break;  // no host event
  }
}

}  // namespace

// ---- The group ---------------------------------------------------------------------------

TProjectList& TheProjectGroup() {
  // The registry first, so that it outlives the group: projects reach their
  // wrappers while the group frees them.
  static_cast<void>(THandleRegistry::Instance());
  static TProjectList group;
  return group;
}

TPluginList& GroupPluginList(TGroupPlugins kind) {
  TProjectList& group = TheProjectGroup();
  switch (kind) {
    case TGroupPlugins::Drivers:
      return group.DriverList();
    case TGroupPlugins::Protocols:
      return group.ProtocolList();
    case TGroupPlugins::ApplicationCodecs:
      return group.ApplicationCodecList();
    case TGroupPlugins::DebugInfoLoaders:
      // Breaks to the return below, which also catches a value outside the enum, so every call
      // returns a list.
      break;
  }
  return group.DebugInfoLoaderList();
}

std::unique_ptr<TQVProject> NewProjectWrapper() {
  TProjectList& group = TheProjectGroup();
  // The wrapper owns the project from here, so a throw in any later step destroys both.
  auto wrapper = std::make_unique<TQVProject>(std::make_unique<TProjectEx>(&group));
  TProjectEx& project = *wrapper->Project();
  project.ApplyDirectory(shared::RuntimeSettingsFolder());
  project.ComProfiles().ResetToDefault(&group.DriverList(), &group.ProtocolList());
  const TPluginList& codecs = group.ApplicationCodecList();
  // Only an ItemIndex in [0, Count) is used; with ItemIndex -1 SetApplicationCodecId is not called
  // at all.
  if (codecs.ItemIndex() >= 0 && codecs.ItemIndex() < codecs.Count()) {
    project.SetApplicationCodecId(codecs[codecs.ItemIndex()].Plugin()->GetCachedId());
  }
  const TPluginList& loaders = group.DebugInfoLoaderList();
  if (loaders.ItemIndex() >= 0 && loaders.ItemIndex() < loaders.Count()) {
    project.DebugInfo().SetLoaderId(loaders[loaders.ItemIndex()].Plugin()->GetCachedId());
  }
  project.UpdateComThread(true);
  return wrapper;
}

// ---- Events ------------------------------------------------------------------------------

void TIQVProjectGroupEvents::RaiseTargetLoginRequest(void* project, const std::string& targetName,
                                                     std::string& userName, std::string& password,
                                                     bool& accepted) const {
  // Cleared first, so every return below, including the one without a callback, leaves empty texts
  // and a refusal.
  userName.clear();
  password.clear();
  accepted = false;
  const auto& slot = OnTargetLoginRequest;
  if (slot.Function == nullptr) return;
  std::int32_t userLength = 0;
  std::int32_t passwordLength = 0;
  std::int32_t answer = 0;
  // Null buffers: the host reports the sizes it needs into userLength and passwordLength.
  slot.Raise(project, targetName.c_str(), static_cast<char*>(nullptr), &userLength,
             static_cast<char*>(nullptr), &passwordLength, &answer);
  // At least one byte each, so data() is never null on the second call; a reported length of 0 or
  // -1 gives a 1-byte buffer.
  std::vector<char> userBuffer(static_cast<std::size_t>(std::max(1, userLength)));
  std::vector<char> passwordBuffer(static_cast<std::size_t>(std::max(1, passwordLength)));
  // The lengths go in as the sizes from the first call and come back as what the host wrote.
  slot.Raise(project, targetName.c_str(), userBuffer.data(), &userLength, passwordBuffer.data(),
             &passwordLength, &answer);
  // Only what the host wrote, never the rest of the buffer.
  const auto take = [](const std::vector<char>& buffer, std::int32_t length) {
    if (length <= 0) return std::string();
    // Clamped to the buffer: a 5-byte buffer with a reported length of 8 yields 5 characters.
    return std::string(buffer.data(), std::min(buffer.size(), static_cast<std::size_t>(length)));
  };
  // Any other answer refuses, and then neither text is taken.
  accepted = answer == 1;
  if (accepted) {
    userName = take(userBuffer, userLength);
    password = take(passwordBuffer, passwordLength);
  }
  // Wiped on both paths, accepted or not.
  Wipe(userBuffer);
  Wipe(passwordBuffer);
}

// ---- The wrapper ---------------------------------------------------------------------------

TQVProjectGroup::TQVProjectGroup() : TQVObject(kFamily) { HookGroup(); }

TQVProjectGroup::~TQVProjectGroup() {
  // Only the wrapper the events point at unhooks them; destroying an older wrapper leaves the
  // newer hook in place.
  if (gEventTarget != this) return;
  gEventTarget = nullptr;
  TProjectList& group = TheProjectGroup();
  group.SetOnCommand(nullptr);
  group.SetOnItemUpdate(nullptr);
  group.SetOnMessage(nullptr);
  group.SetOnProgress(nullptr);
  group.SetOnTargetLoginRequest(nullptr);
}

void TQVProjectGroup::HookGroup() {
  TProjectList& group = TheProjectGroup();
  // Every handler below captures this reference, not a copy, so later changes to the slots take
  // effect without rehooking; in turn the handlers must not outlive this wrapper, which the
  // destructor sees to.
  const TIQVProjectGroupEvents& events = FEvents;
  // Replaces any handler an earlier wrapper set, whose table then receives nothing.
  group.SetOnCommand([&events](TProject* project, TComCommandCode code, bool success) {
    RaiseCommand(events, project, code, success);
  });
  group.SetOnItemUpdate([&events](TProject& project, TDataItemList& list, TDataItem& item) {
    events.OnItemUpdate.Raise(HandleOf<TProjectEx>(&project), HandleOf<TDataItemListEx>(&list),
                              HandleOf<TDataItemEx>(&item));
  });
  group.SetOnMessage([&events](std::uint8_t level, const std::string& text) {
    // The host receives a pointer into this local copy, alive for the whole callback.
    const std::string copy = text;
    events.OnError.Raise(qv::MessageKindFromLevel(level), copy.c_str());
  });
  group.SetOnProgress([&events](const std::string& caption, std::uint8_t kind, std::uint8_t state,
                                std::int32_t value, const std::string& /*series*/) {
    // An empty caption reaches the host as "-"; the series text is not passed on.
    const std::string shown = caption.empty() ? std::string("-") : caption;
    events.OnProgress.Raise(static_cast<std::int32_t>(kind), qv::ProgressStateToCode(state), value,
                            shown.c_str());
  });
  group.SetOnTargetLoginRequest([&events](TProject* project, const std::string& targetName,
                                          std::string& userName, std::string& password,
                                          bool& accepted) {
    events.RaiseTargetLoginRequest(HandleOf<TProjectEx>(project), targetName, userName, password,
                                   accepted);
  });
  // Set only after every handler is in place; the destructor compares against it.
  gEventTarget = this;
}

TQVProjectGroup& ProjectGroupOf(const void* handle) {
  // Any handle that is not a live group wrapper fails here.
  TQVProjectGroup* wrapper = FindHandle<TQVProjectGroup>(handle);
  Require(wrapper != nullptr, "not a project group handle");
  return *wrapper;
}

}  // namespace surpio::runtime
