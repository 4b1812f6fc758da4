/*
 * Forwards the kernel's codec calls to the plug-in host's application codec. A null handle is
 * refused by Close, PropLoad and PropGet; Open, Decode, Encode and Description pass straight
 * through.
 */
#include "runtime/kernel/com_plugin_app_codec.h"

#include "shared/plugin_host/plugin_app_codec.h"

namespace surpio::runtime {

std::string TComPluginAppCodec::Description() const { return FPlugin.GetCachedDescription(); }

bool TComPluginAppCodec::Open(void*& handle) { return FPlugin.Open(handle); }

// A null handle closes nothing and gives false.
bool TComPluginAppCodec::Close(void* handle) { return handle != nullptr && FPlugin.Close(handle); }

// A null handle would reach the plug-in's default object: never from here.
bool TComPluginAppCodec::PropLoad(void* handle, const std::string& xml) {
  return handle != nullptr && FPlugin.PropLoad(handle, xml);
}

std::intptr_t TComPluginAppCodec::PropGet(void* handle, std::uint32_t index) {
  // A null handle reads as 0, whatever the index.
  return handle != nullptr ? FPlugin.PropGet(handle, index) : 0;
}

std::int32_t TComPluginAppCodec::Decode(void* handle, const std::string& fileName,
                                        shared::TAppSegments& segments) {
  return FPlugin.Decode(handle, fileName, segments);
}

std::int32_t TComPluginAppCodec::Encode(void* handle, const std::string& fileName,
                                        const shared::TAppSegments& segments) {
  return FPlugin.Encode(handle, fileName, segments);
}

}  // namespace surpio::runtime
