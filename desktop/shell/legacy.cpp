/*
 * Turns device facts into what the main window shows: input names by number, and the firmware or
 * boot loader version read from the device's text into a TFirmwareVersion. All members are static
 * and keep no state; PowerInputName builds on InputName, and FirmwareVersion reads fixed character
 * positions of the text.
 */
#include "desktop/shell/legacy.h"

#include "desktop/shell/target_check.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// A non-digit counts as 0, so the version check below treats it as the lowest value instead of
// failing.
int DigitOrZero(char c) noexcept { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

std::string TLegacy::InputName(std::int32_t number) {
  if (number <= 3) return shared::PascalFormat("%s%d", "IL", number);
  return number == 4 ? "FB" : "";
}

std::string TLegacy::PowerInputName(std::int32_t number) {
  if (number <= 4) return InputName(number);
  return shared::PascalFormat("%s%d", "M", number - 4);
}

std::optional<TFirmwareVersion> TLegacy::FirmwareVersion(std::string_view text) {
  if (text.size() < 4) return std::nullopt;
  TFirmwareVersion shown;
  shown.Type = text.starts_with("STK") ? "STK" : std::string(text.substr(0, 4));
  if (text.size() < 8) {
    shown.Version = "1.0";
  } else if (text.size() < 10) {
    shown.Version = std::string{text[5], '.', text[6]};
  } else {
    shown.Version = std::string{text[8], '.', text[9]};
    // Characters 8 and 9 make a three-digit number: '1' and '7' give 100 + 7 = 107, just new
    // enough, while '1' and '6' give 106.
    shown.NewEnough = DigitOrZero(text[8]) * 100 + DigitOrZero(text[9]) >= 107;
    if (shown.NewEnough) {
      if (text[5] != '0') shown.Version += std::string{'.', text[5]};
      if (text.size() > 10) {
        shown.Version += ' ';
        shown.Version.append(text.data() + 10, text.size() - 10);
      }
    }
    shown.Checked = true;
    shown.Foreign = shown.Type != "STK";
  }
  return shown;
}

std::optional<TFirmwareVersion> TLegacy::ShowBootloaderVersion(std::string_view targetName,
                                                               std::int32_t major,
                                                               std::int32_t minor) {
  if (!IsBootloaderName(targetName)) return std::nullopt;
  TFirmwareVersion shown;
  shown.Type = "BOOT";
  // For major 2 and minor 5 this gives "2.5".
  shown.Version = shared::PascalFormat("%d.%d", major, minor);
  return shown;
}

}  // namespace surpio::desk
