#pragma once
// One protocol instance: settings, the driver plug-in it loaded, and the
// device commands framed with a CRC-16 over that driver.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/prtkqs/driver_binding.h"
#include "plugins/prtkqs/messages.h"
#include "plugins/prtkqs/protocol_settings.h"
#include "shared/base/hex_text.h"
#include "shared/plugin/plugin_interface.h"

namespace surpio::prtkqs {

// Command bytes; a reply starts with the command byte minus kReplyOffset.
inline constexpr std::uint8_t kCmdInfo = 0xF0;
inline constexpr std::uint8_t kCmdRead = 0xF1;
inline constexpr std::uint8_t kCmdWrite = 0xF2;
inline constexpr std::uint8_t kCmdLogin = 0xF3;
inline constexpr std::uint8_t kCmdInfoAddressed = 0xF4;
inline constexpr std::uint8_t kCmdReset = 0xF7;
inline constexpr std::uint8_t kCmdUpload = 0xFA;
inline constexpr std::uint8_t kCmdTerminal = 0xFC;
inline constexpr std::uint8_t kCmdDownload = 0xFE;
inline constexpr std::uint8_t kReplyOffset = 0x40;
inline constexpr std::uint8_t kResetSubCode = 0x2C;
inline constexpr std::uint8_t kBootModeSubCode = 0x37;

class TProtocol {
 public:
  explicit TProtocol(const TProtocolSettings& settings = {});
  // Closes an open driver instance before the driver library goes.
  ~TProtocol();
  TProtocol(const TProtocol&) = delete;
  TProtocol& operator=(const TProtocol&) = delete;

  // ---- configuration -------------------------------------------------------
  [[nodiscard]] TProtocolSettings& Settings() noexcept { return FSettings; }
  [[nodiscard]] const TProtocolSettings& Settings() const noexcept { return FSettings; }
  [[nodiscard]] bool LoadSettingsText(std::string_view xml);
  // Kept by the instance until the next call.
  [[nodiscard]] const std::string& SaveSettingsText();
  // Index 2: the driver's reset delay (0 without a driver); others 0.
  [[nodiscard]] std::intptr_t PropGet(std::uint32_t index) const;
  // 1 traffic log, 3 device-address byte, 4 virtual offset; others false.
  bool PropSet(std::uint32_t index, std::intptr_t value);
  void SetCallbackTarget(void* target) noexcept { FCallbackTarget = target; }
  void SetLogCallback(shared::TPluginLogCallback callback) noexcept { FLogCallback = callback; }
  void SetProgressCallback(shared::TPluginProgressCallback callback) noexcept {
    FProgressCallback = callback;
  }
  [[nodiscard]] std::uint32_t VirtualOffset() const noexcept { return FVirtualOffset; }
  [[nodiscard]] bool TrafficLog() const noexcept { return FTrafficLog; }
  [[nodiscard]] bool DeviceAddressInFrames() const noexcept { return FDeviceAddress; }

  // ---- driver --------------------------------------------------------------
  // Drops the current driver, then loads the library at path through the
  // plug-in host (none when the path is empty). False when no driver library
  // is bound afterwards, also for a library that is not a serial driver.
  bool SetDriver(const std::string& path);
  // Takes a bound driver in place of the current one (SetDriver and tests).
  void AttachDriver(std::unique_ptr<TDriverBinding> driver);
  [[nodiscard]] bool HasDriver() const noexcept { return FDriver != nullptr; }
  [[nodiscard]] bool HasDriverInstance() const noexcept { return FDriverHandle != nullptr; }
  bool OpenDriver(bool reopen);
  bool DriverPropLoad(const std::string& text);
  // The driver's configuration text, kept by the instance until the next call.
  [[nodiscard]] const std::string* DriverPropSave();
  bool DriverPropConfig(std::uint32_t value);
  [[nodiscard]] std::string DriverId() const;

  bool Connect();
  bool Disconnect();
  [[nodiscard]] bool GetConnectionStatus();
  [[nodiscard]] std::string ConnectionDescription();

