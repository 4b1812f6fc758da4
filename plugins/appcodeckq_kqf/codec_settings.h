#pragma once
// The codec's settings and their XML form:
//   <kq_kqf_application_codec_settings>
//     <segment_size>128</segment_size>
//     <expected_firmware_code></expected_firmware_code>
//   </kq_kqf_application_codec_settings>

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::codec {

inline constexpr const char* kSettingsElement = "kq_kqf_application_codec_settings";
inline constexpr const char* kSegmentSizeElement = "segment_size";
inline constexpr const char* kExpectedFirmwareCodeElement = "expected_firmware_code";

struct TSettings {
  // Most data bytes per decoded segment and, clamped to 1..128, per written
  // HEX data record. Stored as given, also when below 1; the HEX reader then
  // uses its fallback size.
  std::int32_t segment_size = 128;
  // The firmware code a package must carry; empty accepts any.
  std::string expected_firmware_code;
};

// Reads the settings element of an XML text into settings. False, with
// settings unchanged, when the text does not parse or has no settings
// element. A missing child, or a segment size that is no integer, keeps its
// current value.
[[nodiscard]] bool LoadSettings(std::string_view xml, TSettings& settings);

// The settings as an XML text.
[[nodiscard]] std::string SaveSettings(const TSettings& settings);

}  // namespace surpio::codec
