#pragma once
// A device protocol plug-in (kind 2), driven by a communication thread.

#include <cstdint>
#include <string>

#include "shared/plugin_host/plugin.h"

namespace surpio::plugin_host {

struct TPluginProtocolEntries {
  shared::TBootModeFn* BootMode = nullptr;
  shared::TConnectFn* Connect = nullptr;
  shared::TGetConnectionDescriptionFn* GetConnectionDescription = nullptr;
  shared::TGetConnectionStatusFn* GetConnectionStatus = nullptr;
  // Looked up as "GetDriverID"; a protocol that exports DriverID leaves it
  // null, and nothing depends on it.
  shared::TDriverIDFn* GetDriverID = nullptr;
  shared::TDataReadFn* DataRead = nullptr;
  shared::TDataWriteFn* DataWrite = nullptr;
  shared::TDisconnectFn* Disconnect = nullptr;
  shared::TDownloadFn* Download = nullptr;
  shared::TDriverPropConfigFn* DriverPropConfig = nullptr;
  shared::TDriverPropLoadFn* DriverPropLoad = nullptr;
  shared::TDriverPropSaveFn* DriverPropSave = nullptr;
  shared::TInfoFn* Info = nullptr;
  shared::TLoginFn* Login = nullptr;
  shared::TResetFn* Reset = nullptr;
  shared::TOpenDriverFn* OpenDriver = nullptr;
  shared::TSetDriverFn* SetDriver = nullptr;
  shared::TTerminalFn* Terminal = nullptr;
  shared::TUploadFn* Upload = nullptr;
};

class TPluginProtocol : public TPlugin {
 public:
  static constexpr std::uint32_t kKind = shared::kPluginKindProtocol;

  explicit TPluginProtocol(std::string fileName);
  ~TPluginProtocol() override;

  void Unload() noexcept override;

  [[nodiscard]] const TPluginProtocolEntries& ProtocolEntries() const noexcept {
    return FProtocolEntries;
  }

  // Instance wrappers: false, an empty text or 0 for a null handle or a
  // missing export, without a call.
  bool BootMode(void* handle, std::uint32_t systemId) const;
  bool Connect(void* handle) const;
  bool Disconnect(void* handle) const;
  [[nodiscard]] bool GetConnectionStatus(void* handle) const;
  [[nodiscard]] std::string GetConnectionDescription(void* handle) const;
  // False without a call for a null buffer or data pointer.
  bool DataRead(void* handle, std::uint32_t systemId, std::uint32_t address, std::uint8_t* buffer,
                std::uint32_t length) const;
  bool DataWrite(void* handle, std::uint32_t systemId, std::uint32_t address,
                 const std::uint8_t* data, std::uint32_t length, bool wait) const;
  bool Download(void* handle, std::uint32_t systemId, std::uint32_t address,
                const std::uint8_t* data, std::uint32_t length) const;
  bool Upload(void* handle, std::uint32_t systemId, std::uint32_t address, std::uint8_t* buffer,
              std::uint32_t length) const;
  // False without a call for an empty text.
  bool DriverPropLoad(void* handle, const std::string& xml) const;
  // data := the target-information bytes, owned by the instance.
  bool Info(void* handle, std::uint32_t systemId, const std::uint8_t*& data,
            std::uint32_t& length) const;
  // A null user or password goes as "".
  bool Login(void* handle, std::uint32_t systemId, const char* user, const char* password) const;
  bool OpenDriver(void* handle, bool reopen) const;
  bool Reset(void* handle, std::uint32_t systemId) const;
  // driverPath in UTF-8; the plug-in gets it as UTF-16.
  bool SetDriver(void* handle, const std::string& driverPath) const;
  // reply := the answer, owned by the instance.
  bool Terminal(void* handle, std::uint32_t systemId, bool raw, const std::uint8_t* data,
                std::uint32_t length, const std::uint8_t*& reply, std::uint32_t& replyLength) const;

 private:
  TPluginProtocolEntries FProtocolEntries;
};

}  // namespace surpio::plugin_host
