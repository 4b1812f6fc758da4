#pragma once
// A serial driver plug-in (kind 1). The runtime keeps drivers only for their
// description, identifier and configuration; the protocol plug-in drives one
// through the instance wrappers below.

#include <cstdint>
#include <string>

#include "shared/plugin_host/plugin.h"

namespace surpio::plugin_host {

struct TPluginDriverEntries {
  shared::TConnectFn* Connect = nullptr;
  shared::TGetConnectionDescriptionFn* GetConnectionDescription = nullptr;
  shared::TGetConnectionStatusFn* GetConnectionStatus = nullptr;
  shared::TDataSendFn* DataSend = nullptr;
  shared::TDataReceiveFn* DataReceive = nullptr;
  shared::TDisconnectFn* Disconnect = nullptr;
};

class TPluginDriver : public TPlugin {
 public:
  static constexpr std::uint32_t kKind = shared::kPluginKindDriver;

  explicit TPluginDriver(std::string fileName);
  ~TPluginDriver() override;

  void Unload() noexcept override;

  [[nodiscard]] const TPluginDriverEntries& DriverEntries() const noexcept {
    return FDriverEntries;
  }
  // Seconds to wait after a device reset: 2 until a Connect reads the
  // driver's property 1.
  [[nodiscard]] std::int32_t ResetDelay() const noexcept { return FResetDelay; }
  // Flags bit 18 of a driver of the right kind.
  [[nodiscard]] bool ReadableAfterReset() const noexcept { return FReadableAfterReset; }

  // Instance wrappers: false (or empty) for a null handle or a missing export.
  // Connect then takes ResetDelay from PropGet(handle, 1), whatever its result.
  bool Connect(void* handle);
  bool Disconnect(void* handle) const;
  [[nodiscard]] bool GetConnectionStatus(void* handle) const;
  [[nodiscard]] std::string GetConnectionDescription(void* handle) const;
  bool DataSend(void* handle, const std::uint8_t* data, std::uint32_t length) const;
  // data := the driver's receive buffer (valid until the next call on the
  // instance); length 0 asks for what is waiting.
  bool DataReceive(void* handle, const std::uint8_t*& data, std::int32_t& length) const;

 private:
  TPluginDriverEntries FDriverEntries;
  std::int32_t FResetDelay = 2;
  bool FReadableAfterReset = false;
};

}  // namespace surpio::plugin_host
