/*
 * Adapts one loaded protocol plug-in of the plug-in host to the TComProtocol interface that a
 * communication thread drives. The binding holds only a reference to the plug-in and keeps no
 * state of its own. Every instance call forwards the caller's handle, so one binding can serve
 * several instances at once.
 */
#pragma once
// The protocol binding of a communication thread over a loaded protocol
// plug-in of the plug-in host.

#include <memory>

#include "runtime/kernel/com_protocol.h"

namespace surpio::plugin_host {
// Only declared here: the class stores a reference, so the full definition is needed only by the
// source file.
class TPluginProtocol;
}

namespace surpio::runtime {

class TComPluginProtocol final : public TComProtocol {
 public:
  // plugin must outlive this object.
  explicit TComPluginProtocol(const plugin_host::TPluginProtocol& plugin) : FPlugin(plugin) {}

  // Gives back the exact plug-in object this binding forwards to.
  [[nodiscard]] const plugin_host::TPluginProtocol& Plugin() const noexcept { return FPlugin; }

  [[nodiscard]] std::string Description() const override;
  bool Open(void*& handle) override;
  bool Close(void* handle) override;
  bool SetCallbackTarget(void* handle, void* target) override;
  bool SetLogCallback(void* handle, shared::TPluginLogCallback callback) override;
  bool SetProgressCallback(void* handle, shared::TPluginProgressCallback callback) override;
  bool PropLoad(void* handle, const std::string& xml) override;
  [[nodiscard]] std::intptr_t PropGet(void* handle, std::uint32_t index) override;
  bool PropSet(void* handle, std::uint32_t index, std::intptr_t value) override;
  bool SetDriver(void* handle, const std::string& driverPath) override;
  bool DriverPropLoad(void* handle, const std::string& xml) override;
  bool OpenDriver(void* handle, bool reopen) override;
  bool Connect(void* handle) override;
  bool Disconnect(void* handle) override;
  [[nodiscard]] bool GetConnectionStatus(void* handle) override;
  [[nodiscard]] std::string GetConnectionDescription(void* handle) override;
  bool Info(void* handle, std::uint32_t systemId, std::vector<std::uint8_t>& record) override;
  bool Login(void* handle, std::uint32_t systemId, const std::string& user,
             const std::string& password) override;
  bool Reset(void* handle, std::uint32_t systemId) override;
  bool BootMode(void* handle, std::uint32_t systemId) override;
  bool DataRead(void* handle, std::uint32_t systemId, std::uint32_t address,
                std::span<std::uint8_t> buffer) override;
  bool DataWrite(void* handle, std::uint32_t systemId, std::uint32_t address,
                 std::span<const std::uint8_t> data, bool wait) override;
  bool Download(void* handle, std::uint32_t systemId, std::uint32_t address,
                std::span<const std::uint8_t> data) override;
  bool Upload(void* handle, std::uint32_t systemId, std::uint32_t address,
              std::span<std::uint8_t> buffer) override;
  bool Terminal(void* handle, std::uint32_t systemId, bool raw, std::span<const std::uint8_t> data,
                std::vector<std::uint8_t>& reply) override;

 private:
  // Because this member is a reference, the class cannot be copy- or move-assigned. Per-instance
  // state lives behind each handle, not in this object.
  const plugin_host::TPluginProtocol& FPlugin;
};

}  // namespace surpio::runtime
