#pragma once
// TQVProject: the desktop's wrapper of one runtime project. Methods that
// return a handle hand out a new runtime view that the caller wraps at once
// in the class named beside the method (TQVDataItemList, TQVPluginList, ...).

#include <cstdint>
#include <string>

#include "desktop/binding/runtime_call.h"

namespace surpio::desk {

class TQVProject {
 public:
  // Wraps a project handle (not null), such as TQVProjectGroup::AddProject's.
  explicit TQVProject(void* handle) : FHandle(handle) {}
  // A new project of no list.
  explicit TQVProject(TNewRuntimeObject) : FHandle(kNewRuntimeObject) {}

  [[nodiscard]] void* Handle() const noexcept { return FHandle.Get(); }

  [[nodiscard]] void* AddDataItems();  // TQVDataItemList
  void BuildCollections();
  void CmdConnect();
  void CmdDisconnect();
  void CmdDownload(const std::string& packagePath);
  void CmdTargetInfo();
  // The bytes are copied during the call.
  void CmdWrite(std::int32_t address, const std::uint8_t* data, std::int32_t length);
  void CmdWriteAllParams();
  [[nodiscard]] std::int32_t GetConnectionFRC();
  [[nodiscard]] std::int32_t GetConnectionStatus();  // 0..7
  [[nodiscard]] std::string GetConnectionString();
  void SetDirectory(const std::string& folder);
  [[nodiscard]] std::int32_t GetIsCommandQueued();
  [[nodiscard]] std::int32_t GetIsDownloadInProgress();
  void SetDebugInfoFromTarget(std::int32_t fromTarget);
  [[nodiscard]] void* GetDrivers();  // TQVPluginList
  [[nodiscard]] void* GetProtocols();
  [[nodiscard]] void* GetApplicationCodecs();
  [[nodiscard]] void* GetDebugInfoLoaders();
  [[nodiscard]] void* GetCurrentProfile();  // TQVComProfile
  [[nodiscard]] void* GetTargetSystem();    // TQVTargetSystem

 private:
  detail::TOwnedHandle<TExportId::QVProjectCreate, TExportId::QVProjectDestroy> FHandle;
};

}  // namespace surpio::desk
