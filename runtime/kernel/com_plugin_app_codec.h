#pragma once
// The codec binding of the communication kernel over a loaded application
// codec plug-in of the plug-in host.

#include "runtime/kernel/com_app_codec.h"

namespace surpio::plugin_host {
class TPluginAppCodec;
}

namespace surpio::runtime {

class TComPluginAppCodec final : public TComAppCodec {
 public:
  // plugin must outlive this object.
  explicit TComPluginAppCodec(const plugin_host::TPluginAppCodec& plugin) : FPlugin(plugin) {}

  [[nodiscard]] const plugin_host::TPluginAppCodec& Plugin() const noexcept { return FPlugin; }

  [[nodiscard]] std::string Description() const override;
  bool Open(void*& handle) override;
  bool Close(void* handle) override;
  bool PropLoad(void* handle, const std::string& xml) override;
  [[nodiscard]] std::intptr_t PropGet(void* handle, std::uint32_t index) override;
  [[nodiscard]] std::int32_t Decode(void* handle, const std::string& fileName,
                                    shared::TAppSegments& segments) override;
  [[nodiscard]] std::int32_t Encode(void* handle, const std::string& fileName,
                                    const shared::TAppSegments& segments) override;

 private:
  const plugin_host::TPluginAppCodec& FPlugin;
};

}  // namespace surpio::runtime
