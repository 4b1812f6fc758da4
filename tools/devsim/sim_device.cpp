/*
 * Simulates a device that speaks the wire protocol, answering from its memory regions with every
 * public call taken under one lock. Feed collects incoming bytes, echoes bytes that are not
 * commands as terminal data, and cuts complete requests out using RequestLength. Answer counts
 * each request, checks its CRC, device address and silence, and then dispatches by command. Last,
 * ApplyFault may drop, corrupt, delay or re-code the reply. On each Feed, CatchUp moves behaviours
 * forward by wall-clock time; they are also told about reads, writes and restarts. Boot-loader
 * mode, entered and left with the reset command, limits reads to uploads of flash or debug
 * information, and writes to downloads into flash.
 */
#include "tools/devsim/sim_device.h"

#include <algorithm>

#include "shared/base/byte_order.h"
#include "shared/base/crc16.h"

namespace surpio::devsim {

namespace {

// Command bytes. A reply's code is the command minus kReplyOffset, so a read (0xF1) is answered
// with 0xB1.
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

// In Feed, a byte that is none of these is taken as terminal data.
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

// Requests are counted per command; the two info forms count as one.
std::uint8_t CountedAs(std::uint8_t command) noexcept {
  return command == kInfoAddressed ? kInfo : command;
}

// [address, address + length) lies inside [first, last].
bool Within(std::uint32_t address, std::size_t length, std::uint32_t first,
            std::uint32_t last) noexcept {
  // The end is computed in 64 bits so it cannot wrap. Address 0xFFFFFFFF with length 2 gives
  // 0x100000001 rather than 1, and it is then compared with last + 1, also in 64 bits.
  const std::uint64_t end = std::uint64_t{address} + length;
  return first <= last && address >= first && end <= std::uint64_t{last} + 1;
}

}  // namespace

// The addressed info form has no name of its own; "info" selects kInfo, which counts for both
// forms.
std::optional<std::uint8_t> CommandFromName(std::string_view name) noexcept {
  if (name == "info") return kInfo;
  if (name == "read") return kRead;
  if (name == "write") return kWrite;
  if (name == "login") return kLogin;
  if (name == "reset") return kReset;
  if (name == "upload") return kUpload;
  if (name == "terminal") return kTerminal;
  if (name == "download") return kDownload;
  return std::nullopt;
}

std::optional<TFault> FaultFromName(std::string_view name) noexcept {
  if (name == "drop") return TFault::Drop;
  if (name == "flip") return TFault::FlipBit;
  if (name == "delay") return TFault::Delay;
  if (name == "wrongcode") return TFault::WrongCode;
  return std::nullopt;
}

// The size and CRC of the debug information stay 0 here; the device constructor fills them in from
// the blob it is given.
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
  // Application flash for a 1 MiB image and some, clear of RAM and of where
  // 32-bit ELF images put their sections (0x08048000 on).
  info.AppStartAddress = 0x00010000;
  // 0x00010000 to 0x0011FFFF is 0x110000 bytes, which is 1 MiB plus 64 KiB. The debug information
  // starts right after, at 0x00120000.
  info.AppEndAddress = 0x0011FFFF;
  info.DebugInfoAddress = 0x00120000;
  info.DebugInfoSize = 0;
  info.DebugInfoCRC = 0;
  info.SubsystemCount = 1;
  return info;
}

std::vector<TSimRegion> TSimConfig::DefaultMemory() {
  // 64 KiB of zeroed RAM at the default base address 0x20000000.
  return {TSimRegion{0x20000000, std::vector<std::uint8_t>(0x10000, 0)}};
}

TSimDevice::TSimDevice(TSimConfig config) : FConfig(std::move(config)) {
  // Each region's bytes are moved into memory, and the emptied region list is then cleared.
  for (TSimRegion& region : FConfig.Memory) FMemory.AddRegion(region.Base, std::move(region.Bytes));
  FConfig.Memory.clear();
  shared::TTargetSystem& info = FConfig.Info;
  // An end address of 0, or one below the start, means no flash region is added.
  if (info.AppStartAddress <= info.AppEndAddress && info.AppEndAddress != 0) {
    // Erased flash reads 0xFF until a download writes it.
    FMemory.AddRegion(info.AppStartAddress,
                      std::size_t{info.AppEndAddress} - info.AppStartAddress + 1, 0xFF);
  }
  if (!FConfig.DebugInfoBlob.empty()) {
    const auto& blob = FConfig.DebugInfoBlob;
    FMemory.AddRegion(info.DebugInfoAddress, blob);
    info.DebugInfoSize = static_cast<std::uint32_t>(blob.size());
    // The blob's own CRC-16 (of the packed bytes) names it in the record.
    info.DebugInfoCRC = blob.size() >= 6 ? static_cast<std::uint32_t>(U16At(blob, 4)) : 0;
  }
}

