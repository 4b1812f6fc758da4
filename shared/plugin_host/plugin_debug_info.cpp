/*
 * Adds the debug-information loader exports Load and Get to a plug-in of that kind and guards each
 * call on a non-null handle and a bound export. LoadDebugInfo converts the UTF-8 file name to
 * UTF-16 before the call. Get passes the instance's table pointer through unchanged.
 */
#include "shared/plugin_host/plugin_debug_info.h"

#include <utility>

#include "shared/plugin/utf16.h"

namespace surpio::plugin_host {

TPluginDebugInfo::TPluginDebugInfo(std::string fileName) : TPlugin(std::move(fileName)) {
  // Another kind leaves both entries null, so both wrappers refuse every call.
  if (!KindMatches(kKind)) return;
  FDebugInfoEntries.Get = Bind<shared::TGetFn>("Get");
  FDebugInfoEntries.Load = Bind<shared::TLoadFn>("Load");
  MarkLoaded();
}

TPluginDebugInfo::~TPluginDebugInfo() { TPluginDebugInfo::Unload(); }

void TPluginDebugInfo::Unload() noexcept {
  FDebugInfoEntries = TPluginDebugInfoEntries{};
  TPlugin::Unload();
}

std::uint32_t TPluginDebugInfo::LoadDebugInfo(void* handle, const std::string& fileName) const {
  if (handle == nullptr || FDebugInfoEntries.Load == nullptr)
    return shared::kDebugInfoLoadBadHandle;
  const std::u16string name = shared::Utf8ToUtf16(fileName);
  return FDebugInfoEntries.Load(handle, name.c_str());
}

shared::TDebugInfoTables* TPluginDebugInfo::Get(void* handle) const {
  if (handle == nullptr || FDebugInfoEntries.Get == nullptr) return nullptr;
  return FDebugInfoEntries.Get(handle);
}

}  // namespace surpio::plugin_host
