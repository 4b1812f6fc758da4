#pragma once
// How values reach the controls: the display rules of the main window's
// items (signed powers, values with a unit, indicator lights, clamped combo
// selections, serial number, day names, external network) and the display
// routines that the pages call for energy, power and temperature values.
// GUI thread only.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/shell/controls/toolkit_colors.h"
#include "desktop/shell/language/message_table.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace surpio::desk {

class TPageItem;
class TQVDataItem;

// The control's text colour (clDefault: the palette's own).
void SetFontColor(QWidget* control, TColor color);
[[nodiscard]] TColor FontColorOfValue(std::int64_t value, TColor positive, TColor negative);

// The value's text, a blank and "kW"; blue for 0, red below, green above.
void ShowSignedPower(QLineEdit* edit, std::string_view valueText, std::int64_t value);
// The value's text, a blank and the unit text.
void ShowWithUnit(QLineEdit* edit, std::string_view valueText, TMsg unit);
// "LED_RED" when on, else "LED_OFF".
void ShowIndicator(QLabel* light, bool on);
// The value clamped to the combo's items (nothing selected without items).
void SelectClamped(QComboBox* combo, std::int64_t value);
// The eight hex digits after "0x" of the serial number's text.
[[nodiscard]] std::string SerialNumberText(std::string_view hexText);
// "Monday" for 0 .. "Sunday" for 6, empty for anything else.
[[nodiscard]] std::string DayName(std::int64_t value);
// The external network's presence: 1 a gateway, 2 a router, else the first
// text; lit for 1 and 2.
[[nodiscard]] std::string ExternalNetworkText(std::int64_t value);
[[nodiscard]] constexpr bool ExternalNetworkLit(std::int64_t value) noexcept {
  return value == 1 || value == 2;
}
// The item's value as minutes of the day, "h:mm"; "0:00" without an item or
// for a value that is no time of day.
[[nodiscard]] std::string MinutesItemToText(TQVDataItem* item);
// Sets the edit's text only when it differs (no repaint for the same value).
void SetTextIfChanged(QLineEdit* edit, const QString& text);

// Display routines of the pages' value edits: text and font colour; a null
// edit is left alone.
// The item's text, a blank and "kWh"; blue for 0, else colour.
void ShowEnergyItem(QLineEdit* edit, TPageItem& item, TColor colour);
// The value divided by divisor (integer division) as energy with unit; blue
// when that is 0, else colour. A divisor of 0 shows 0.
void ShowScaledEnergyItem(QLineEdit* edit, TPageItem& item, std::int32_t divisor, TColor colour);
// The item's text, a blank and "kW"; blue for 0, else colour.
void ShowPowerItem(QLineEdit* edit, TPageItem& item, TColor colour);
// Tenths of a degree as temperature with unit; blue for 0, red above, navy below.
void ShowSignedTemperatureItem(QLineEdit* edit, TPageItem& item);

}  // namespace surpio::desk
