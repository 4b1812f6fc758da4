#pragma once
// Settings of one serial driver instance and their XML text
// (root "serial_driver_configuration", one element per key).

#include <cstdint>
#include <string>
#include <string_view>

#include "plugins/ttydriver/serial_port.h"

namespace surpio::ttydriver {

struct TSettings {
  std::string Port = "COM1";
  std::int32_t BaudRate = 9;  // index into the speed table
  std::int32_t DataBits = 1;  // 0: seven, else eight
  std::int32_t StopBits = 0;  // 1: two, else one
  std::int32_t Parity = 0;    // 1 odd, 2 even, 3 mark, 4 space, else none
  std::int32_t ReadTimeout = 500;
  std::int32_t InterByteTimeout = 5;
  bool CheckEcho = false;
  std::int32_t ResetDelay = 5;  // seconds the runtime waits after a device reset
};

inline constexpr std::string_view kSettingsRoot = "serial_driver_configuration";

// Speed for a baud-rate index (low 8 bits used; unknown indexes give 9600).
[[nodiscard]] std::uint32_t BaudOfIndex(std::int32_t index) noexcept;
// 'N', 'O', 'E', 'M' or 'S' for a parity index (low 8 bits used).
[[nodiscard]] char ParityLetter(std::int32_t index) noexcept;
[[nodiscard]] int DataBitsOf(std::int32_t index) noexcept;
[[nodiscard]] int StopBitsOf(std::int32_t index) noexcept;
[[nodiscard]] TLineSettings LineOf(const TSettings& settings) noexcept;

// "port (baud,bits parity stop)", for example "COM1 (38400,8N1)".
[[nodiscard]] std::string DescriptionOf(const TSettings& settings);

// Reads the keys present under the root element; false (settings untouched)
// without the root. Throws when the text does not parse.
[[nodiscard]] bool LoadSettings(std::string_view xmlText, TSettings& settings);
[[nodiscard]] std::string SaveSettings(const TSettings& settings);

}  // namespace surpio::ttydriver