  // ---- commands (false on failure, after the error delay) ------------------
  bool DataRead(std::uint32_t systemId, std::uint32_t address, std::span<std::uint8_t> buffer);
  bool Upload(std::uint32_t systemId, std::uint32_t address, std::span<std::uint8_t> buffer);
  bool DataWrite(std::uint32_t systemId, std::uint32_t address, std::span<const std::uint8_t> data,
                 bool wait);
  bool Download(std::uint32_t systemId, std::uint32_t address, std::span<const std::uint8_t> data);
  bool Reset(std::uint32_t systemId);
  bool BootMode(std::uint32_t systemId);
  bool Login(std::uint32_t systemId, std::string_view user, std::string_view password);
  // The rewritten target-information record; valid until the next call.
  bool ReadTargetInfo(std::uint32_t systemId, std::span<const std::uint8_t>& record);
  // The reply data; valid until the next call.
  bool Terminal(std::uint32_t systemId, std::span<const std::uint8_t> data,
                std::span<const std::uint8_t>& reply, bool raw);

  // ---- frame primitives ----------------------------------------------------
  void AppendByte(std::uint8_t value) { FFrame.push_back(value); }
  void AppendBytes(std::span<const std::uint8_t> bytes) {
    FFrame.insert(FFrame.end(), bytes.begin(), bytes.end());
  }
  void ClearFrame() noexcept;
  bool SendFrame(bool withCrc);
  bool ReceiveFrame(const std::uint8_t*& data, std::int32_t count, bool check);
  [[nodiscard]] const std::vector<std::uint8_t>& Frame() const noexcept { return FFrame; }

  // Logs through the log callback, when one is set.
  void Log(std::uint8_t level, const std::string& text) const;

 private:
  [[nodiscard]] std::size_t ChunkSize() const noexcept;
  void AppendU16(std::uint16_t value);
  void AppendAddress(std::uint32_t address);
  void AppendDeviceByte(std::uint32_t systemId);
  // cmd, [dev], the chunk size and the address: the head of a block frame.
  void StartBlockFrame(std::uint8_t cmd, std::uint32_t systemId, std::size_t size,
                       std::uint32_t address);
  bool ReadBlock(std::uint32_t systemId, std::uint32_t address, std::span<std::uint8_t> buffer,
                 std::uint8_t cmd);
  bool WriteBlock(std::uint32_t systemId, std::uint32_t address, std::span<const std::uint8_t> data,
                  std::uint8_t cmd, bool wait);
  bool SendResetCommand(std::uint32_t systemId, std::uint8_t subCode);
  // Reads the one-byte reply code; a wrong one logs the bad response.
  enum class TReplyCode { Ok, NotRead, Wrong };
  TReplyCode ReadReplyCode(std::uint8_t cmd);
  bool ExpectReplyCode(std::uint8_t cmd);
  bool ReadTargetInfoOnce(std::uint32_t systemId, std::span<const std::uint8_t>& record);
  enum class TStep { Ok, Failed, FailedQuietly };
  TStep TerminalOnce(std::uint32_t systemId, std::span<const std::uint8_t> data, bool raw);
  void ErrorDelay() const;
  // The log line for a failed driver Connect: the driver's reason when it can
  // tell one, else the plain connect failure.
  [[nodiscard]] std::string ConnectFailureText();
  void CloseDriverInstance() noexcept;

  void* FCallbackTarget = nullptr;
  std::unique_ptr<TDriverBinding> FDriver;
  void* FDriverHandle = nullptr;
  std::string FDriverConfig;
  std::vector<std::uint8_t> FInfoBuffer;
  shared::TPluginLogCallback FLogCallback = nullptr;
  shared::TPluginProgressCallback FProgressCallback = nullptr;  // kept, never called
  std::vector<std::uint8_t> FTerminalBuffer;
  std::string FSettingsText;
  std::string FDriverSettingsText;
  std::uint32_t FVirtualOffset = 0;
  std::uint16_t FCrc = 0;
  bool FTrafficLog = false;
  bool FDeviceAddress = false;
  std::vector<std::uint8_t> FFrame;
  // Frame bytes [from, to) that the traffic log masks (the log-in password).
  std::size_t FMaskFrom = 0;
  std::size_t FMaskTo = 0;
  TProtocolSettings FSettings;
};

// The traffic log writes bytes with the base routine.
using shared::HexDump;

}  // namespace surpio::prtkqs
