#include "tools/devsim/sim_device.h"

#include <algorithm>

#include "shared/base/byte_order.h"
#include "shared/base/crc16.h"

namespace surpio::devsim {

namespace {

constexpr std::uint8_t kInfo = 0xF0;
constexpr std::uint8_t kRead = 0xF1;
constexpr std::uint8_t kWrite = 0xF2;
constexpr std::uint8_t kLogin = 0xF3;
constexpr std::uint8_t kInfoAddressed = 0xF4;
constexpr std::uint8_t kReset = 0xF7;
constexpr std::uint8_t kUpload = 0xFA;
constexpr std::uint8_t kTerminal = 0xFC;
constexpr std::uint8_t kDownload = 0xFE;
constexpr std::uint8_t kReplyOffset = 0x40;

bool IsCommand(std::uint8_t b) noexcept {
  switch (b) {
    case kInfo:
    case kRead:
    case kWrite:
    case kLogin:
    case kInfoAddressed:
    case kReset:
    case kUpload:
    case kTerminal:
    case kDownload:
      return true;
    default:
      return false;
  }
}

std::size_t U16At(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept {
  return static_cast<std::size_t>(shared::LoadLe(bytes.subspan(offset), 2));
}

}  // namespace

std::optional<TFault> FaultFromName(std::string_view name) noexcept {
  if (name == "drop") return TFault::Drop;
  if (name == "flip") return TFault::FlipBit;
  if (name == "delay") return TFault::Delay;
  if (name == "wrongcode") return TFault::WrongCode;
  return std::nullopt;
}

shared::TTargetSystem TSimConfig::DefaultInfo() {
  shared::TTargetSystem info;
  info.VerMajor = 2;
  info.VerMinor = 14;
  info.VerText = "2.14";
  info.VerMajorBL = 1;
  info.VerMinorBL = 3;
  info.VerTextBL = "BL 1.3";
  info.Name = "Surpio Tesk";
  info.Description = "Simulated power controller";
  info.DeviceCommandWord = kDevCmdRead | kDevCmdWrite | kDevCmdDownload | kDevCmdUpload;
  info.Features = kDevFeatAppRunning | kDevFeatTerminal | kDevFeatBootLoader;
  info.BaseAddress = 0x20000000;
  info.AppStartAddress = 0x08004000;
  info.AppEndAddress = 0x0803FFFF;
  info.DebugInfoAddress = 0x08040000;
  info.DebugInfoSize = 0;
  info.DebugInfoCRC = 0;
  info.SubsystemCount = 1;
  return info;
}

TSimDevice::TSimDevice(TSimConfig config) : FConfig(std::move(config)) {
  // A RAM area and a flash area the firmware download writes into.
  FMemory.AddRegion(0x20000000, 0x10000);
  FMemory.AddRegion(0x08000000, 0x48000, 0xFF);
}

std::size_t TSimDevice::RequestLength() const {
  const std::size_t dev = FConfig.DeviceAddressByte ? 1 : 0;
  const std::size_t ar = FConfig.AddressRange;
  const std::size_t lengthAt = 1 + dev;
  const auto withLength = [&](std::size_t fixed) -> std::size_t {
    if (FInput.size() < lengthAt + 2) return 0;
    return fixed + U16At(FInput, lengthAt);
  };
  switch (FInput[0]) {
    case kInfo:
      return 1;
    case kInfoAddressed:
      return 4;
    case kRead:
    case kUpload:
      return 1 + dev + 2 + ar + 2;
    case kWrite:
    case kDownload:
      return withLength(1 + dev + 2 + ar + 2);
    case kLogin:
    case kTerminal:
      return withLength(1 + dev + 2 + 2);
    case kReset:
      return 1 + dev + 2 + 2;
    default:
      return 0;
  }
}

std::vector<TSimReply> TSimDevice::Feed(std::span<const std::uint8_t> bytes) {
  const std::lock_guard lock(FLock);
  FInput.insert(FInput.end(), bytes.begin(), bytes.end());
  std::vector<TSimReply> replies;
  while (!FInput.empty()) {
    if (!IsCommand(FInput[0])) {
      // Raw terminal data: echoed as it comes.
      const auto end = std::find_if(FInput.begin(), FInput.end(), IsCommand);
      replies.push_back(TSimReply{std::vector<std::uint8_t>(FInput.begin(), end), 0});
      FInput.erase(FInput.begin(), end);
      continue;
    }
    const std::size_t length = RequestLength();
    if (length == 0 || FInput.size() < length) break;
    const std::vector<std::uint8_t> request(FInput.begin(),
                                            FInput.begin() + static_cast<std::ptrdiff_t>(length));
    FInput.erase(FInput.begin(), FInput.begin() + static_cast<std::ptrdiff_t>(length));
    TSimReply reply = Answer(request);
    if (!reply.Bytes.empty()) replies.push_back(std::move(reply));
  }
  return replies;
}

void TSimDevice::DropPartial() {
  const std::lock_guard lock(FLock);
  FInput.clear();
}

bool TSimDevice::HasPartial() const {
  const std::lock_guard lock(FLock);
  return !FInput.empty();
}

void TSimDevice::ArmFault(TFault fault, int count) {
  const std::lock_guard lock(FLock);
  for (int i = 0; i < count; ++i) FArmed.push_back(fault);
}

void TSimDevice::ScheduleFault(std::uint64_t requestNumber, TFault fault) {
  const std::lock_guard lock(FLock);
  FScheduled[requestNumber] = fault;
}

std::uint64_t TSimDevice::Requests() const {
  const std::lock_guard lock(FLock);
  return FRequests;
}

int TSimDevice::Resets() const {
  const std::lock_guard lock(FLock);
  return FResets;
}

int TSimDevice::BootModes() const {
  const std::lock_guard lock(FLock);
  return FBootModes;
}

bool TSimDevice::LoggedIn() const {
  const std::lock_guard lock(FLock);
  return FLoggedIn;
}

bool TSimDevice::InBootLoader() const {
  const std::lock_guard lock(FLock);
  return FBootLoader;
}

std::vector<std::uint8_t> TSimDevice::LastRequest() const {
  const std::lock_guard lock(FLock);
  return FLastRequest;
}

std::uint32_t TSimDevice::Address(std::span<const std::uint8_t> bytes) const {
  return static_cast<std::uint32_t>(shared::LoadLe(bytes, FConfig.AddressRange));
}

bool TSimDevice::CrcOk(std::span<const std::uint8_t> request) const {
  const std::size_t n = request.size() - 2;
  const std::uint16_t crc =
      shared::Crc16Of(request.first(n), FConfig.CrcPolynomial, FConfig.CrcStart);
  return U16At(request, n) == crc;
}

std::vector<std::uint8_t> TSimDevice::Framed(std::uint8_t code, std::span<const std::uint8_t> data,
                                             bool withLength) const {
  std::vector<std::uint8_t> out{code};
  if (withLength) shared::AppendLe(out, data.size(), 2);
  out.insert(out.end(), data.begin(), data.end());
  const std::uint16_t crc = shared::Crc16Of(out, FConfig.CrcPolynomial, FConfig.CrcStart);
  shared::AppendLe(out, crc, 2);
  return out;
}

std::vector<std::uint8_t> TSimDevice::InfoRecord() const {
  shared::TTargetSystem info;
  info.CopyInfo(FConfig.Info);
  info.DeviceCommandWord = FConfig.Info.DeviceCommandWord;
  if (FBootLoader) info.Features &= ~kDevFeatAppRunning;
  if (FConfig.DeviceAddressByte) info.Features |= kDevFeatDeviceAddress;
  if (FConfig.LoginRequired) info.Features |= kDevFeatLogin;
  std::vector<std::uint8_t> record = info.WriteRecord();
  if (FConfig.InfoZeroPrefix) record.insert(record.begin(), 0x00);
  return record;
}

TSimReply TSimDevice::Answer(std::span<const std::uint8_t> request) {
  ++FRequests;
  FLastRequest.assign(request.begin(), request.end());
  const std::uint8_t cmd = request[0];
  const std::uint8_t code = static_cast<std::uint8_t>(cmd - kReplyOffset);
  const std::vector<std::uint8_t> refused{kRefused};
  TSimReply reply;

  const bool checked = cmd != kInfo;
  const std::size_t dev =
      (FConfig.DeviceAddressByte && cmd != kInfo) || cmd == kInfoAddressed ? 1 : 0;
  const bool mine = dev == 0 || request[1] == FConfig.DeviceAddress;
  // A corrupt request or one for another device gets no answer at all.
  if ((checked && !CrcOk(request)) || !mine) {
    ApplyFault(reply, code);
    reply.Bytes.clear();
    return reply;
  }
  const std::size_t at = 1 + dev;  // first byte after cmd and [dev]
  const bool allowed = !FConfig.LoginRequired || FLoggedIn;

  switch (cmd) {
    case kInfo:
    case kInfoAddressed:
      reply.Bytes = Framed(code, InfoRecord(), true);
      break;
    case kRead:
    case kUpload: {
      const std::size_t length = U16At(request, at);
      const auto data =
          allowed ? FMemory.Read(Address(request.subspan(at + 2)), length) : std::nullopt;
      reply.Bytes = data ? Framed(code, *data, false) : refused;
      break;
    }
    case kWrite:
    case kDownload: {
      const std::size_t length = U16At(request, at);
      const auto data = request.subspan(at + 2 + FConfig.AddressRange, length);
      const bool ok = allowed && FMemory.Write(Address(request.subspan(at + 2)), data);
      reply.Bytes = ok ? std::vector<std::uint8_t>{code} : refused;
      break;
    }
    case kLogin: {
      const std::size_t total = U16At(request, at);
      const auto text = request.subspan(at + 2, total);
      const auto nul = std::find(text.begin(), text.end(), std::uint8_t{0});
      const std::string user(text.begin(), nul);
      std::string password;
      if (nul != text.end()) {
        const auto end = std::find(nul + 1, text.end(), std::uint8_t{0});
        password.assign(nul + 1, end);
      }
      FLoggedIn = user == FConfig.User && password == FConfig.Password;
      reply.Bytes = FLoggedIn ? std::vector<std::uint8_t>{code} : refused;
      break;
    }
    case kReset: {
      const std::uint8_t sub = request[at];
      if (sub == 0x2C) {
        ++FResets;
        FLoggedIn = false;
        FBootLoader = false;
        reply.Bytes = {code};
      } else if (sub == 0x37) {
        ++FBootModes;
        FLoggedIn = false;
        FBootLoader = true;
        reply.Bytes = {code};
      } else {
        reply.Bytes = refused;
      }
      break;
    }
    case kTerminal: {
      const std::size_t length = U16At(request, at);
      reply.Bytes = Framed(code, request.subspan(at + 2, length), true);
      break;
    }
    default:
      break;
  }
  ApplyFault(reply, code);
  return reply;
}

void TSimDevice::ApplyFault(TSimReply& reply, std::uint8_t expectedCode) {
  TFault fault = TFault::None;
  if (const auto it = FScheduled.find(FRequests); it != FScheduled.end()) {
    fault = it->second;
    FScheduled.erase(it);
  } else if (!FArmed.empty()) {
    fault = FArmed.front();
    FArmed.pop_front();
  }
  if (reply.Bytes.empty()) return;
  switch (fault) {
    case TFault::None:
      break;
    case TFault::Drop:
      reply.Bytes.clear();
      break;
    case TFault::FlipBit:
      reply.Bytes.back() ^= 0x01;
      break;
    case TFault::Delay:
      reply.DelayMs = FConfig.DelayMs;
      break;
    case TFault::WrongCode:
      reply.Bytes[0] = static_cast<std::uint8_t>(expectedCode ^ 0x08);
      break;
  }
}

}  // namespace surpio::devsim
