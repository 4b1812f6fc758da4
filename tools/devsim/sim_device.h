#pragma once
// The simulated device's protocol engine: takes request bytes as they come off
// the line, answers every command of the wire protocol, and can be told to
// misbehave (drop, corrupt, delay or mis-code a reply, fall silent) to
// exercise error paths. It runs its application or its boot loader: the
// application serves its memory and its packed debug information, the boot
// loader takes firmware downloads into the flash image. Behaviours move
// values with device time.
// Thread-safe: a server thread feeds it while a test arms faults or inspects it.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/target_info/target_system.h"
#include "tools/devsim/sim_behaviour.h"
#include "tools/devsim/sim_memory.h"

namespace surpio::devsim {

// What the device's info record says about itself: its own feature and
// command bits, before the protocol plug-in turns them into the kernel's word.
inline constexpr std::uint32_t kDevCmdRead = 0x1;
inline constexpr std::uint32_t kDevCmdWrite = 0x2;
inline constexpr std::uint32_t kDevCmdDownload = 0x4;
inline constexpr std::uint32_t kDevCmdUpload = 0x8;
inline constexpr std::uint32_t kDevFeatAppRunning = 0x01;
inline constexpr std::uint32_t kDevFeatTerminal = 0x02;
inline constexpr std::uint32_t kDevFeatDownload = 0x04;
inline constexpr std::uint32_t kDevFeatLogin = 0x10;
inline constexpr std::uint32_t kDevFeatBootLoader = 0x20;
inline constexpr std::uint32_t kDevFeatDeviceAddress = 0x40;

// Reply code of a refused request (bad log-in, unmapped memory, not logged in).
inline constexpr std::uint8_t kRefused = 0x15;

enum class TFault : std::uint8_t {
  None,
  Drop,       // no reply at all
  FlipBit,    // one bit of the last reply byte inverted (CRC or the code)
  Delay,      // the reply comes DelayMs late
  WrongCode,  // the reply code is not request - 0x40
};

// "drop", "flip", "delay", "wrongcode"; nullopt for anything else.
[[nodiscard]] std::optional<TFault> FaultFromName(std::string_view name) noexcept;

// Request command bytes by the names messages use: "info" (both forms count as
// 0xF0), "read", "write", "login", "reset" (reset and boot mode), "upload",
// "terminal", "download"; nullopt for anything else.
[[nodiscard]] std::optional<std::uint8_t> CommandFromName(std::string_view name) noexcept;

// A stretch of requests that get no answer, as if the line were cut: they are
// not carried out either. Numbers count from the device's start.
struct TSilence {
  // 0: every request counts and falls silent in the stretch; else only the
  // requests of this command (0xF0 for both info forms) do, the rest are answered.
  std::uint8_t Command = 0;
  std::uint64_t From = 1;   // 1-based number of the first silent one among those counted
  std::uint64_t Count = 0;  // how many stay silent; 0: all from From on
};

// A block of memory the device maps at start.
struct TSimRegion {
  std::uint32_t Base = 0;
  std::vector<std::uint8_t> Bytes;
};

struct TSimConfig {
  std::uint16_t CrcPolynomial = 0x1021;
  std::uint16_t CrcStart = 0x8000;
  std::uint32_t AddressRange = 4;  // address bytes in a frame
  bool DeviceAddressByte = false;  // frames carry [dev]
  std::uint8_t DeviceAddress = 1;  // answered in [dev] and by the addressed info form
  std::string User = "kqs01";
  std::string Password = "tqm47";
  bool LoginRequired = false;  // data commands are refused until a log-in
  bool InfoZeroPrefix = true;  // the info reply starts 00 'D' 'I'
  int DelayMs = 400;           // how late a delayed reply comes
  // The record the info command returns (name, versions, addresses...).
  // Features and DeviceCommandWord hold the device's own bits. The
  // application's flash image spans AppStartAddress to AppEndAddress
  // (inclusive); the debug-information fields follow DebugInfoBlob.
  shared::TTargetSystem Info = DefaultInfo();
  // The name the info record carries while the boot loader runs.
  std::string BootLoaderName = "STK Bootloader";
  // The application's memory (a firmware image's sections, or plain RAM).
  std::vector<TSimRegion> Memory = DefaultMemory();
  // The packed debug information served at Info.DebugInfoAddress; empty: none.
  std::vector<std::uint8_t> DebugInfoBlob;
  // Requests that go unanswered.
  std::optional<TSilence> Silence;
  // Device time: one tick per TickMs of wall time; 0 moves it only by Advance.
  int TickMs = 1000;
  // Line speed the server paces its bytes at (10 bits a byte); 0: as fast as
  // the terminal takes them. LineBaud paces at the speed the driver set on
  // the terminal instead.
  std::uint32_t Baud = 0;
  bool LineBaud = false;

