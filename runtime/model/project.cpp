// A project's parts, lists, settings and the change handling that ties them
// to the group. The thread side is in project_thread.cpp.

#include "runtime/model/project.h"

#include <algorithm>
#include <utility>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/model/settings.h"
#include "shared/base/error.h"
#include "shared/base/item_id.h"
#include "shared/base/paths.h"

namespace surpio::runtime {

namespace {

// Codes of the parts that mark the project modified besides the profiles:
// file lists, the user administration and window items.
bool MarksModified(std::uint8_t code) {
  // Only these ten codes mark the project modified here; profile codes take the separate
  // IsProfileCode branch, and any other code, such as a debug-information change, leaves FModified
  // as it is.
  switch (code) {
    case kChangeFileAdded:
    case kChangeFileChanged:
    case kChangeFileRemoved:
    case kChangeFileListChanged:
    case kChangeAdministration:
    case kChangeWindowItemAdded:
    case kChangeWindowItemChanged:
    case kChangeWindowItemExtracted:
    case kChangeWindowItemRemoved:
    case kChangeWindowItemListChanged:
      return true;
    default:
      return false;
  }
}

// Relies on the profile codes forming one contiguous range from added to list-changed; a profile
// code outside that range would neither mark the project nor push profiles.
bool IsProfileCode(std::uint8_t code) {
  return code >= kChangeProfileAdded && code <= kChangeProfileListChanged;
}

}  // namespace

// FResources gets the same change and message forwarding as the other parts, and FId is a new item
// id made once per construction.
TProject::TProject(TProjectEnvironment* environment)
    : FEnvironment(environment),
      FResources(
          this, [this](std::uint8_t code, TUpdatable* object) { HandleChange(code, object); },
          [this](std::uint8_t level, const std::string& text) { SendMessage(level, text); }),
      FId(shared::NewItemId()) {
  // Every project starts with the profiles of the global settings.
  FComProfiles.AssignSystem(GlobalSettings().ComProfiles(), -1);

  // The profile hook is set only after AssignSystem above, so copying the global profiles reaches
  // no handler: it neither marks the project modified nor pushes profiles to a thread.
  FComProfiles.SetOnNotify([this](std::uint8_t code, TUpdatable* object) { HandleChange(code, object); });
  FDebugInfo.SetOnChange(
      [this](std::uint8_t code, TDebugInfoWrapper& source) { HandleChange(code, &source); });
  FDebugInfo.SetOnMessage(
      [this](std::uint8_t level, const std::string& text) { SendMessage(level, text); });
  FUsers.SetOnNotify([this](std::uint8_t code, TUpdatable* object) { HandleChange(code, object); });
  // The two single configurations and the options bypass HandleChange; their handlers write the
  // new values back into the project and rebind the thread.
  FApplicationCodecConfig.SetOnChange([this](TPluginConfig&) { ApplicationCodecConfigChanged(); });
  FDebugInfoLoaderConfig.SetOnChange([this](TPluginConfig&) { DebugInfoLoaderConfigChanged(); });
  FOptions.SetOnChange([this](TProjectOptions&) { OptionsChanged(); });
  // Both file lists and all four window lists point back at the project and forward their change
  // codes; the window lists forward messages too.
  for (TFileList* files : {&FApplicationFiles, &FDebugInfoFiles}) {
    files->SetProject(this);
    files->SetOnChange([this](std::uint8_t code, TUpdatable* object) { HandleChange(code, object); });
  }
  for (TWindowItemList* windows : {&FTables, &FCharts, &FDesktops, &FScripts}) {
    windows->SetProject(this);
    windows->SetOnChange([this](std::uint8_t code, TUpdatable* object) { HandleChange(code, object); });
    windows->SetOnMessage([this](std::uint8_t level, const std::string& text) { SendMessage(level, text); });
  }
  // FTerminal belongs to no list, so it is set up here and not through AddWindowItem.
  FTerminal.SetKind(kWindowKindTerminal);
  FTerminal.SetVisibilityFixed(true);
  // The environment hears of the project last, once every handler is in place.
  if (FEnvironment != nullptr) FEnvironment->ProjectCreated(*this);
}

TProject::~TProject() {
  try {
    // Leaving the thread runs while the parts still forward changes to the group; any exception is
    // swallowed because a destructor must not throw.
    SetComThread(nullptr);
  } catch (...) {
    // FIXME: a pool that throws while ending the thread leaves it running;
    // the project is gone either way and its handlers are cleared.
  }
  if (FEnvironment != nullptr) FEnvironment->ProjectDestroyed(*this);
  // Handlers are cleared so that members destroyed after this body cannot call lambdas that
  // capture a project being torn down.
  FComProfiles.SetOnNotify(nullptr);
  FDebugInfo.SetOnChange(nullptr);
  FDebugInfo.SetOnMessage(nullptr);
  FUsers.SetOnNotify(nullptr);
  FApplicationCodecConfig.SetOnChange(nullptr);
  FDebugInfoLoaderConfig.SetOnChange(nullptr);
  FOptions.SetOnChange(nullptr);
  for (TFileList* files : {&FApplicationFiles, &FDebugInfoFiles}) files->SetOnChange(nullptr);
  for (TWindowItemList* windows : {&FTables, &FCharts, &FDesktops, &FScripts}) {
    windows->SetOnChange(nullptr);
    windows->SetOnMessage(nullptr);
  }
  FDataItemLists.clear();  // while the project they point at still stands
}

std::string TProject::GetDirectory() const { return shared::ExtractDir(FFileName); }

// Only a move from one group straight into another calls ExtractProject; setting null just drops
// the pointer.
void TProject::SetGroup(TProjectGroupLink* group) {
  if (group == FGroup) return;
  if (FGroup != nullptr && group != nullptr) FGroup->ExtractProject(*this);
  FGroup = group;
}

// Raises code 18 through HandleChange, which passes it to the group only outside an update; 18 is
// neither a profile code nor in MarksModified.
void TProject::SetModified(bool value) {
  if (value == FModified) return;
  FModified = value;
  HandleChange(kChangeProjectChanged, this);
}

// ---- Data-item lists ----------------------------------------------------------------

TDataItemList& TProject::AddDataItems(std::unique_ptr<TDataItemList> list) {
  // The check comes before any binding, so a null pointer never enters FDataItemLists.
  if (!list) throw shared::InvalidArgument("a project cannot hold a null data item list");
  TDataItemList& added = *list;
  added.SetProject(this);
  // A list with its own collections keeps its ids; any other list shares the project's current
  // read and write collection ids, which are empty without a thread.
  if (!added.GetOwnCollections()) {
    added.SetReadCollectionId(FReadCollectionId);
    added.SetWriteCollectionId(FWriteCollectionId);
  }
  added.SetOnItemChange([this](TDataItemList& sender, int index, bool settings, bool display,
                               bool value, bool minMax) {
    HandleItemChange(sender, index, settings, display, value, minMax);
  });
  // A refused write of an item or of the list must reach the host.
  added.SetOnMessage([this](std::uint8_t level, const std::string& text) { SendMessage(level, text); });
  // added stays valid after the move because it refers to the list object, not to the unique_ptr.
  FDataItemLists.push_back(std::move(list));
  return added;
}

void TProject::RemoveDataItems(const TDataItemList* list) {
  const auto it = std::find_if(FDataItemLists.begin(), FDataItemLists.end(),
                               [list](const auto& own) { return own.get() == list; });
  if (it == FDataItemLists.end()) return;
  // Moved out before the erase, so the list is freed when the function ends, after it has left
  // FDataItemLists; a pointer the project does not hold changes nothing.
  std::unique_ptr<TDataItemList> taken = std::move(*it);
  FDataItemLists.erase(it);
}

TDataItemList& TProject::DataItemList(int index) const {
  // With two lists, index 2 throws with "(2 of 2)" in the text.
  if (index < 0 || index >= DataItemListCount()) {
    throw shared::InvalidArgument("data item list index out of bounds (" + std::to_string(index) +
                                  " of " + std::to_string(DataItemListCount()) + ")");
  }
  return *FDataItemLists[static_cast<std::size_t>(index)];
}

// ---- Window items ------------------------------------------------------------------------

TWindowItemList* TProject::WindowListOfKind(std::uint8_t kind) {
  // The terminal's kind has no case, so FTerminal cannot be added or moved through this list
  // lookup.
  switch (kind) {
    case kWindowKindTable:
      return &FTables;
    case kWindowKindChart:
      return &FCharts;
    case kWindowKindDesktop:
      return &FDesktops;
    case kWindowKindScript:
      return &FScripts;
    default:
      return nullptr;
  }
}

namespace {

// Marked noreturn so callers may use the list pointer right after the null check.
[[noreturn]] void ThrowNoWindowList(std::uint8_t kind) {
  throw shared::InvalidArgument("a window item of kind " + std::to_string(kind) +
                                " has no list in a project");
}

}  // namespace

// The raw pointer is taken before the move, because item is empty once InsertOrAppend owns it.
TWindowItem* TProject::AddWindowItem(std::unique_ptr<TWindowItem> item, int index) {
  if (!item) return nullptr;
  // The kind is checked before any ownership change; on a throw the item is still owned by the
  // parameter and is freed with it.
  TWindowItemList* list = WindowListOfKind(item->Kind());
  if (list == nullptr) ThrowNoWindowList(item->Kind());
  TWindowItem* added = item.get();
  // Through the entry list, which hands the item to the list of its kind.
  std::unique_ptr<TWindowItem> previous = item->SetOwnerList(FWindowItemEntry);
  static_cast<void>(previous.release());  // an item passed by ownership was in no list
  list->InsertOrAppend(std::move(item), index);
  return added;
}

void TProject::MoveWindowItem(TWindowItem& item, int index) {
  TWindowItemList* list = WindowListOfKind(item.Kind());
  if (list == nullptr) ThrowNoWindowList(item.Kind());
  // A null result is accepted only when the item already sits in the list of its kind; any other
  // null result throws.
  std::unique_ptr<TWindowItem> taken = item.SetOwnerList(FWindowItemEntry);
  if (!taken) {
    if (item.OwnerList() == list && list->IndexOf(&item) >= 0) return;  // in place already
    throw shared::InvalidArgument("the window item is in no list; add it by ownership");
  }
  list->InsertOrAppend(std::move(taken), index);
}

int TProject::RemoveWindowItem(const TWindowItem* item, bool extract,
                               std::unique_ptr<TWindowItem>* extracted) {
  // An item of another project, or of none, gives -1 and nothing changes; the comparison goes
  // through the TPartsProject base.
  if (item == nullptr || item->Project() != static_cast<TPartsProject*>(this)) return -1;
  TWindowItemList* list = item->OwnerList();
  const int index = list != nullptr ? list->IndexOf(item) : -1;
  if (index < 0) return -1;
  // With extract and a null taker the throw comes after the index was found but before anything is
  // removed.
  if (extract) {
    if (extracted == nullptr) throw shared::InvalidArgument("an extracted window item needs a taker");
    *extracted = list->Extract(item);
  } else {
    list->Delete(index);
  }
  return index;
}

// Without a group the step is dropped; the state is always 1 and the text always empty.
void TProject::ProgressStep(const std::string& caption, std::uint8_t kind, std::int32_t value) {
  if (FGroup != nullptr) FGroup->RaiseProgress(caption, kind, 1, value, "");
}

// ---- Profiles --------------------------------------------------------------------------

int TProject::AddProfile() {
  // The new profile copies the last one; in an empty list the first profile keeps its default
  // values. The result is Add's position.
  auto profile = std::make_unique<TComProfile>();
  if (!FComProfiles.Empty()) profile->Assign(FComProfiles[FComProfiles.Count() - 1]);
  return FComProfiles.Add(std::move(profile));
}

TComProfile* TProject::GetCurrentProfile() const { return FComProfiles.GetActive(-1); }

// ---- Settings ---------------------------------------------------------------------------

void TProject::SetProtocolEnabled(bool value) {
  // The early return means an unchanged value queues no terminal raw data.
  if (value == FOptions.ProtocolEnabled()) return;
  FOptions.SetProtocolEnabled(value);
  PushProtocolEnabled();
}

void TProject::SetDirectory(const std::string& path) { ApplyDirectory(shared::ExtractDir(path)); }

// old is taken before FFileName changes so the resources can be copied from the former folder.
// Name is the text after the last "/" or "\": "/data/demo.prj" gives "demo.prj", while "/data/"
// from SetDirectory gives an empty Name.
void TProject::ApplyDirectory(const std::string& path) {
  if (path == FFileName) return;
  const std::string old = GetDirectory();
  FFileName = path;
  const std::size_t last = path.find_last_of("/\\");
  FName = last == std::string::npos ? path : path.substr(last + 1);
  if (FComThread != nullptr) FComThread->SetProjectDirectory(FFileName);
  FUsers.SetDefaultName(FName);
  Changed();
  if (FGroup != nullptr) FGroup->GroupChanged();
  // The stored resource files follow the folder.
  if (!old.empty() && GetDirectory() != old) FResources.CopyFromFolder(old);
}

// An empty override counts as none, so setting an empty id while the thread reports a non-empty
// one stores "" and hands the choice back to the thread.
std::string TProject::GetApplicationCodecId() const {
  if (!FApplicationCodecIdOverride.empty()) return FApplicationCodecIdOverride;
  return FComThread != nullptr ? FComThread->GetTargetAppCodecId(SystemId()) : std::string();
}

std::string TProject::GetApplicationCodecConfigText() const {
  if (!FApplicationCodecConfigOverride.empty()) return FApplicationCodecConfigOverride;
  return FComThread != nullptr ? FComThread->GetTargetAppCodecConfig(SystemId()) : std::string();
}

// Comparing with the effective value means that setting the thread's current id stores nothing and
// raises no change.
void TProject::SetApplicationCodecId(std::string_view id) {
  if (id == GetApplicationCodecId()) return;
  FApplicationCodecIdOverride = std::string(id);
  Changed();
}

void TProject::SetApplicationCodecConfig(std::string_view text) {
  if (text == GetApplicationCodecConfigText()) return;
  FApplicationCodecConfigOverride = std::string(text);
  Changed();
}

TPluginConfig& TProject::GetApplicationCodecConfig() {
  // Both in one bracket: the handler must not see the new id with the old text.
  FApplicationCodecConfig.WithUpdate([&] {
    FApplicationCodecConfig.SetId(GetApplicationCodecId());
    FApplicationCodecConfig.SetConfig(GetApplicationCodecConfigText());
  });
  return FApplicationCodecConfig;
}

TPluginConfig& TProject::GetDebugInfoLoaderConfig() {
  FDebugInfoLoaderConfig.WithUpdate([&] {
    FDebugInfoLoaderConfig.SetId(FDebugInfo.GetLoaderId());
    FDebugInfoLoaderConfig.SetConfig(FDebugInfo.GetLoaderConfig());
  });
  return FDebugInfoLoaderConfig;
}

// Runs from the configuration's change handler: writes id and text back as overrides, then rebinds
// without force.
void TProject::ApplicationCodecConfigChanged() {
  SetApplicationCodecId(FApplicationCodecConfig.Id());
  SetApplicationCodecConfig(FApplicationCodecConfig.Config());
  UpdateComThread(false);
}

// The loader's id and text go straight into FDebugInfo; there is no override here.
void TProject::DebugInfoLoaderConfigChanged() {
  FDebugInfo.SetLoaderId(FDebugInfoLoaderConfig.Id());
  FDebugInfo.SetLoaderConfig(FDebugInfoLoaderConfig.Config());
  UpdateComThread(false);
}

// Any option change forces a rebind, then SetModified raises code 18 if the project was not yet
// modified.
void TProject::OptionsChanged() {
  UpdateComThread(true);
  SetModified(true);
}

// ---- Debug information --------------------------------------------------------------------

bool TProject::LoadDebugInfo(const std::string& fileName) {
  // On failure nothing changes and no message is sent.
  const bool ok = FDebugInfo.LoadFromFile(fileName);
  if (ok) {
    SetDebugInfoFromTarget(false);
    SendMessage(5, res::Format(res::sinfdebuginfoloadedfromfile, fileName));
  }
  return ok;
}

// Without a thread nothing happens, not even a load; only a value that differs from the thread's
// current flag loads or drops.
void TProject::SetDebugInfoFromTarget(bool value) {
  if (FComThread == nullptr) return;
  if (value != FComThread->GetDebugInfoFromTarget()) {
    if (value) {
      LoadDebugInfoFromTarget();
    } else {
      DropDebugInfo();
    }
  }
  // Checked again because the load or drop above first passed a change on to the group.
  if (FComThread != nullptr) FComThread->SetDebugInfoFromTarget(value);
}

bool TProject::LoadDebugInfoFromTarget() {
  // Without a valid blob, or when parsing fails, no change code is raised.
  if (!FTargetSystem.DebugInfoValid) return false;
  const std::vector<std::uint8_t> blob = FTargetSystem.GetDebugInfoData();
  if (!FDebugInfo.LoadFromBytes(blob)) return false;
  CheckBytesPerAddress();
  HandleChange(TDebugInfoWrapper::kChangeCode, &FDebugInfo);
  return true;
}

void TProject::DropDebugInfo() {
  if (!FDebugInfo.IsLoaded()) return;
  FDebugInfo.FreeTables();  // tables a loader plug-in holds stay
  CheckBytesPerAddress();
  HandleChange(TDebugInfoWrapper::kChangeCode, &FDebugInfo);
}

// Example: tables loaded with 2 bytes per address while the options say 1 give a level-3 message,
// then the options take 2; equal values or no tables change nothing.
void TProject::CheckBytesPerAddress() {
  if (!FDebugInfo.IsLoaded()) return;
  const std::int32_t loaded = FDebugInfo.BytesPerAddress();
  const std::int32_t option = FOptions.BytesPerAddress();
  if (loaded == option) return;
  SendMessage(3, res::Format(res::sinfbytesperaddress, loaded, option));
  FOptions.SetBytesPerAddress(loaded);  // the options handler hands it to the thread
}

// ---- Handlers --------------------------------------------------------------------------------

void TProject::HandleChange(std::uint8_t code, const void* object) {
  // Inside an update everything is dropped, including the FModified marking, and the group hears
  // nothing.
  if (!NotUpdating()) return;
  // Profile changes mark the project and are pushed to the thread unless they came from
  // PullProfiles.
  if (IsProfileCode(code)) {
    FModified = true;
    // Profiles just copied from the thread are the thread's already.
    if (!FPullingProfiles) PushProfiles();
  } else if (MarksModified(code)) {
    FModified = true;
  }
  // Every code reaches the group, including codes that do not mark the project modified.
  if (FGroup != nullptr) FGroup->HandleChange(code, object);
}

void TProject::SendMessage(std::uint8_t level, const std::string& text) {
  if (FGroup != nullptr) FGroup->RaiseMessage(level, text);
}

void TProject::HandleItemChange(TDataItemList& list, int index, bool /*settingsChanged*/,
                                bool /*displayChanged*/, bool valueChanged,
                                bool /*minMaxChanged*/) {
  // Only value changes are forwarded, and index is checked against the list's count before
  // list[index] is used.
  if (FGroup == nullptr || !valueChanged || index < 0 || index >= list.Count()) return;
  FGroup->RaiseItemUpdate(*this, list, list[index]);
}

// ---- TItemProject ------------------------------------------------------------------------------

std::int32_t TProject::GetBytesPerAddress() const { return std::max(FOptions.BytesPerAddress(), 1); }

TSymbolResolver* TProject::GetDebugInfo() const {
  // Items resolve through the project's own wrapper; the const of this
  // accessor only says the project does not change.
  return const_cast<TDebugInfoWrapper*>(&FDebugInfo);
}

}  // namespace surpio::runtime
