#pragma once
// The protocol's driver binding through the plug-in host: the host's
// TPluginDriver loads the driver library and binds its exports; this only
// puts it behind TDriverBinding, which tests fill with a scripted fake.

#include <string>

#include "plugins/prtkqs/driver_binding.h"
#include "shared/plugin_host/plugin_driver.h"

namespace surpio::prtkqs {

class THostDriver final : public TDriverBinding {
 public:
  // Loads the library at path as given. Throws Error with the loader's text
  // when it does not load, InvalidArgument when it is not a driver plug-in.
  explicit THostDriver(const std::string& path);

  [[nodiscard]] std::string Id() const override { return FDriver.GetCachedId(); }
  bool Open(void*& handle) override { return FDriver.Open(handle); }
  bool Close(void* handle) override { return FDriver.Close(handle); }
  bool PropLoad(void* handle, const std::string& text) override {
    return FDriver.PropLoad(handle, text);
  }
  bool PropSave(void* handle, std::string& text) override { return FDriver.PropSave(handle, text); }
  bool PropConfig(void* handle, std::uint32_t value) override {
    return FDriver.PropConfig(handle, value);
  }
  bool Connect(void* handle) override { return FDriver.Connect(handle); }
  // Asks the driver only when it exports GetConnectError.
  [[nodiscard]] TConnectFailure ConnectError(void* handle) override;
  bool Disconnect(void* handle) override { return FDriver.Disconnect(handle); }
  [[nodiscard]] bool GetConnectionStatus(void* handle) override {
    return FDriver.GetConnectionStatus(handle);
  }
  [[nodiscard]] std::string GetConnectionDescription(void* handle) override {
    return FDriver.GetConnectionDescription(handle);
  }
  bool DataSend(void* handle, std::span<const std::uint8_t> data) override;
  bool DataReceive(void* handle, const std::uint8_t*& data, std::int32_t& length) override {
    return FDriver.DataReceive(handle, data, length);
  }
  [[nodiscard]] std::int32_t ResetDelay() const override { return FDriver.ResetDelay(); }
  [[nodiscard]] bool ReadableAfterReset() const override { return FDriver.ReadableAfterReset(); }

 private:
  // The host's driver class, plus the optional driver exports that only the
  // protocol calls.
  class TDriverPlugin final : public plugin_host::TPluginDriver {
   public:
    explicit TDriverPlugin(const std::string& path);
    void Unload() noexcept override;
    [[nodiscard]] shared::TGetConnectErrorFn* GetConnectError() const noexcept {
      return FGetConnectError;
    }

   private:
    shared::TGetConnectErrorFn* FGetConnectError = nullptr;
  };

  TDriverPlugin FDriver;
};

}  // namespace surpio::prtkqs