  [[nodiscard]] static shared::TTargetSystem DefaultInfo();
  [[nodiscard]] static std::vector<TSimRegion> DefaultMemory();
};

// A reply to send, and how long to wait before sending it.
struct TSimReply {
  std::vector<std::uint8_t> Bytes;
  int DelayMs = 0;
};

class TSimDevice {
 public:
  explicit TSimDevice(TSimConfig config = {});

  // Takes bytes from the line; complete requests are answered in order.
  // Bytes that start no known command are raw terminal data and are echoed.
  [[nodiscard]] std::vector<TSimReply> Feed(std::span<const std::uint8_t> bytes);
  // Forgets a request that stopped half-way (the line went quiet).
  void DropPartial();
  [[nodiscard]] bool HasPartial() const;

  // The next count replies suffer the fault (queued after faults already
  // armed). With a command (as CommandFromName gives, 0xF0 for both info
  // forms), only replies to that command do, so traffic of other commands
  // meanwhile leaves the fault armed.
  void ArmFault(TFault fault, int count = 1, std::uint8_t command = 0);
  // The reply to the n-th request (1-based, counted from start) suffers it.
  void ScheduleFault(std::uint64_t requestNumber, TFault fault);
  // Replaces the silent stretch (nullopt: none); see TSilence for the counting.
  void SetSilence(std::optional<TSilence> silence);

  // Runs the boot loader or the application as the reset commands would
  // (logging out), without traffic on the line.
  void SetBootLoader(bool bootLoader);

  // Attaches a behaviour and lets it put its start values in place.
  void AddBehaviour(std::unique_ptr<TSimBehaviour> behaviour);
  // Moves device time on by ticks (besides the wall-clock ticks of TickMs).
  void Advance(std::uint64_t ticks);

  // Memory access for tests and for a host that keeps live values up to date.
  template <typename Fn>
  auto WithMemory(Fn&& fn) {
    const std::lock_guard lock(FLock);
    return fn(FMemory);
  }

  [[nodiscard]] std::uint64_t Requests() const;
  // Requests of one command so far (0xF0 counts both info forms).
  [[nodiscard]] std::uint64_t Requests(std::uint8_t command) const;
  [[nodiscard]] int Resets() const;
  [[nodiscard]] int BootModes() const;
  [[nodiscard]] bool LoggedIn() const;
  [[nodiscard]] bool InBootLoader() const;
  // The last complete request frame as received (tests check the wire form).
  [[nodiscard]] std::vector<std::uint8_t> LastRequest() const;

 private:
  // Total length of the request starting at FInput[0], 0 while unknown.
  [[nodiscard]] std::size_t RequestLength() const;
  [[nodiscard]] TSimReply Answer(std::span<const std::uint8_t> request);
  [[nodiscard]] std::vector<std::uint8_t> Framed(std::uint8_t code,
                                                 std::span<const std::uint8_t> data,
                                                 bool withLength) const;
  [[nodiscard]] std::vector<std::uint8_t> InfoRecord() const;
  [[nodiscard]] std::uint32_t Address(std::span<const std::uint8_t> bytes) const;
  [[nodiscard]] bool CrcOk(std::span<const std::uint8_t> request) const;
  void ApplyFault(TSimReply& reply, std::uint8_t command);
  [[nodiscard]] bool Silent(std::uint8_t command) const;
  // What the running program lets the host do with [address, address + length).
  [[nodiscard]] bool MayRead(std::uint8_t command, std::uint32_t address, std::size_t length) const;
  [[nodiscard]] bool MayWrite(std::uint8_t command, std::uint32_t address,
                              std::size_t length) const;
  [[nodiscard]] bool InFlash(std::uint32_t address, std::size_t length) const;
  [[nodiscard]] bool InDebugInfo(std::uint32_t address, std::size_t length) const;
  // Runs the wall-clock ticks due by now.
  void CatchUp();
  void AdvanceLocked(std::uint64_t ticks);

  // Guards every field below; behaviours are called with it held.
  mutable std::mutex FLock;
  TSimConfig FConfig;
  TSimMemory FMemory;
  std::vector<std::uint8_t> FInput;
  std::vector<std::uint8_t> FLastRequest;
  struct TArmed {
    TFault Fault;
    std::uint8_t Command;  // 0: any
  };
  std::deque<TArmed> FArmed;
  std::map<std::uint64_t, TFault> FScheduled;
  std::uint64_t FRequests = 0;
  std::array<std::uint64_t, 256> FCommandRequests{};
  std::vector<std::unique_ptr<TSimBehaviour>> FBehaviours;
  std::chrono::steady_clock::time_point FStarted = std::chrono::steady_clock::now();
  std::uint64_t FWallTicks = 0;  // wall-clock ticks already run
  int FResets = 0;
  int FBootModes = 0;
  bool FLoggedIn = false;
  bool FBootLoader = false;
};

}  // namespace surpio::devsim
