/*
 * Loads a plug-in library by file name, binds its common exports by name and reads its
 * description, flags and identifier once at load time. Each wrapper checks that its entry was
 * bound and fails with false, 0 or an empty text otherwise, so a plug-in may leave out any export.
 * Texts the plug-in hands out are copied at once, because the plug-in keeps them only until its
 * next call of the same kind. Unload clears the bound entries before releasing the library.
 */
#include "shared/plugin_host/plugin.h"

#include <utility>

#include "shared/base/error.h"
#include "shared/plugin/utf16.h"

namespace surpio::plugin_host {
namespace {

// A text the plug-in hands out by pointer, copied; null gives an empty text.
std::string CopyText(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

// Loading starts right away; if the library cannot be opened, the entries stay null and FLoadError
// holds the reason.
TPlugin::TPlugin(std::string fileName) : FFileName(std::move(fileName)) { Load(); }

TPlugin::~TPlugin() { TPlugin::Unload(); }

void TPlugin::Load() {
  // A library that is already open is reused, so a second Load only rebinds the entries and
  // rereads the descriptive data. Only IoError is caught here.
  if (!FLibrary) {
    try {
      FLibrary.emplace(FFileName);
    } catch (const shared::IoError& e) {
      FLoadError = e.what();
      Unload();
      return;
    }
  }

  // Every wrapper below tests its entry for null before calling it.
  FEntries.Open = Bind<shared::TOpenFn>("Open");
  FEntries.Close = Bind<shared::TCloseFn>("Close");
  FEntries.GetDescription = Bind<shared::TGetDescriptionFn>("GetDescription");
  FEntries.GetFlags = Bind<shared::TGetFlagsFn>("GetFlags");
  FEntries.GetID = Bind<shared::TGetIDFn>("GetID");
  FEntries.GetIntfVersion = Bind<shared::TGetIntfVersionFn>("GetIntfVersion");
  FEntries.LocalizationLoad = Bind<shared::TLocalizationLoadFn>("LocalizationLoad");
  FEntries.LocalizationSave = Bind<shared::TLocalizationSaveFn>("LocalizationSave");
  FEntries.PropGet = Bind<shared::TPropGetFn>("PropGet");
  FEntries.PropLoad = Bind<shared::TPropLoadFn>("PropLoad");
  FEntries.PropSave = Bind<shared::TPropSaveFn>("PropSave");
  FEntries.PropSet = Bind<shared::TPropSetFn>("PropSet");
  FEntries.PropConfig = Bind<shared::TPropConfigFn>("PropConfig");
  FEntries.SetCallbackTarget = Bind<shared::TSetCallbackTargetFn>("SetCallbackTarget");
  FEntries.SetLogCallback = Bind<shared::TSetLogCallbackFn>("SetLogCallback");
  FEntries.SetProgressCallback = Bind<shared::TSetProgressCallbackFn>("SetProgressCallback");
  FEntries.Test = Bind<shared::TTestFn>("Test");

  // Converted at once, since the plug-in owns the returned text only until its next call.
  if (FEntries.GetDescription != nullptr)
    FDescription = shared::Utf16ToUtf8(FEntries.GetDescription());
  std::uint32_t flags = 0;
  // FFlags keeps its earlier value when the call fails; descriptive calls take a null handle.
  if (FEntries.GetFlags != nullptr && FEntries.GetFlags(nullptr, &flags)) FFlags = flags;
  if (FEntries.GetID != nullptr) FId = shared::Utf16ToUtf8(FEntries.GetID());
  // Any interface version is accepted.
  if (FEntries.GetIntfVersion != nullptr) static_cast<void>(FEntries.GetIntfVersion());
}

void TPlugin::Unload() noexcept {
  // Entries are cleared before the library goes, so no pointer into released code stays bound.
  FEntries = TPluginCommonEntries{};
  FLoaded = false;
  FLibrary.reset();
}

// A null handle is never a live instance, so it is not forwarded.
bool TPlugin::Close(void* handle) const {
  return FEntries.Close != nullptr && handle != nullptr && FEntries.Close(handle);
}

bool TPlugin::LocalizationLoad(const std::string& xml) const {
  // Localization calls act on the library, so the handle is always null.
  return FEntries.LocalizationLoad != nullptr && FEntries.LocalizationLoad(nullptr, xml.c_str());
}

bool TPlugin::LocalizationSave(std::string& xml) const {
  // Cleared first, so xml is empty on every failure path.
  xml.clear();
  if (FEntries.LocalizationSave == nullptr) return false;
  const char* text = nullptr;
  if (!FEntries.LocalizationSave(nullptr, &text)) return false;
  xml = CopyText(text);
  return true;
}

bool TPlugin::Open(void*& handle) const {
  // Refuses when handle already holds a value, so a live handle is never overwritten and lost.
  if (FEntries.Open == nullptr || handle != nullptr) return false;
  handle = FEntries.Open();
  return handle != nullptr;
}

bool TPlugin::PropConfig(void* handle, std::uint32_t value) const {
  // The handle is passed on even when null, so these configuration calls then act on the default
  // object that later Opens copy.
  return FEntries.PropConfig != nullptr && FEntries.PropConfig(handle, value);
}

std::intptr_t TPlugin::PropGet(void* handle, std::uint32_t index) const {
  // 0 both when the export is absent and when the plug-in does not know the index.
  return FEntries.PropGet != nullptr ? FEntries.PropGet(handle, index) : 0;
}

bool TPlugin::PropLoad(void* handle, const std::string& xml) const {
  return FEntries.PropLoad != nullptr && FEntries.PropLoad(handle, xml.c_str());
}

bool TPlugin::PropSave(void* handle, std::string& xml) const {
  xml.clear();
  if (FEntries.PropSave == nullptr) return false;
  const char* text = nullptr;
  if (!FEntries.PropSave(handle, &text)) return false;
  xml = CopyText(text);
  return true;
}

bool TPlugin::PropSet(void* handle, std::uint32_t index, std::intptr_t value) const {
  return FEntries.PropSet != nullptr && FEntries.PropSet(handle, index, value);
}

bool TPlugin::SetCallbackTarget(void* handle, void* target) const {
  // Callbacks belong to an instance, so a null handle is rejected without calling the plug-in.
  return FEntries.SetCallbackTarget != nullptr && handle != nullptr &&
         FEntries.SetCallbackTarget(handle, target);
}

bool TPlugin::SetLogCallback(void* handle, shared::TPluginLogCallback callback) const {
  return FEntries.SetLogCallback != nullptr && handle != nullptr &&
         FEntries.SetLogCallback(handle, callback);
}

bool TPlugin::SetProgressCallback(void* handle, shared::TPluginProgressCallback callback) const {
  return FEntries.SetProgressCallback != nullptr && handle != nullptr &&
         FEntries.SetProgressCallback(handle, callback);
}

}  // namespace surpio::plugin_host
