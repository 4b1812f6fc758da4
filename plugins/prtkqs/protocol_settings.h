#pragma once
// Settings of the device protocol and their XML text
// (root "kestrova_protocol_settings", one decimal element per key).

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::prtkqs {

struct TProtocolSettings {
  std::uint32_t AddressRange = 4;  // address bytes per frame, 1..4
  std::uint32_t BaseAddress = 0;
  std::uint16_t CrcPolynomial = 0x1021;
  std::uint16_t CrcStart = 0;
  std::uint32_t MaxMsgSize = 256;      // payload bytes per frame, 10..2048
  std::uint32_t ErrorDelay = 1000;     // ms slept after a failed command, 0..60000
  std::uint8_t VirtualAddressing = 0;  // 0 none, 1 offset from PropSet 4, 2 BaseAddress
};

inline constexpr std::string_view kSettingsRoot = "kestrova_protocol_settings";
inline constexpr std::uint32_t kMaxErrorDelayMs = 60000;

// Reads the keys present, clamping where the settings say; false (settings
// untouched) without the root element. Throws when the text does not parse.
[[nodiscard]] bool LoadProtocolSettings(std::string_view xmlText, TProtocolSettings& settings);
[[nodiscard]] std::string SaveProtocolSettings(const TProtocolSettings& settings);

}  // namespace surpio::prtkqs
