#pragma once
// The communication log of a worker: whether a target's profile asks for it
// (which also switches the protocol instance's own traffic log), and its
// level-3 lines: "<label>: <n> bytes at address 0x0000ABCD[, data: 0A FF]"
// and "<label>: <n> bytes, data: 0A FF". Worker thread only.

#include <cstdint>
#include <span>

#include "runtime/api/message_table.h"

namespace surpio::runtime {

class TComThread;

// Levels of the kernel's messages.
inline constexpr std::uint8_t kLevelError = 1;
inline constexpr std::uint8_t kLevelWarning = 2;
inline constexpr std::uint8_t kLevelCommLog = 3;
inline constexpr std::uint8_t kLevelInfo = 5;

class TComCommLog {
 public:
  explicit TComCommLog(TComThread& thread) : FThread(thread) {}

  // With an attached protocol: hands the profile's "com_log_communication" of
  // systemId to the instance (property 1) and answers it; false without one.
  bool On(std::int32_t systemId);

  void Address(res::TResString label, std::uint32_t address, std::size_t count);
  void AddressData(res::TResString label, std::uint32_t address,
                   std::span<const std::uint8_t> data);
  void Data(res::TResString label, std::span<const std::uint8_t> data);

 private:
  TComThread& FThread;
};

// "0x" and eight upper-case hexadecimal digits: addresses in messages.
[[nodiscard]] std::string ComAddressText(std::uint32_t address);

}  // namespace surpio::runtime
