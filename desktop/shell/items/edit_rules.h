#pragma once
// The edit rules every numeric field of the main window and its pages
// follows: a field's text carries a unit ("5.00 kW"); when the field is left
// the number is taken from the text, clamped to the field's range and written
// back with a blank and the unit. Numbers read "." or "," as the decimal
// point and are written with ".". Also the ranges and defaults the pages
// share. No Qt, no runtime.

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::desk {

// Stored ranges and defaults; values with a unit in hundredths are in
// hundredths of that unit (kW, kWh).
struct TEditLimits {
  static constexpr std::int32_t FEnergyDivisor = 3600;
  static constexpr std::int32_t FOutputItemDefault = 50;
  static constexpr std::int32_t FOutputPowerMin = 4;
  static constexpr std::int32_t FOutputPowerMax0 = 10000;
  static constexpr std::int32_t FOutputPowerMax124 = 10000;
  static constexpr std::int32_t FOutputPowerMax3 = 200;
  static constexpr std::int32_t FMaxPowerMin = 1;
  static constexpr std::int32_t FEnergyLimitMin = 10;
  static constexpr std::int32_t FEnergyLimitMax = 12000;
  static constexpr std::int32_t FDXProductionDefault = 5;
  static constexpr std::int32_t FDXProductionMin = 1;
  static constexpr std::int32_t FDXProductionMax = 500;
  static constexpr std::int32_t FPowerOffsetDefault = -5;
  static constexpr std::int32_t FPowerOffsetMin = -8000;
  static constexpr std::int32_t FPowerOffsetMax = 1000;
  static constexpr std::int32_t FEnergyOriginMin = 0;
  static constexpr std::int32_t FEnergyOriginMax = 100000000;
  static constexpr std::int32_t FPulsesDefault = 1000;
  static constexpr std::int32_t FPulsesMin = 10;
  static constexpr std::int32_t FPulsesMax = 100000;
  static constexpr std::int32_t FDXResetHourDefault = 6;
  static constexpr std::int32_t FDXResetMinDefault = 0;
  // Ranges of the main window's own integer fields.
  static constexpr std::int32_t FDelayTimeDXMin = 60;
  static constexpr std::int32_t FDelayTimeDXMax = 10800;
  static constexpr std::int32_t FTestTimeLimitMin = 0;
  static constexpr std::int32_t FTestTimeLimitMax = 1440;
  static constexpr std::int32_t FLatitudeMin = -80;
  static constexpr std::int32_t FLatitudeMax = 80;
  static constexpr std::int32_t FLongitudeMin = -180;
  static constexpr std::int32_t FLongitudeMax = 180;
  // Defaults of the same fields, also what storing takes from a field that
  // holds no number.
  static constexpr std::int32_t FDelayTimeDXDefault = 7200;
  static constexpr std::int32_t FLatitudeDefault = 50;
  static constexpr std::int32_t FLongitudeDefault = 15;
};

// The text without the characters after its last decimal digit (a unit and
// the blank before it): "5.00 kW" gives "5.00", "kW" gives "".
[[nodiscard]] std::string_view StripUnit(std::string_view text) noexcept;

// The number in the text times 100 (times 10), rounded to the nearest
// integer on the text's own decimal digits, halves to even ("0.285" gives
// 28, "0.125" gives 12). A text that is no number gives 0; results beyond the
// 32-bit range saturate.
[[nodiscard]] std::int32_t TextToHundredths(std::string_view text) noexcept;
[[nodiscard]] std::int32_t TextToTenths(std::string_view text) noexcept;
// The whole number in the text, or defaultValue when it holds none.
[[nodiscard]] std::int32_t TextToInt(std::string_view text, std::int32_t defaultValue) noexcept;
// "h:mm" or "h:mm:ss" (hours 0..23) as hours * 60 + minutes, else the default.
[[nodiscard]] std::int32_t TimeTextToMinutes(std::string_view text,
                                             std::int32_t defaultMinutes) noexcept;

// "%.2f %s": hundredths clamped to min..max, with the unit.
[[nodiscard]] std::string ClampHundredthsText(std::string_view text, std::string_view unit,
                                              std::int32_t min, std::int32_t max);
// "%.1f %s": tenths clamped to min..max, with the unit "°C" of the message table.
[[nodiscard]] std::string ClampTenthsText(std::string_view text, std::int32_t min,
                                          std::int32_t max);
// "%d %s": the whole number (0 when none) clamped, with the unit; without a
// unit the text ends in a blank.
[[nodiscard]] std::string ClampIntText(std::string_view text, std::string_view unit,
                                       std::int32_t min, std::int32_t max);
// The time of the text, or the default minutes, as "h:mm".
[[nodiscard]] std::string NormalizeTimeText(std::string_view text, std::int32_t defaultMinutes);
// Minutes of the day as "h:mm"; "0:00" for a value outside 0 .. 24 * 60 - 1.
[[nodiscard]] std::string MinutesToText(std::int64_t minutes);

}  // namespace surpio::desk
