#pragma once
// TLegacy: what differs between device generations, as far as the main
// window needs it so far: the names of the measuring inputs and the
// firmware or boot loader version shown. No Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace surpio::desk {

// What the firmware version text says.
struct TFirmwareVersion {
  std::string Type;     // "STK" for every "STK..." text, else its first four characters
  std::string Version;  // "2.0.3 B1", "1.2", "1.0"
  // Set only for texts of the current layout (10 characters or more):
  // whether the interface checks are told, and what.
  bool Checked = false;
  bool Foreign = false;    // the type is not "STK"
  bool NewEnough = false;  // version number 107 or above
};

class TLegacy {
 public:
  // Inputs 1 to 3 "IL1".."IL3", input 4 "FB", empty from 5 on.
  [[nodiscard]] static std::string InputName(std::int32_t number);
  // As InputName for 1 to 4, then "M" followed by number - 4.
  [[nodiscard]] static std::string PowerInputName(std::int32_t number);
  // The version shown for the device's text; nullopt (nothing shown) below
  // four characters.
  [[nodiscard]] static std::optional<TFirmwareVersion> FirmwareVersion(std::string_view text);
  // What the version fields show for a target in its boot loader: "BOOT"
  // and its version "major.minor"; nullopt (the fields keep what they show)
  // for any other target.
  [[nodiscard]] static std::optional<TFirmwareVersion> ShowBootloaderVersion(
      std::string_view targetName, std::int32_t major, std::int32_t minor);
};

}  // namespace surpio::desk
