#pragma once
// Helpers' value forms: the texts of energy, power and temperature, chart
// rounding, text items (device character arrays), dotted address items,
// station addresses, the device's date and time words and a signed
// count-down. Numbers shown to the user follow the user's locale (QLocale's
// default), without thousands separators.

#include <cstdint>
#include <string>

#include "shared/base/date_time.h"

namespace surpio::desk {

class TQVDataItem;

namespace Helpers {

// round(value / divisor) / 100 with two decimals, halves to even ("123.45");
// with the unit, a blank and the "kwh" text. divisor must not be 0.
[[nodiscard]] std::string FormatEnergy(bool withUnit, double value, double divisor);
// value / 100 with two decimals; with the unit, a blank and the "kw" text.
[[nodiscard]] std::string FormatPower(bool withUnit, double value);
// value / 10 with one decimal; with the unit, a blank and the "deg_celsius" text.
[[nodiscard]] std::string FormatTemperature(bool withUnit, double value);
// round(value / divisor) / 100, halves to even (the statistics charts' values).
[[nodiscard]] double RoundHundredths(double value, double divisor);

// Text for a device character array: each character outside US-ASCII
// becomes "?", one per character (not per byte).
[[nodiscard]] std::string ToAsciiCodePage(std::string_view text);
// ToAsciiCodePage, blanks (32 only) trimmed, set as all values of the item.
void SetItemText(TQVDataItem& item, std::string_view text);
// All values of the item as text, blanks trimmed, ToAsciiCodePage.
[[nodiscard]] std::string GetItemText(TQVDataItem& item);
// Key filter of the edits that feed text items: a byte above 127 becomes 0
// (the key is dropped).
void RejectNonAscii(char& key) noexcept;

// The item's element texts joined by "." ("192.168.2.200"); empty without
// elements.
[[nodiscard]] std::string ItemToIPText(TQVDataItem& item);
// Piece k of the text cut at "." sets element k while k < count; a piece that
// is not a number from 0 to 255 (empty, a word, 300, -1) sets 255. A text
// ending in "." has no extra piece; elements without a piece keep their
// values.
void IPTextToItem(TQVDataItem& item, std::string_view text);

// The value of an empty station slot.
[[nodiscard]] constexpr std::uint64_t NoStationMAC() noexcept { return 0; }
// Byte i (least significant first) is the low 8 bits of element i, for the
// elements below both the count and 8; 0 for a null item.
[[nodiscard]] std::uint64_t ItemToMAC(TQVDataItem* item);
// The eight bytes in decimal, byte 0 first, joined by ".".
[[nodiscard]] std::string MACToText(std::uint64_t address);

// A device date word (year bits 16..31, month 8..15, day 0..7): that date at
// midnight when valid, else the date of now at midnight.
[[nodiscard]] shared::TDateTime PackedDateToDate(std::uint32_t word, shared::TDateTime now);
[[nodiscard]] shared::TDateTime PackedDateToDate(std::uint32_t word);
// A device time word (hour bits 0..7, minute 8..15, second 16..23): the date
// of now plus that time when valid, else now.
[[nodiscard]] shared::TDateTime PackedTimeToDateTime(std::uint32_t word, shared::TDateTime now);
[[nodiscard]] shared::TDateTime PackedTimeToDateTime(std::uint32_t word);

// value when 0 or more, else -value - 1 (-1 gives 0, -5 gives 4).
[[nodiscard]] constexpr std::int32_t FoldSignedCount(std::int32_t value) noexcept {
  return value >= 0 ? value : -(value + 1);
}

}  // namespace Helpers

}  // namespace surpio::desk
