/*
 * Converts between raw runtime values and the forms the desktop shows: scaled numbers with
 * optional units, item texts limited to ASCII, IP and MAC addresses held as one byte per item
 * value, and packed date and time words. Text helpers read and write a TQVDataItem through its
 * value accessors. The date helpers fall back to the current time from the tick counter when a
 * word is not a valid value.
 */
#include "desktop/binding/value_forms.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>

#include "desktop/binding/message_lookup.h"
#include "desktop/binding/qv_data_item.h"
#include "shared/base/integer_text.h"
#include "shared/base/tick_count.h"

namespace surpio::desk::Helpers {

namespace {

// Fixed-point text in the user's locale, without thousands separators.
std::string Fixed(double value, int decimals) {
  // The default QLocale sets the decimal separator; without group separators 1234.5 stays 1234.5
  // rather than 1,234.5 in an English locale.
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals).toStdString();
}

// With withUnit set, one space and the unit text from MessageText for key, given builtIn as well,
// follow the number.
std::string WithUnit(bool withUnit, std::string number, std::string_view key,
                     std::string_view builtIn) {
  if (!withUnit) return number;
  return number + " " + MessageText(key, builtIn);
}

// Halves to even under the default rounding mode, which nothing here changes.
double RoundHalfEven(double value) { return std::nearbyint(value); }

// Only spaces are trimmed; tabs stay.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// An unreadable piece, one above 255 or a negative one gives 255; a negative zero passes as 0.
std::uint8_t IPPiece(std::string_view piece) {
  const std::optional<shared::TIntegerText> number = shared::ReadIntegerText(piece);
  if (!number || number->Magnitude > 255 || (number->Negative && number->Magnitude != 0)) {
    return 255;
  }
  return static_cast<std::uint8_t>(number->Magnitude);
}

// TDateTime counts days in its whole part, so flooring gives midnight of the same day.
shared::TDateTime DateOf(shared::TDateTime value) { return std::floor(value); }

}  // namespace

std::string FormatEnergy(bool withUnit, double value, double divisor) {
  return WithUnit(withUnit, Fixed(RoundHundredths(value, divisor), 2), "kwh", "kWh");
}

// The raw value is in hundredths: 1234 gives 12.34.
std::string FormatPower(bool withUnit, double value) {
  return WithUnit(withUnit, Fixed(value / 100.0, 2), "kw", "kW");
}

// Tenths: 215 gives 21.5.
std::string FormatTemperature(bool withUnit, double value) {
  return WithUnit(withUnit, Fixed(value / 10.0, 1), "deg_celsius", "\u00B0C");
}

// Value 12345 with divisor 10 gives 1234.5, rounded to the even 1234, so 12.34; 12355 gives
// 1235.5, then 1236, so 12.36.
double RoundHundredths(double value, double divisor) {
  return RoundHalfEven(value / divisor) / 100.0;
}

// Each byte of 0x80 or above becomes one '?' and the following bytes of the form 10xxxxxx are
// skipped, so one two-byte UTF-8 character gives one '?'.
std::string ToAsciiCodePage(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      continue;
    }
    out += '?';
    // Skip the continuation bytes of this character.
    while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

// Converted before trimming; GetItemText trims first, the reverse order.
void SetItemText(TQVDataItem& item, std::string_view text) {
  const std::string ascii = ToAsciiCodePage(text);
  item.SetAllValuesAsText(std::string(TrimBlanks(ascii)));
}

std::string GetItemText(TQVDataItem& item) {
  const std::string text = item.GetAllValuesAsText();
  return ToAsciiCodePage(TrimBlanks(text));
}

void RejectNonAscii(char& key) noexcept {
  if (static_cast<unsigned char>(key) > 127) key = 0;
}

// One text per item value, joined by dots: four values give a.b.c.d.
std::string ItemToIPText(TQVDataItem& item) {
  std::string text;
  const std::int32_t count = item.GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    text += item.GetValuesAsText(i);
    if (i + 1 < count) text += '.';
  }
  return text;
}

// Pieces past the item's count are counted but not written, and values past the last piece keep
// their content. For four values, "10.0.1" and "10.0.1." both set three, while "10..1" hands an
// empty middle piece to IPPiece.
void IPTextToItem(TQVDataItem& item, std::string_view text) {
  const std::int32_t count = item.GetCount();
  std::int32_t k = 0;
  const auto setPiece = [&](std::string_view piece) {
    if (k < count) item.SetValuesAsInt(k, IPPiece(piece));
    ++k;
  };
  // Every "." ends a piece; what follows the last one is a piece when not empty.
  std::size_t start = 0;
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos;
       dot = text.find('.', start)) {
    setPiece(text.substr(start, dot - start));
    start = dot + 1;
  }
  if (start < text.size()) setPiece(text.substr(start));
}

// Value i fills byte i from the least significant end, using the low 8 bits of at most eight
// values.
std::uint64_t ItemToMAC(TQVDataItem* item) {
  if (item == nullptr) return NoStationMAC();
  std::uint64_t address = 0;
  const std::int32_t count = std::min<std::int32_t>(item->GetCount(), 8);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto byte = static_cast<std::uint64_t>(item->GetValuesAsInt(i)) & 0xFF;
    address |= byte << (8 * i);
  }
  return address;
}

// All eight bytes in decimal, lowest first: 0x0201 gives 1.2.0.0.0.0.0.0.
std::string MACToText(std::uint64_t address) {
  std::string text = std::to_string(address & 0xFF);
  for (int i = 1; i < 8; ++i) text += "." + std::to_string((address >> (8 * i)) & 0xFF);
  return text;
}

// Year in the high 16 bits, month in bits 8 to 15, day in the low byte; a word failing the check
// gives today at midnight.
shared::TDateTime PackedDateToDate(std::uint32_t word, shared::TDateTime now) {
  const int year = static_cast<int>(word >> 16);
  const int month = static_cast<int>((word >> 8) & 0xFF);
  const int day = static_cast<int>(word & 0xFF);
  if (year >= 1 && year <= 9999 && day >= 1 && day <= shared::DaysInMonth(year, month)) {
    return static_cast<shared::TDateTime>(shared::DateToDays(year, month, day));
  }
  return DateOf(now);
}

shared::TDateTime PackedDateToDate(std::uint32_t word) {
  return PackedDateToDate(word, shared::NowFromTicks());
}

// Hour in the low byte, then minute, then second; 12:30:00 adds 45000/86400, about 0.5208, to
// today's date. An out-of-range part returns now unchanged, time included.
shared::TDateTime PackedTimeToDateTime(std::uint32_t word, shared::TDateTime now) {
  const std::uint32_t hour = word & 0xFF;
  const std::uint32_t minute = (word >> 8) & 0xFF;
  const std::uint32_t second = (word >> 16) & 0xFF;
  if (hour < 24 && minute < 60 && second < 60) {
    return DateOf(now) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  }
  return now;
}

shared::TDateTime PackedTimeToDateTime(std::uint32_t word) {
  return PackedTimeToDateTime(word, shared::NowFromTicks());
}

}  // namespace surpio::desk::Helpers
