#pragma once
// One serial driver instance: a port, its settings and the receive buffer
// whose contents DataReceive hands out.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plugins/ttydriver/driver_settings.h"
#include "plugins/ttydriver/serial_port.h"

namespace surpio::ttydriver {

class TDriver {
 public:
  explicit TDriver(const TSettings& settings = {});

  // False when already open or the port cannot be opened and configured.
  [[nodiscard]] bool Connect();
  // Why the last Connect that tried to open the port failed; empty after one
  // that succeeded, and before any.
  [[nodiscard]] const std::optional<TPortFailureInfo>& ConnectError() const noexcept {
    return FConnectError;
  }
  // True when the port was open.
  bool Disconnect();
  [[nodiscard]] bool Connected() const noexcept { return FPort.IsOpen(); }

  // Discards unread input, then writes; with echo check every byte must come
  // back unchanged. False on a closed port, a write error or zero bytes.
  [[nodiscard]] bool DataSend(std::span<const std::uint8_t> data);

  // length > 0: exactly that many bytes within the time-out, else false.
  // length == 0: whatever is waiting (none is success); length is updated.
  // data points into the receive buffer, valid until the next call.
  [[nodiscard]] bool DataReceive(const std::uint8_t*& data, std::int32_t& length);

  [[nodiscard]] const TSettings& Settings() const noexcept { return FSettings; }
  [[nodiscard]] bool LoadSettingsText(std::string_view xml);
  // The text stays owned by the driver until the next SaveSettingsText.
  [[nodiscard]] const std::string& SaveSettingsText();

  // Rebuilt at creation, after a successful settings load, Connect and Disconnect.
  [[nodiscard]] const std::string& ConnectionDescription() const noexcept { return FDescription; }

  // Sends bytes in slices of at most 65535 within count * 20 ms; returns the
  // count sent, negated when the time ran out. Write errors throw.
  [[nodiscard]] std::int64_t SendBytes(std::span<const std::uint8_t> data);

 private:
  void RebuildDescription();
  [[nodiscard]] bool SendChecked(std::span<const std::uint8_t> data);
  [[nodiscard]] bool ReceiveChecked(const std::uint8_t*& data, std::int32_t& length);

  TSerialPort FPort;
  std::vector<std::uint8_t> FReceiveBuffer;
  bool FActiveEcho = false;
  std::int32_t FActiveReadTimeout = 500;
  std::int32_t FActiveInterByteTimeout = 5;
  std::string FDescription;
  std::optional<TPortFailureInfo> FConnectError;
  TSettings FSettings;
  std::string FSavedText;
};

}  // namespace surpio::ttydriver
