#pragma once
// A protocol plug-in as a communication thread drives it: the plug-in's
// instance calls, each taking the handle that Open gave. The thread attaches
// one such object at a time and never owns it; the object must outlive its
// attachment.
//
// Threads: a thread's worker makes every instance call (the host reads the
// connection state and description the worker kept, TComThread::
// RefreshProtocolState); several workers may call one object, each with its
// own instance. Description may be called from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shared/plugin/plugin_interface.h"

namespace surpio::runtime {

class TComProtocol {
 public:
  virtual ~TComProtocol() = default;

  // The plug-in's description (UTF-8); names the protocol in its messages.
  [[nodiscard]] virtual std::string Description() const = 0;

  // Only while handle is null: handle := a new instance; true when one came.
  virtual bool Open(void*& handle) = 0;
  virtual bool Close(void* handle) = 0;
  virtual bool SetCallbackTarget(void* handle, void* target) = 0;
  virtual bool SetLogCallback(void* handle, shared::TPluginLogCallback callback) = 0;
  virtual bool SetProgressCallback(void* handle, shared::TPluginProgressCallback callback) = 0;
  virtual bool PropLoad(void* handle, const std::string& xml) = 0;
  [[nodiscard]] virtual std::intptr_t PropGet(void* handle, std::uint32_t index) = 0;
  virtual bool PropSet(void* handle, std::uint32_t index, std::intptr_t value) = 0;

  // The driver the instance loads: its library path (UTF-8) and settings.
  virtual bool SetDriver(void* handle, const std::string& driverPath) = 0;
  virtual bool DriverPropLoad(void* handle, const std::string& xml) = 0;
  virtual bool OpenDriver(void* handle, bool reopen) = 0;

  virtual bool Connect(void* handle) = 0;
  virtual bool Disconnect(void* handle) = 0;
  [[nodiscard]] virtual bool GetConnectionStatus(void* handle) = 0;
  [[nodiscard]] virtual std::string GetConnectionDescription(void* handle) = 0;

  // record := a copy of the target-information bytes.
  virtual bool Info(void* handle, std::uint32_t systemId, std::vector<std::uint8_t>& record) = 0;
  virtual bool Login(void* handle, std::uint32_t systemId, const std::string& user,
                     const std::string& password) = 0;
  virtual bool Reset(void* handle, std::uint32_t systemId) = 0;
  virtual bool BootMode(void* handle, std::uint32_t systemId) = 0;
  // Reads buffer.size() bytes at address.
  virtual bool DataRead(void* handle, std::uint32_t systemId, std::uint32_t address,
                        std::span<std::uint8_t> buffer) = 0;
  virtual bool DataWrite(void* handle, std::uint32_t systemId, std::uint32_t address,
                         std::span<const std::uint8_t> data, bool wait) = 0;
  virtual bool Download(void* handle, std::uint32_t systemId, std::uint32_t address,
                        std::span<const std::uint8_t> data) = 0;
  virtual bool Upload(void* handle, std::uint32_t systemId, std::uint32_t address,
                      std::span<std::uint8_t> buffer) = 0;
  // reply := a copy of the answer.
  virtual bool Terminal(void* handle, std::uint32_t systemId, bool raw,
                        std::span<const std::uint8_t> data, std::vector<std::uint8_t>& reply) = 0;
};

}  // namespace surpio::runtime
