/*
 * Adds the firmware package codec exports to a plug-in of the codec kind and wraps Decode and
 * Encode so that the caller's UTF-8 file name reaches the library as UTF-16. The constructor binds
 * four exports only when the base reports that kind, then marks the object loaded. Otherwise the
 * entries stay null, and both wrappers answer kCodecBadHandle.
 */
#include "shared/plugin_host/plugin_app_codec.h"

#include <utility>

#include "shared/plugin/utf16.h"

namespace surpio::plugin_host {

TPluginAppCodec::TPluginAppCodec(std::string fileName) : TPlugin(std::move(fileName)) {
  // A library of another kind, or none at all, leaves Loaded() false and every codec entry null.
  if (!KindMatches(kKind)) return;
  FAppCodecEntries.Decode = Bind<shared::TDecodeFn>("Decode");
  FAppCodecEntries.Encode = Bind<shared::TEncodeFn>("Encode");
  FAppCodecEntries.GetDefaultExtension =
      Bind<shared::TGetDefaultExtensionFn>("GetDefaultExtension");
  FAppCodecEntries.GetFileFilter = Bind<shared::TGetFileFilterFn>("GetFileFilter");
  MarkLoaded();
}

TPluginAppCodec::~TPluginAppCodec() { TPluginAppCodec::Unload(); }

void TPluginAppCodec::Unload() noexcept {
  FAppCodecEntries = TPluginAppCodecEntries{};
  TPlugin::Unload();
}

std::int32_t TPluginAppCodec::Decode(void* handle, const std::string& fileName,
                                     shared::TAppSegments& segments) const {
  // Clearing before the guard means even a refused call leaves no array from an earlier Decode in
  // segments.
  segments.Count = 0;
  segments.Segments = nullptr;
  if (handle == nullptr || FAppCodecEntries.Decode == nullptr) return shared::kCodecBadHandle;
  // The converted name is held in a local so its buffer lives until the export returns.
  const std::u16string name = shared::Utf8ToUtf16(fileName);
  return FAppCodecEntries.Decode(handle, name.c_str(), &segments);
}

std::int32_t TPluginAppCodec::Encode(void* handle, const std::string& fileName,
                                     const shared::TAppSegments& segments) const {
  if (handle == nullptr || FAppCodecEntries.Encode == nullptr) return shared::kCodecBadHandle;
  const std::u16string name = shared::Utf8ToUtf16(fileName);
  return FAppCodecEntries.Encode(handle, name.c_str(), &segments);
}

}  // namespace surpio::plugin_host
