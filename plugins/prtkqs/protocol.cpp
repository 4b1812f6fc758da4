/*
 * Drives a device over a bound driver by building command frames in FFrame, appending a CRC-16,
 * and reading replies. SendFrame computes the CRC over the frame and then resets FCrc to the start
 * value. Every later ReceiveFrame folds the bytes it reads into FCrc, so the final checked read
 * compares against a CRC that covers the reply code, any length bytes and the data. Connect opens
 * the driver instance lazily and sets the virtual offset, which DataRead and DataWrite add to
 * addresses. Each public command waits ErrorDelay on failure.
 */
#include "plugins/prtkqs/protocol.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "plugins/prtkqs/host_driver.h"
#include "shared/base/byte_order.h"
#include "shared/base/crc16.h"
#include "shared/base/error.h"
#include "shared/plugin/utf16.h"
#include "shared/target_info/target_system.h"

namespace surpio::prtkqs {

namespace {

// Levels passed to the log callback; traffic lines are logged only while FTrafficLog is set.
constexpr std::uint8_t kLevelError = 1;
constexpr std::uint8_t kLevelWarning = 2;
constexpr std::uint8_t kLevelTraffic = 5;
// Used as FMaskTo so the mask runs past any frame end and also covers the CRC that SendFrame
// appends later.
constexpr std::size_t kMaskToEnd = std::numeric_limits<std::size_t>::max();

// Command label for the BadResponse message; an unknown command gives an empty label.
std::string_view CommandName(std::uint8_t cmd) noexcept {
  switch (cmd) {
    case kCmdRead:
      return "read";
    case kCmdUpload:
      return "upload";
    case kCmdWrite:
      return "write";
    case kCmdDownload:
      return "download";
    case kCmdLogin:
      return "login";
    case kCmdReset:
      return "reset";
    case kCmdInfo:
    case kCmdInfoAddressed:
      return "target info";
    case kCmdTerminal:
      return "terminal";
    default:
      return "";
  }
}

// The target-information features word in the kernel's terms, composed from the
// device's command word and its own features; every other bit is dropped.
std::uint32_t KernelFeatures(std::uint32_t commandWord, std::uint32_t features) noexcept {
  // Reset is always reported, and download can come from either word. Example: commandWord 0x5
  // with features 0x02 gives Reset, Read, Download and Terminal.
  std::uint32_t f = shared::kFeatureReset;
  if (commandWord & 0x1) f |= shared::kFeatureRead;
  if (commandWord & 0x2) f |= shared::kFeatureWrite;
  if (commandWord & 0x4) f |= shared::kFeatureDownload;
  if (commandWord & 0x8) f |= shared::kFeatureUpload;
  if (features & 0x01) f |= shared::kFeatureAppRunning;
  if (features & 0x02) f |= shared::kFeatureTerminal;
  if (features & 0x04) f |= shared::kFeatureDownload;
  if (features & 0x10) f |= shared::kFeatureLoginRequired;
  if (features & 0x20) f |= shared::kFeatureBootLoader;
  if (features & 0x40) f |= shared::kFeatureDeviceAddress;
  return f;
}

}  // namespace

TProtocol::TProtocol(const TProtocolSettings& settings) : FSettings(settings) {}

// Runs before the members are destroyed, so FDriver is still alive when its instance is closed.
TProtocol::~TProtocol() { CloseDriverInstance(); }

// The handle is cleared even when Close throws or no driver is bound, so a second call does
// nothing.
void TProtocol::CloseDriverInstance() noexcept {
  if (FDriver != nullptr && FDriverHandle != nullptr) {
    try {
      FDriver->Close(FDriverHandle);
    } catch (...) {  // NOLINT: a driver fault must not stop the teardown
    }
  }
  FDriverHandle = nullptr;
}

// The text is converted to UTF-16; the callback gets a pointer that is valid only during the call.
void TProtocol::Log(std::uint8_t level, const std::string& text) const {
  if (FLogCallback == nullptr) return;
  const std::u16string wide = shared::Utf8ToUtf16(text);
  FLogCallback(FCallbackTarget, level, wide.c_str());
}

// The wait is capped at kMaxErrorDelayMs; a setting of 0 returns at once.
void TProtocol::ErrorDelay() const {
  const std::uint32_t ms = std::min(FSettings.ErrorDelay, kMaxErrorDelayMs);
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- configuration -----------------------------------------------------------

bool TProtocol::LoadSettingsText(std::string_view xml) {
  // Parses straight into FSettings; the result says whether parsing succeeded.
  return LoadProtocolSettings(xml, FSettings);
}

const std::string& TProtocol::SaveSettingsText() {
  // The returned reference points into FSettingsText and changes on the next call.
  FSettingsText = SaveProtocolSettings(FSettings);
  return FSettingsText;
}

std::intptr_t TProtocol::PropGet(std::uint32_t index) const {
  if (index == 2) return FDriver != nullptr ? FDriver->ResetDelay() : 0;
  return 0;
}

bool TProtocol::PropSet(std::uint32_t index, std::intptr_t value) {
  switch (index) {
    case 1:
      // Only the low byte is tested, so 0x100 turns the traffic log off.
      FTrafficLog = static_cast<std::uint8_t>(value) != 0;
      return true;
    case 3:
      FDeviceAddress = static_cast<std::uint8_t>(value) != 0;
      return true;
    case 4:
      // Index 4 reports success in every mode but is stored only in mode 1; Connect overwrites the
      // offset, so it must be set after Connect.
      if (FSettings.VirtualAddressing == 1) FVirtualOffset = static_cast<std::uint32_t>(value);
      return true;
    default:
      return false;
  }
}

// ---- driver ------------------------------------------------------------------

void TProtocol::AttachDriver(std::unique_ptr<TDriverBinding> driver) {
  // The instance is closed while the old driver still exists, and the remembered configuration is
  // dropped so it is not loaded into the new driver.
  CloseDriverInstance();
  FDriver = std::move(driver);
  FDriverConfig.clear();
}

bool TProtocol::SetDriver(const std::string& path) {
  // The old driver goes first, so a failed load leaves no driver; only shared::Error is caught and
  // logged, and any other exception propagates.
  AttachDriver(nullptr);
  if (path.empty()) return false;
  try {
    AttachDriver(std::make_unique<THostDriver>(path));
  } catch (const shared::Error& e) {
    Log(kLevelError, e.what());
    return false;
  }
  return true;
}

bool TProtocol::OpenDriver(bool reopen) {
  if (FDriver == nullptr) return false;
  // Without reopen, an existing instance is kept and its configuration is not loaded again.
  if (reopen && FDriverHandle != nullptr) CloseDriverInstance();
  if (FDriverHandle != nullptr) return true;
  if (!FDriver->Open(FDriverHandle)) {
    FDriverHandle = nullptr;
    return false;
  }
  // A fresh instance gets the last remembered configuration; a failed load is ignored.
  if (!FDriverConfig.empty()) (void)FDriver->PropLoad(FDriverHandle, FDriverConfig);
  return true;
}

bool TProtocol::DriverPropLoad(const std::string& text) {
  // Remembered before the checks, so the next open applies it even when no driver or instance
  // exists yet; the handle passed may be null.
  FDriverConfig = text;
  if (FDriver == nullptr) return false;
  return FDriver->PropLoad(FDriverHandle, text);
}

const std::string* TProtocol::DriverPropSave() {
  if (FDriver == nullptr) return nullptr;
  if (!FDriver->PropSave(FDriverHandle, FDriverSettingsText)) return nullptr;
  // A successful save becomes the configuration loaded into future instances.
  FDriverConfig = FDriverSettingsText;
  return &FDriverSettingsText;
}

bool TProtocol::DriverPropConfig(std::uint32_t value) {
  return FDriver != nullptr && FDriver->PropConfig(FDriverHandle, value);
}

std::string TProtocol::DriverId() const {
  return FDriver != nullptr ? FDriver->Id() : std::string();
}

bool TProtocol::Connect() {
  if (FDriver == nullptr) {
    Log(kLevelError, MessageText(TMessage::NoDriver));
    return false;
  }
  // Opens the instance as OpenDriver does, so Connect works without an earlier OpenDriver call.
  if (FDriverHandle == nullptr) {
    if (!FDriver->Open(FDriverHandle)) {
      FDriverHandle = nullptr;
      // The handle is null here, so the description is empty.
      Log(kLevelError, FormatMessage(TMessage::Connect, ConnectionDescription()));
      return false;
    }
    if (!FDriverConfig.empty()) (void)FDriver->PropLoad(FDriverHandle, FDriverConfig);
  }
  if (!FDriver->Connect(FDriverHandle)) {
    Log(kLevelError, ConnectFailureText());
    return false;
  }
  // Mode 2 starts at BaseAddress; every other mode resets the offset to 0, including a value set
  // through PropSet index 4.
  FVirtualOffset = FSettings.VirtualAddressing == 2 ? FSettings.BaseAddress : 0;
  return true;
}

std::string TProtocol::ConnectFailureText() {
  // Called only from Connect, after FDriver has been checked for null.
  const TConnectFailure failure = FDriver->ConnectError(FDriverHandle);
  const std::string description = ConnectionDescription();
  switch (failure.Reason) {
    case shared::kConnectErrorNoPort:
      return MessageText(TMessage::NoPort);
    case shared::kConnectErrorNotFound:
      return FormatMessage(TMessage::PortNotFound, description);
    case shared::kConnectErrorAccess:
      if (failure.Detail.empty()) return FormatMessage(TMessage::PortAccess, description);
      return FormatMessage(TMessage::PortAccessGroup, description, failure.Detail);
    case shared::kConnectErrorBusy:
      return FormatMessage(TMessage::PortBusy, description);
    case shared::kConnectErrorNotSerial:
      return FormatMessage(TMessage::PortNotSerial, description);
    case shared::kConnectErrorOther:
      if (!failure.Detail.empty()) {
        return FormatMessage(TMessage::PortFailed, description, failure.Detail);
      }
      break;
    default:
      break;
  }
  // The other-failure case without a detail, and any unknown reason, fall back to the plain
  // connect message.
  return FormatMessage(TMessage::Connect, description);
}

bool TProtocol::Disconnect() {
  if (FDriver == nullptr) {
    Log(kLevelError, MessageText(TMessage::NoDriver));
    return false;
  }
  // The handle is passed as it is, possibly null when no instance was opened.
  const bool ok = FDriver->Disconnect(FDriverHandle);
  if (!ok) Log(kLevelError, FormatMessage(TMessage::Disconnect, ConnectionDescription()));
  return ok;
}

bool TProtocol::GetConnectionStatus() {
  return FDriver != nullptr && FDriverHandle != nullptr &&
         FDriver->GetConnectionStatus(FDriverHandle);
}

std::string TProtocol::ConnectionDescription() {
  if (FDriver == nullptr || FDriverHandle == nullptr) return {};
  return FDriver->GetConnectionDescription(FDriverHandle);
}

// ---- frame primitives ----------------------------------------------------------

std::size_t TProtocol::ChunkSize() const noexcept {
  return std::max<std::size_t>(FSettings.MaxMsgSize, 1);  // a zero size would never advance
}

void TProtocol::ClearFrame() noexcept {
  FFrame.clear();
  FMaskFrom = 0;
  FMaskTo = 0;
}

// Two bytes, low byte first.
void TProtocol::AppendU16(std::uint16_t value) { shared::AppendLe(FFrame, value, 2); }

void TProtocol::AppendAddress(std::uint32_t address) {
  // Address widths outside 1 to 4 are clamped: range 3 writes 0x00123456 as 56 34 12, and range 0
  // writes one byte.
  const std::uint32_t range = std::clamp<std::uint32_t>(FSettings.AddressRange, 1, 4);
  shared::AppendLe(FFrame, address, range);
}

void TProtocol::AppendDeviceByte(std::uint32_t systemId) {
  // Adds the low byte of systemId, and only while device-address framing is on.
  if (FDeviceAddress) AppendByte(static_cast<std::uint8_t>(systemId));
}

bool TProtocol::SendFrame(bool withCrc) {
  if (FDriver == nullptr) {
    Log(kLevelError, MessageText(TMessage::NoDriver));
    return false;
  }
  // The CRC covers the whole frame as built and is appended low byte first.
  if (withCrc) {
    FCrc = FSettings.CrcStart;
    for (const std::uint8_t b : FFrame) shared::Crc16Update(b, FCrc, FSettings.CrcPolynomial);
    AppendU16(FCrc);
  }
  // Reset for every send, with or without a CRC, so the reply check starts from scratch.
  FCrc = FSettings.CrcStart;
  if (FTrafficLog && !FFrame.empty()) {
    Log(kLevelTraffic, "Writing " + std::to_string(FFrame.size()) +
                           " bytes: " + HexDump(FFrame, FMaskFrom, FMaskTo));
  }
  if (!FDriver->DataSend(FDriverHandle, FFrame)) {
    Log(kLevelWarning, FormatMessage(TMessage::WriteToDriver, ConnectionDescription()));
    return false;
  }
  return true;
}

// FCrc carries across calls: a read reply first takes the code byte unchecked, then size+2 bytes
// checked. The CRC compared there therefore covers the code byte and the data.
bool TProtocol::ReceiveFrame(const std::uint8_t*& data, std::int32_t count, bool check) {
  data = nullptr;
  if (FDriver == nullptr) {
    Log(kLevelError, MessageText(TMessage::NoDriver));
    return false;
  }
  const std::uint8_t* received = nullptr;
  std::int32_t length = count;
  // A driver that reports success with fewer bytes than asked is a failed read too.
  const bool ok = FDriver->DataReceive(FDriverHandle, received, length) &&
                  (count == 0 || (received != nullptr && length == count));
  if (!ok) {
    Log(kLevelWarning, FormatMessage(TMessage::ReadFromDriver, ConnectionDescription()));
    return false;
  }
  if (FTrafficLog && length > 0) {
    Log(kLevelTraffic, "Reading " + std::to_string(length) +
                           " bytes: " + HexDump({received, static_cast<std::size_t>(length)}));
  }
  const std::int32_t n = check ? length - 2 : length;
  // A checked read shorter than 2 bytes fails here without a log line.
  if (n < 0) return false;
  for (std::int32_t i = 0; i < n; ++i)
    shared::Crc16Update(received[i], FCrc, FSettings.CrcPolynomial);
  // The last two bytes, low byte first, must equal the CRC accumulated since the last send.
  if (check && shared::LoadLe({received + n, 2}, 2) != FCrc) {
    Log(kLevelWarning, MessageText(TMessage::BadCrc));
    return false;
  }
  data = received;
  return true;
}

TProtocol::TReplyCode TProtocol::ReadReplyCode(std::uint8_t cmd) {
  const std::uint8_t* reply = nullptr;
  if (!ReceiveFrame(reply, 1, false)) return TReplyCode::NotRead;
  // Example: kCmdRead 0xF1 expects the reply code 0xB1. A failed read was already logged by
  // ReceiveFrame.
  if (reply[0] != static_cast<std::uint8_t>(cmd - kReplyOffset)) {
    Log(kLevelWarning, FormatMessage(TMessage::BadResponse, CommandName(cmd)));
    return TReplyCode::Wrong;
  }
  return TReplyCode::Ok;
}

bool TProtocol::ExpectReplyCode(std::uint8_t cmd) { return ReadReplyCode(cmd) == TReplyCode::Ok; }

// ---- commands ----------------------------------------------------------------

void TProtocol::StartBlockFrame(std::uint8_t cmd, std::uint32_t systemId, std::size_t size,
                                std::uint32_t address) {
  ClearFrame();
  AppendByte(cmd);
  AppendDeviceByte(systemId);
  AppendU16(static_cast<std::uint16_t>(size));
  AppendAddress(address);
}

// Example: a 300-byte buffer with MaxMsgSize 128 sends frames for 128, 128 and 44 bytes at
// address, +128 and +256. An empty buffer sends nothing and succeeds.
bool TProtocol::ReadBlock(std::uint32_t systemId, std::uint32_t address,
                          std::span<std::uint8_t> buffer, std::uint8_t cmd) {
  const std::size_t chunk = ChunkSize();
  for (std::size_t offset = 0; offset < buffer.size(); offset += chunk) {
    const std::size_t size = std::min(chunk, buffer.size() - offset);
    StartBlockFrame(cmd, systemId, size, address + static_cast<std::uint32_t>(offset));
    if (!SendFrame(true)) return false;
    if (!ExpectReplyCode(cmd)) return false;
    const std::uint8_t* data = nullptr;
    // The data plus its two CRC bytes; the check also covers the reply code read just before.
    if (!ReceiveFrame(data, static_cast<std::int32_t>(size + 2), true)) return false;
    std::memcpy(buffer.data() + offset, data, size);
  }
  return true;
}

bool TProtocol::WriteBlock(std::uint32_t systemId, std::uint32_t address,
                           std::span<const std::uint8_t> data, std::uint8_t cmd, bool wait) {
  const std::size_t chunk = ChunkSize();
  // When wait is false, no reply is read and the chunks go out back to back.
  for (std::size_t offset = 0; offset < data.size(); offset += chunk) {
    const std::size_t size = std::min(chunk, data.size() - offset);
    StartBlockFrame(cmd, systemId, size, address + static_cast<std::uint32_t>(offset));
    AppendBytes(data.subspan(offset, size));
    if (!SendFrame(true)) return false;
    if (wait && !ExpectReplyCode(cmd)) return false;
  }
  return true;
}

bool TProtocol::DataRead(std::uint32_t systemId, std::uint32_t address,
                         std::span<std::uint8_t> buffer) {
  // Only DataRead and DataWrite add the virtual offset; Upload and Download use the address as
  // given.
  const bool ok = ReadBlock(systemId, address + FVirtualOffset, buffer, kCmdRead);
  if (!ok) ErrorDelay();
  return ok;
}

bool TProtocol::Upload(std::uint32_t systemId, std::uint32_t address,
                       std::span<std::uint8_t> buffer) {
  const bool ok = ReadBlock(systemId, address, buffer, kCmdUpload);
  if (!ok) ErrorDelay();
  return ok;
}

bool TProtocol::DataWrite(std::uint32_t systemId, std::uint32_t address,
                          std::span<const std::uint8_t> data, bool wait) {
  const bool ok = WriteBlock(systemId, address + FVirtualOffset, data, kCmdWrite, wait);
  if (!ok) ErrorDelay();
  return ok;
}

bool TProtocol::Download(std::uint32_t systemId, std::uint32_t address,
                         std::span<const std::uint8_t> data) {
  const bool ok = WriteBlock(systemId, address, data, kCmdDownload, true);
  if (!ok) ErrorDelay();
  return ok;
}

// Frame: command, optional device byte, the sub-code and a zero byte.
bool TProtocol::SendResetCommand(std::uint32_t systemId, std::uint8_t subCode) {
  ClearFrame();
  AppendByte(kCmdReset);
  AppendDeviceByte(systemId);
  AppendByte(subCode);
  AppendByte(0x00);
  if (!SendFrame(true)) return false;
  // FDriver is non-null here because SendFrame has already checked it.
  if (FDriver->ReadableAfterReset()) return ExpectReplyCode(kCmdReset);
  return true;
}

bool TProtocol::Reset(std::uint32_t systemId) {
  const bool ok = SendResetCommand(systemId, kResetSubCode);
  if (!ok) ErrorDelay();
  return ok;
}

bool TProtocol::BootMode(std::uint32_t systemId) {
  const bool ok = SendResetCommand(systemId, kBootModeSubCode);
  if (!ok) ErrorDelay();
  return ok;
}

bool TProtocol::Login(std::uint32_t systemId, std::string_view user, std::string_view password) {
  // Each string counts its terminating zero: user "ab" and password "xyz" give 3 + 4 = 7, which
  // must fit in MaxMsgSize.
  const std::size_t total = (user.size() + 1) + (password.size() + 1);
  if (total > FSettings.MaxMsgSize) {
    Log(kLevelError,
        FormatMessage(TMessage::LoginTooLong, static_cast<long long>(FSettings.MaxMsgSize)));
    return false;
  }
  ClearFrame();
  AppendByte(kCmdLogin);
  AppendDeviceByte(systemId);
  AppendU16(static_cast<std::uint16_t>(total));
  AppendBytes({reinterpret_cast<const std::uint8_t*>(user.data()), user.size()});
  AppendByte(0x00);
  // The traffic log hides the password and everything after it, the CRC
  // included (a CRC over a short password would give it away).
  FMaskFrom = FFrame.size();
  FMaskTo = kMaskToEnd;
  AppendBytes({reinterpret_cast<const std::uint8_t*>(password.data()), password.size()});
  AppendByte(0x00);
  const bool ok = SendFrame(true) && ExpectReplyCode(kCmdLogin);
  // Cleared whatever the outcome, so later frames are logged in full.
  FMaskFrom = 0;
  FMaskTo = 0;
  if (!ok) ErrorDelay();
  return ok;
}

bool TProtocol::ReadTargetInfoOnce(std::uint32_t systemId, std::span<const std::uint8_t>& record) {
  ClearFrame();
  std::uint8_t cmd = kCmdInfo;
  bool sent = false;
  // The addressed form carries the device byte and a CRC; the plain form is a single byte without
  // a CRC.
  if (FDeviceAddress && systemId != 0) {
    cmd = kCmdInfoAddressed;
    AppendByte(cmd);
    AppendByte(static_cast<std::uint8_t>(systemId));
    sent = SendFrame(true);
  } else {
    AppendByte(cmd);
    sent = SendFrame(false);
  }
  if (!sent || !ExpectReplyCode(cmd)) return false;
  const std::uint8_t* lengthBytes = nullptr;
  // The two length bytes are not checked on their own but go into the CRC checked with the body.
  if (!ReceiveFrame(lengthBytes, 2, false)) return false;
  const auto n = static_cast<std::size_t>(shared::LoadLe({lengthBytes, 2}, 2));
  const std::uint8_t* data = nullptr;
  if (!ReceiveFrame(data, static_cast<std::int32_t>(n + 2), true)) return false;
  std::span<const std::uint8_t> body(data, n);
  // A zero byte just before "DI" at the start of the body is dropped before parsing.
  if (body.size() >= 3 && body[0] == 0x00 && body[1] == 'D' && body[2] == 'I')
    body = body.subspan(1);

  shared::TTargetSystem target;
  target.Parse(body);
  target.Features = KernelFeatures(target.DeviceCommandWord, target.Features);
  // The command word is folded into Features and then cleared before the record is written.
  target.DeviceCommandWord = 0;
  FInfoBuffer = target.WriteRecord();
  // The span points into FInfoBuffer, which the next call overwrites.
  record = FInfoBuffer;
  return true;
}

bool TProtocol::ReadTargetInfo(std::uint32_t systemId, std::span<const std::uint8_t>& record) {
  // Made one attempt; on failure the span is left empty.
  record = {};
  if (ReadTargetInfoOnce(systemId, record)) return true;
  record = {};
  ErrorDelay();
  Log(kLevelWarning, MessageText(TMessage::TargetInfo));
  return false;
}

TProtocol::TStep TProtocol::TerminalOnce(std::uint32_t systemId, std::span<const std::uint8_t> data,
                                         bool raw) {
  // Raw mode sends the bytes without a header or CRC, then makes one DataReceive with length 0, so
  // the driver decides how much to return.
  if (raw) {
    if (!data.empty()) {
      ClearFrame();
      AppendBytes(data);
      if (!SendFrame(false)) return TStep::Failed;
    }
    if (FDriver == nullptr) {
      Log(kLevelError, MessageText(TMessage::NoDriver));
      return TStep::Failed;
    }
    const std::uint8_t* received = nullptr;
    std::int32_t length = 0;
    if (!FDriver->DataReceive(FDriverHandle, received, length)) return TStep::FailedQuietly;
    if (length > 0 && received != nullptr)
      FTerminalBuffer.insert(FTerminalBuffer.end(), received, received + length);
    return TStep::Ok;
  }
  const std::size_t chunk = ChunkSize();
  // Empty data still sends one frame with size 0; 300 bytes at chunk 128 give 3 frames, each of
  // whose replies is appended.
  const std::size_t chunks = std::max<std::size_t>(1, (data.size() + chunk - 1) / chunk);
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::size_t offset = i * chunk;
    const std::size_t size = std::min(chunk, data.size() - offset);
    ClearFrame();
    AppendByte(kCmdTerminal);
    AppendDeviceByte(systemId);
    AppendU16(static_cast<std::uint16_t>(size));
    AppendBytes(data.subspan(offset, size));
    if (!SendFrame(true)) return TStep::Failed;
    const TReplyCode code = ReadReplyCode(kCmdTerminal);
    if (code == TReplyCode::Wrong) ErrorDelay();  // a wrong reply code waits here and again below
    if (code != TReplyCode::Ok) return TStep::Failed;
    const std::uint8_t* lengthBytes = nullptr;
    if (!ReceiveFrame(lengthBytes, 2, false)) return TStep::Failed;
    // The reply length is read first, then that many bytes plus the CRC.
    const auto m = static_cast<std::size_t>(shared::LoadLe({lengthBytes, 2}, 2));
    const std::uint8_t* reply = nullptr;
    if (!ReceiveFrame(reply, static_cast<std::int32_t>(m + 2), true)) return TStep::Failed;
    FTerminalBuffer.insert(FTerminalBuffer.end(), reply, reply + m);
  }
  return TStep::Ok;
}

bool TProtocol::Terminal(std::uint32_t systemId, std::span<const std::uint8_t> data,
                         std::span<const std::uint8_t>& reply, bool raw) {
  reply = {};
  // Cleared on each call, so the reply holds only this call's data.
  FTerminalBuffer.clear();
  const TStep step = TerminalOnce(systemId, data, raw);
  // A raw read that failed ends the command without a message or a wait.
  if (step == TStep::FailedQuietly) return false;
  if (step == TStep::Failed) {
    ErrorDelay();
    Log(kLevelWarning, MessageText(TMessage::Terminal));
    return false;
  }
  // The reply stays empty when nothing came back, even on success.
  if (!FTerminalBuffer.empty()) reply = FTerminalBuffer;
  return true;
}

}  // namespace surpio::prtkqs