// Gives the full length of the request at the front of FInput, CRC included, or 0 when the byte is
// not a command or the length field has not arrived yet. After the command come an optional device
// byte, a 16-bit length, an address of AddressRange bytes, then any data and the 2-byte CRC. A
// read with no device byte and a 4-byte address is 1+0+2+4+2 = 9 bytes; a 3-byte write is 9+3 =
// 12.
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
      // Plain info is the bare command byte, with no CRC; the addressed form adds a device byte
      // and a CRC.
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
      // Reset carries two bytes after the command and device byte, the first being the
      // sub-command.
      return 1 + dev + 2 + 2;
    default:
      return 0;
  }
}

std::vector<TSimReply> TSimDevice::Feed(std::span<const std::uint8_t> bytes) {
  const std::lock_guard lock(FLock);
  // Time is brought up to date before any request is answered, so the values read reflect time
  // passed since the last Feed.
  CatchUp();
  FInput.insert(FInput.end(), bytes.begin(), bytes.end());
  std::vector<TSimReply> replies;
  while (!FInput.empty()) {
    if (!IsCommand(FInput[0])) {
      // Raw terminal data: echoed as it comes.
      const auto end = std::find_if(FInput.begin(), FInput.end(), IsCommand);
      // The echo reply has no delay.
      replies.push_back(TSimReply{std::vector<std::uint8_t>(FInput.begin(), end), 0});
      FInput.erase(FInput.begin(), end);
      continue;
    }
    const std::size_t length = RequestLength();
    // An incomplete request stays in FInput, and the next Feed completes it.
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

void TSimDevice::ArmFault(TFault fault, int count, std::uint8_t command) {
  const std::lock_guard lock(FLock);
  // Each armed fault is used for one reply. Command 0 matches every request, and the two info
  // forms match each other.
  for (int i = 0; i < count; ++i) FArmed.push_back(TArmed{fault, CountedAs(command)});
}

void TSimDevice::ScheduleFault(std::uint64_t requestNumber, TFault fault) {
  const std::lock_guard lock(FLock);
  // Keyed by the overall request number; scheduling the same number again replaces the earlier
  // fault.
  FScheduled[requestNumber] = fault;
}

void TSimDevice::SetSilence(std::optional<TSilence> silence) {
  const std::lock_guard lock(FLock);
  FConfig.Silence = silence;
}

void TSimDevice::SetBootLoader(bool bootLoader) {
  const std::lock_guard lock(FLock);
  FBootLoader = bootLoader;
  // Switching mode always logs the host out.
  FLoggedIn = false;
}

void TSimDevice::AddBehaviour(std::unique_ptr<TSimBehaviour> behaviour) {
  const std::lock_guard lock(FLock);
  // The single call with 0 ticks lets the behaviour set its start values; AdvanceLocked ignores 0,
  // so this is the only such call.
  behaviour->Advance(FMemory, 0);
  FBehaviours.push_back(std::move(behaviour));
}

void TSimDevice::Advance(std::uint64_t ticks) {
  const std::lock_guard lock(FLock);
  AdvanceLocked(ticks);
}

void TSimDevice::AdvanceLocked(std::uint64_t ticks) {
  if (ticks == 0) return;
  for (const auto& behaviour : FBehaviours) behaviour->Advance(FMemory, ticks);
}

void TSimDevice::CatchUp() {
  // A TickMs of zero or less turns wall-clock time off. Otherwise due = elapsed ms / TickMs: 1050
  // ms at 100 ms per tick gives 10, and only the ticks beyond FWallTicks are applied.
  if (FConfig.TickMs <= 0) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - FStarted);
  const auto due =
      static_cast<std::uint64_t>(elapsed.count()) / static_cast<std::uint64_t>(FConfig.TickMs);
  // Values are read only through requests, so time need only be brought up
  // to date when one comes.
  if (due > FWallTicks) AdvanceLocked(due - FWallTicks);
  // max keeps FWallTicks from going down.
  FWallTicks = std::max(FWallTicks, due);
}

std::uint64_t TSimDevice::Requests() const {
  const std::lock_guard lock(FLock);
  return FRequests;
}

std::uint64_t TSimDevice::Requests(std::uint8_t command) const {
  const std::lock_guard lock(FLock);
  return FCommandRequests[CountedAs(command)];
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
  // The CRC covers every byte except the last two, which hold it little-endian.
  const std::size_t n = request.size() - 2;
  const std::uint16_t crc =
      shared::Crc16Of(request.first(n), FConfig.CrcPolynomial, FConfig.CrcStart);
  return U16At(request, n) == crc;
}

std::vector<std::uint8_t> TSimDevice::Framed(std::uint8_t code, std::span<const std::uint8_t> data,
                                             bool withLength) const {
  // A reply is the code, an optional 16-bit data length, the data, then a CRC over everything
  // before it.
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
  // These changes are made to the copy, so the configured info stays as it was across mode
  // switches.
  if (FBootLoader) {
    // The boot loader is a program of its own: its name, no application
    // running, and no debug information of the application.
    info.Features &= ~kDevFeatAppRunning;
    info.Name = FConfig.BootLoaderName;
    info.Description.clear();
    info.DebugInfoAddress = 0;
    info.DebugInfoSize = 0;
    info.DebugInfoCRC = 0;
  }
  if (FConfig.DeviceAddressByte) info.Features |= kDevFeatDeviceAddress;
  if (FConfig.LoginRequired) info.Features |= kDevFeatLogin;
  std::vector<std::uint8_t> record = info.WriteRecord();
  // The zero byte sits inside the framed data, so the length and CRC include it.
  if (FConfig.InfoZeroPrefix) record.insert(record.begin(), 0x00);
  return record;
}

TSimReply TSimDevice::Answer(std::span<const std::uint8_t> request) {
  // Counting happens before any check, so corrupt, foreign and silenced requests still move the
  // numbers that Silent and ApplyFault use.
  ++FRequests;
  FLastRequest.assign(request.begin(), request.end());
  const std::uint8_t cmd = request[0];
  ++FCommandRequests[CountedAs(cmd)];
  const std::uint8_t code = static_cast<std::uint8_t>(cmd - kReplyOffset);
  const std::vector<std::uint8_t> refused{kRefused};
  TSimReply reply;

  const bool checked = cmd != kInfo;
  // Plain info never carries a device byte, even with DeviceAddressByte set, and addressed info
  // always does.
  const std::size_t dev =
      (FConfig.DeviceAddressByte && cmd != kInfo) || cmd == kInfoAddressed ? 1 : 0;
  const bool mine = dev == 0 || request[1] == FConfig.DeviceAddress;
  // A corrupt request, one for another device or one lost in a silent
  // stretch gets no answer at all.
  if ((checked && !CrcOk(request)) || !mine || Silent(cmd)) {
    // ApplyFault still runs, so a scheduled or armed fault is used up by the unanswered request
    // without changing it.
    ApplyFault(reply, cmd);
    reply.Bytes.clear();
    return reply;
  }
  const std::size_t at = 1 + dev;  // first byte after cmd and [dev]
  // The login requirement gates reads, uploads, writes and downloads; info, login, reset and
  // terminal always work.
  const bool allowed = !FConfig.LoginRequired || FLoggedIn;

  switch (cmd) {
    case kInfo:
    case kInfoAddressed:
      reply.Bytes = Framed(code, InfoRecord(), true);
      break;
    case kRead:
    case kUpload: {
      const std::size_t length = U16At(request, at);
      const std::uint32_t address = Address(request.subspan(at + 2));
      const auto data =
          allowed && MayRead(cmd, address, length) ? FMemory.Read(address, length) : std::nullopt;
      // A refused request is answered with the single kRefused byte. Behaviours hear about a read
      // only when it returned data.
      reply.Bytes = data ? Framed(code, *data, false) : refused;
      if (data) {
        for (const auto& behaviour : FBehaviours) behaviour->ReadAnswered(FMemory, address, length);
      }
      break;
    }
    case kWrite:
    case kDownload: {
      const std::size_t length = U16At(request, at);
      const std::uint32_t address = Address(request.subspan(at + 2));
      const auto data = request.subspan(at + 2 + FConfig.AddressRange, length);
      // The whole range has to be mapped, so a write that runs off a region changes nothing.
      const bool ok = allowed && MayWrite(cmd, address, length) && FMemory.Mapped(address, length);
      // Behaviours see data writes before and after memory changes; downloads are not reported to
      // them.
      if (ok && cmd == kWrite) {
        for (const auto& behaviour : FBehaviours) behaviour->Writing(FMemory, address, data);
      }
      if (ok) FMemory.Write(address, data);
      if (ok && cmd == kWrite) {
        for (const auto& behaviour : FBehaviours) behaviour->Written(FMemory, address, length);
      }
      reply.Bytes = ok ? std::vector<std::uint8_t>{code} : refused;
      break;
    }
    case kLogin: {
      // The text is the user, a NUL, then the password up to an optional NUL. Without a NUL the
      // password is empty. A failed login also ends an earlier successful one.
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
      // Sub-command 0x2C restarts the application and 0x37 enters the boot loader; both log the
      // host out, and any other value is refused.
      if (sub == 0x2C) {
        ++FResets;
        FLoggedIn = false;
        FBootLoader = false;
        for (const auto& behaviour : FBehaviours) behaviour->Restarted(FMemory);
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
      // The terminal command echoes its data back, framed with a length.
      reply.Bytes = Framed(code, request.subspan(at + 2, length), true);
      break;
    }
    default:
      break;
  }
  ApplyFault(reply, cmd);
  return reply;
}

bool TSimDevice::Silent(std::uint8_t command) const {
  if (!FConfig.Silence) return false;
  const TSilence& silence = *FConfig.Silence;
  // FRequests and FCommandRequests already include the current request. With From 5 and Count 2,
  // requests 5 and 6 get no answer; a Count of 0 keeps the device silent from From on.
  std::uint64_t number = FRequests;
  if (silence.Command != 0) {
    // Only the counted command falls silent; the rest of the traffic goes on.
    if (CountedAs(command) != CountedAs(silence.Command)) return false;
    number = FCommandRequests[CountedAs(command)];
  }
  return number >= silence.From && (silence.Count == 0 || number - silence.From < silence.Count);
}

bool TSimDevice::MayRead(std::uint8_t command, std::uint32_t address, std::size_t length) const {
  if (!FBootLoader) return true;
  // The boot loader uploads its flash (the image and the debug information);
  // the application's memory is not there to read.
  return command == kUpload && (InFlash(address, length) || InDebugInfo(address, length));
}

bool TSimDevice::MayWrite(std::uint8_t command, std::uint32_t address, std::size_t length) const {
  // Only the boot loader programs flash, and only the application's part of it.
  if (command == kDownload) return FBootLoader && InFlash(address, length);
  return !FBootLoader;
}

bool TSimDevice::InFlash(std::uint32_t address, std::size_t length) const {
  return Within(address, length, FConfig.Info.AppStartAddress, FConfig.Info.AppEndAddress);
}

bool TSimDevice::InDebugInfo(std::uint32_t address, std::size_t length) const {
  const auto& blob = FConfig.DebugInfoBlob;
  return !blob.empty() &&
         Within(address, length, FConfig.Info.DebugInfoAddress,
                FConfig.Info.DebugInfoAddress + static_cast<std::uint32_t>(blob.size() - 1));
}

void TSimDevice::ApplyFault(TSimReply& reply, std::uint8_t command) {
  const auto expectedCode = static_cast<std::uint8_t>(command - kReplyOffset);
  TFault fault = TFault::None;
  // A fault scheduled for this request number comes before any armed fault, and armed faults are
  // used in the order they were armed.
  if (const auto it = FScheduled.find(FRequests); it != FScheduled.end()) {
    fault = it->second;
    FScheduled.erase(it);
  } else {
    const auto armed = std::find_if(FArmed.begin(), FArmed.end(), [&](const TArmed& a) {
      return a.Command == 0 || a.Command == CountedAs(command);
    });
    if (armed != FArmed.end()) {
      fault = armed->Fault;
      FArmed.erase(armed);
    }
  }
  // The fault is used up even when no reply goes out.
  if (reply.Bytes.empty()) return;
  switch (fault) {
    case TFault::None:
      break;
    case TFault::Drop:
      reply.Bytes.clear();
      break;
    case TFault::FlipBit:
      // Flipping the lowest bit of the last byte spoils the CRC's high byte.
      reply.Bytes.back() ^= 0x01;
      break;
    case TFault::Delay:
      reply.DelayMs = FConfig.DelayMs;
      break;
    case TFault::WrongCode:
      // XOR with 0x08 always changes the code: a read's 0xB1 becomes 0xB9.
      reply.Bytes[0] = static_cast<std::uint8_t>(expectedCode ^ 0x08);
      break;
  }
}

}  // namespace surpio::devsim
