#pragma once
// TQVPluginList: the desktop's wrapper of a runtime view of one plug-in list.
// Destroying it drops the view; the plug-ins stay loaded.

#include <cstdint>
#include <string>

#include "desktop/binding/runtime_call.h"

namespace surpio::desk {

class TQVPluginList {
 public:
  // Wraps a plug-in list view (not null), such as TQVProject::GetDrivers's.
  explicit TQVPluginList(void* handle) : FHandle(handle) {}
  // A new view of no list.
  explicit TQVPluginList(TNewRuntimeObject) : FHandle(kNewRuntimeObject) {}

  [[nodiscard]] void* Handle() const noexcept { return FHandle.Get(); }

  // The entry's index, below 0 when the library does not load, is of another
  // kind or has no identifier (no failure).
  [[nodiscard]] std::int32_t Add(const std::string& libraryPath);
  // Below 0 when no plug-in has the identifier.
  [[nodiscard]] std::int32_t Find(const std::string& id);
  std::int32_t LoadConfig(std::int32_t index, const std::string& config);
  std::int32_t LocalizationLoad(std::int32_t index, const std::string& xml);
  // The configuration text into config (emptied first); returns the export's
  // result number, also when the text is empty.
  std::int32_t SaveConfig(std::int32_t index, std::string& config);
  std::int32_t Select(std::int32_t index);
  [[nodiscard]] std::int32_t GetCount();
  [[nodiscard]] std::string GetId(std::int32_t index);

 private:
  detail::TOwnedHandle<TExportId::QVPluginListCreate, TExportId::QVPluginListDestroy> FHandle;
};

}  // namespace surpio::desk
