#pragma once
// What the protocol needs of a driver plug-in: the plug-in's own exports,
// bound. THostDriver binds a real library; tests put a scripted fake here.

#include <cstdint>
#include <span>
#include <string>

namespace surpio::prtkqs {

// Why a driver's Connect failed, as far as the driver can tell: a
// TDriverConnectError code of the plug-in interface and its detail text.
struct TConnectFailure {
  std::int32_t Reason = 0;
  std::string Detail;
};

class TDriverBinding {
 public:
  virtual ~TDriverBinding() = default;

  // The driver plug-in's identifier (empty when it has none).
  [[nodiscard]] virtual std::string Id() const = 0;
  // Opens a new driver instance into handle; false (and no call) when handle
  // already holds one.
  virtual bool Open(void*& handle) = 0;
  virtual bool Close(void* handle) = 0;
  virtual bool PropLoad(void* handle, const std::string& text) = 0;
  // text receives a copy of the driver's configuration text.
  virtual bool PropSave(void* handle, std::string& text) = 0;
  virtual bool PropConfig(void* handle, std::uint32_t value) = 0;
  // Also takes the reset delay from the driver (property 1), whatever the result.
  virtual bool Connect(void* handle) = 0;
  // Why the last Connect failed; Reason 0 when the driver cannot tell.
  [[nodiscard]] virtual TConnectFailure ConnectError(void* handle) = 0;
  virtual bool Disconnect(void* handle) = 0;
  [[nodiscard]] virtual bool GetConnectionStatus(void* handle) = 0;
  [[nodiscard]] virtual std::string GetConnectionDescription(void* handle) = 0;
  virtual bool DataSend(void* handle, std::span<const std::uint8_t> data) = 0;
  // data stays owned by the driver until its next call.
  virtual bool DataReceive(void* handle, const std::uint8_t*& data, std::int32_t& length) = 0;
  // Seconds to wait after a device reset (2 until a Connect read it).
  [[nodiscard]] virtual std::int32_t ResetDelay() const = 0;
  // The device's reply to a reset or boot-mode command can be read.
  [[nodiscard]] virtual bool ReadableAfterReset() const = 0;
};

}  // namespace surpio::prtkqs
