#pragma once
// A debug-information loader plug-in (kind 4).

#include <cstdint>
#include <string>

#include "shared/plugin_host/plugin.h"

namespace surpio::plugin_host {

struct TPluginDebugInfoEntries {
  shared::TGetFn* Get = nullptr;
  shared::TLoadFn* Load = nullptr;
};

class TPluginDebugInfo : public TPlugin {
 public:
  static constexpr std::uint32_t kKind = shared::kPluginKindDebugInfo;

  explicit TPluginDebugInfo(std::string fileName);
  ~TPluginDebugInfo() override;

  void Unload() noexcept override;

  [[nodiscard]] const TPluginDebugInfoEntries& DebugInfoEntries() const noexcept {
    return FDebugInfoEntries;
  }

  // Loads fileName (UTF-8) into the instance; the loader's result code, or
  // kDebugInfoLoadBadHandle without a call for a null handle or a missing export.
  [[nodiscard]] std::uint32_t LoadDebugInfo(void* handle, const std::string& fileName) const;
  // The tables of the instance's last successful load (owned by the instance
  // until its next load or Close); null for a null handle or a missing export.
  [[nodiscard]] shared::TDebugInfoTables* Get(void* handle) const;

 private:
  TPluginDebugInfoEntries FDebugInfoEntries;
};

}  // namespace surpio::plugin_host
