#pragma once
// A firmware package codec plug-in (kind 3).

#include <cstdint>
#include <string>

#include "shared/plugin_host/plugin.h"

namespace surpio::plugin_host {

struct TPluginAppCodecEntries {
  shared::TDecodeFn* Decode = nullptr;
  shared::TEncodeFn* Encode = nullptr;
  shared::TGetDefaultExtensionFn* GetDefaultExtension = nullptr;
  shared::TGetFileFilterFn* GetFileFilter = nullptr;
};

class TPluginAppCodec : public TPlugin {
 public:
  static constexpr std::uint32_t kKind = shared::kPluginKindAppCodec;

  explicit TPluginAppCodec(std::string fileName);
  ~TPluginAppCodec() override;

  void Unload() noexcept override;

  [[nodiscard]] const TPluginAppCodecEntries& AppCodecEntries() const noexcept {
    return FAppCodecEntries;
  }

  // fileName in UTF-8. segments is cleared first and on success holds the
  // codec's count and array, owned by the instance until its next Decode or
  // Close: copy them before either. kCodecBadHandle without a call for a null
  // handle or a missing export.
  [[nodiscard]] std::int32_t Decode(void* handle, const std::string& fileName,
                                    shared::TAppSegments& segments) const;
  // Writes segments into fileName; same null-handle rule as Decode.
  [[nodiscard]] std::int32_t Encode(void* handle, const std::string& fileName,
                                    const shared::TAppSegments& segments) const;

 private:
  TPluginAppCodecEntries FAppCodecEntries;
};

}  // namespace surpio::plugin_host
