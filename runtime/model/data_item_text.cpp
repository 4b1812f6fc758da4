// Numbers of a data item as the text the host shows and the user types, and
// back: per data type and format, scaled by Multiplier and Offset, whole
// arrays as one delimited text.
//
// Text that holds no value fails with InvalidArgument: a value to write is
// never silently replaced by 0.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/model/data_item.h"
#include "runtime/model/format_settings.h"
#include "shared/base/byte_order.h"
#include "shared/base/date_time.h"
#include "shared/base/error.h"
#include "shared/base/integer_text.h"
#include "shared/base/packed_date.h"
#include "shared/base/trim.h"

namespace surpio::runtime {

namespace {

using shared::InvalidArgument;

// Longest zero padding that Digits asks for in decimal text.
constexpr int kMaxPadding = 64;

// A parsed integer of any sign and up to 64 bits of magnitude.
struct TWideInt {
  // A Negative flag with Magnitude 0 counts as zero: ClampToRange tests both before taking a value
  // as negative.
  bool Negative = false;
  std::uint64_t Magnitude = 0;

  static TWideInt FromInt64(std::int64_t value) {
    if (value >= 0) return {false, static_cast<std::uint64_t>(value)};
    // Negating in unsigned arithmetic gives the magnitude even for the Int64 minimum, whose 2^63
    // fits a UInt64 but not an Int64.
    return {true, ~static_cast<std::uint64_t>(value) + 1};
  }
};

// Only the first 64 characters are quoted, with "..." after them, so a long text cannot swell a
// message.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text.substr(0, 64));
  if (text.size() > 64) out += "...";
  out += '"';
  return out;
}

// Always throws, with a message such as: text "abc" is not a number.
[[noreturn]] void ThrowNoValue(std::string_view text, std::string_view what) {
  throw InvalidArgument("text " + Quoted(text) + " is not " + std::string(what));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

using shared::HexDigitValue;

std::string TwoDigits(int value) {
  std::string out = std::to_string(value);
  if (out.size() < 2) out.insert(out.begin(), '0');
  return out;
}

// Digits are produced least significant first and then reversed; base must be 2 to 16. Example:
// 255 in base 16 gives "ff".
std::string UnsignedText(std::uint64_t value, unsigned base) {
  if (value == 0) return "0";
  std::string out;
  while (value != 0) {
    out += "0123456789abcdef"[value % base];
    value /= base;
  }
  return {out.rbegin(), out.rend()};
}

// The lowest `digits` digits of value in base 2^bitsPerDigit, zero-padded.
std::string LowDigits(std::uint64_t value, int digits, int bitsPerDigit) {
  std::string out(static_cast<std::size_t>(digits), '0');
  // With 4 bits a digit the mask is 0xF, with 1 bit it is 1.
  const std::uint64_t mask = (std::uint64_t{1} << bitsPerDigit) - 1;
  for (int k = digits - 1; k >= 0; --k) {
    out[static_cast<std::size_t>(k)] = "0123456789abcdef"[value & mask];
    // A shift by 64 would be undefined, so a digit as wide as the value clears it instead. Digits
    // above the requested count are dropped: 0x1234 with 2 hex digits gives "34".
    value = bitsPerDigit >= 64 ? 0 : value >> bitsPerDigit;
  }
  return out;
}

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Digits of base (up to 16) from text[i] on, saturating at the UInt64
// maximum; i ends at the first character that is no such digit. False when
// there was none.
bool ReadDigits(std::string_view text, std::size_t& i, unsigned base, std::uint64_t& value) {
  const std::size_t begin = i;
  for (; i < text.size(); ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    const auto d = static_cast<std::uint64_t>(digit);
    // Instead of wrapping, the value stays at the UInt64 maximum once one more digit would pass
    // it.
    value = value > (kU64Max - d) / base ? kU64Max : value * base + d;
  }
  return i != begin;
}

// "-"? digits of base, up to the first other character; saturates.
std::optional<TWideInt> ReadSigned(std::string_view text, unsigned base) {
  TWideInt result;
  std::size_t i = 0;
  // Only a minus sign is taken. Anything after the digits ends the read, so "12x" in base 10 reads
  // as 12.
  if (i < text.size() && text[i] == '-') {
    result.Negative = true;
    ++i;
  }
  // A lone "-" or text with no leading digit holds no value.
  if (!ReadDigits(text, i, base, result.Magnitude)) return std::nullopt;
  return result;
}

// The integer rule of settings texts, 64 bits wide and saturating. Bit
// fields read it: their values reach beyond 32 bits.
std::optional<TWideInt> ReadIntegerRule(std::string_view text) {
  const auto read = shared::ReadIntegerText(text);
  if (!read) return std::nullopt;
  return TWideInt{read->Negative, read->Magnitude};
}

// A two's complement value of `bits` bits as a signed or unsigned number.
TWideInt FromBits(std::uint64_t value, int bits, bool isSigned) {
  // For a signed value, the top bit of the `bits`-bit field decides the sign.
  if (!isSigned) return {false, value};
  if (bits >= 64) return TWideInt::FromInt64(static_cast<std::int64_t>(value));
  // Example: 8 bits, value 0xFF is at least half (128), so it reads as negative with magnitude 256
  // − 255 = 1, that is −1.
  const std::uint64_t half = std::uint64_t{1} << (bits - 1);
  if (value < half) return {false, value};
  return {true, (std::uint64_t{1} << bits) - value};
}

// Hexadecimal (4 bits a digit) or binary (1 bit) digits at the start of
// digits, up to the first other character: leading zeros skipped, at most
// maxDigits significant ones (more would not fit the element). text is the
// whole text, for the messages.
std::uint64_t ReadBitDigits(std::string_view text, std::string_view digits, int bitsPerDigit,
                            int maxDigits) {
  const char* const name = bitsPerDigit == 4 ? "hexadecimal" : "binary";
  std::uint64_t value = 0;
  int significant = 0;
  std::size_t i = 0;
  for (; i < digits.size(); ++i) {
    const int digit = HexDigitValue(digits[i]);
    if (digit < 0 || digit >= (1 << bitsPerDigit)) break;
    // Leading zeros are not counted, so "0x000000FF" still fits a 1-byte element's 2 digits.
    if (significant == 0 && digit == 0) continue;
    // Too many significant digits throw instead of being cut to the element's low bits.
    if (++significant > maxDigits) {
      throw InvalidArgument("text " + Quoted(text) + " has more than " + std::to_string(maxDigits) +
                            " " + name + " digits");
    }
    // Since significant never exceeds maxDigits, the shifted value always fits maxDigits ×
    // bitsPerDigit bits.
    value = (value << bitsPerDigit) | static_cast<std::uint64_t>(digit);
  }
  // i is 0 only when the first character after the prefix is no digit. A lone "0" passes with
  // value 0.
  if (i == 0) ThrowNoValue(text, std::string("a ") + name + " number");
  return value;
}

// Optional "0x", "0X", "x", "X" or "$", hex digits (at most `digits`
// significant ones), an optional trailing "h".
TWideInt ReadHex(std::string_view text, int digits, bool isSigned) {
  std::size_t prefix = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    prefix = 2;
  } else if (!text.empty() && (text[0] == 'x' || text[0] == 'X' || text[0] == '$')) {
    prefix = 1;
  }
  // The value is taken as a two's complement of 4 bits a digit: "0xFF" for a signed 1-byte element
  // gives −1. A trailing "h" simply ends the digits.
  return FromBits(ReadBitDigits(text, text.substr(prefix), 4, digits), 4 * digits, isSigned);
}

// "0" and "1" digits (at most `digits` significant ones), an optional
// trailing "b".
TWideInt ReadBinary(std::string_view text, int digits, bool isSigned) {
  std::string_view body = text;
  if (!body.empty() && (body.back() == 'b' || body.back() == 'B')) body.remove_suffix(1);
  // The width passed is the digit count itself, one bit a digit.
  return FromBits(ReadBitDigits(text, body, 1, digits), digits, isSigned);
}

// Into the element's type range: a value to write never wraps to its low bits.
std::int64_t ClampToRange(const TWideInt& wide, bool isSigned, const TItemNumber& typeMin,
                          const TItemNumber& typeMax) {
  if (isSigned) {
    const std::int64_t min = typeMin.AsInt();
    const std::int64_t max = typeMax.AsInt();
    if (wide.Negative && wide.Magnitude != 0) {
      // A negative text for a signed type whose minimum is not negative gets that minimum.
      if (min >= 0) return min;
      // |min| is computed unsigned so an Int64 minimum works. Example: a signed byte has min −128,
      // so "-200" (magnitude 200 ≥ 128) gives −128 and "-5" gives −5.
      const std::uint64_t limit = ~static_cast<std::uint64_t>(min) + 1;  // |min|
      return wide.Magnitude >= limit ? min : -static_cast<std::int64_t>(wide.Magnitude);
    }
    if (max < 0) return max;
    return wide.Magnitude > static_cast<std::uint64_t>(max)
               ? max
               : static_cast<std::int64_t>(wide.Magnitude);
  }
  // For unsigned types the stored bits are read as UInt64, so a U64 maximum kept as −1 becomes
  // 2^64 − 1. A negative text gets the minimum: "-5" into a U8 gives 0.
  const auto min = static_cast<std::uint64_t>(typeMin.AsInt());
  const auto max = static_cast<std::uint64_t>(typeMax.AsInt());
  if (wide.Negative && wide.Magnitude != 0) return static_cast<std::int64_t>(min);
  return static_cast<std::int64_t>(std::clamp(wide.Magnitude, min, max));
}

// Splits at a separator character into numeric fields of 1 to 4 digits.
std::optional<std::vector<int>> NumericFields(std::string_view text, char separator) {
  std::vector<int> fields;
  std::size_t i = 0;
  while (true) {
    const std::size_t begin = i;
    int value = 0;
    // At most 4 digits make a field, and the next character must then be the separator, so
    // "12345/1/1" fails.
    while (i < text.size() && IsDigit(text[i]) && i - begin < 4)
      value = value * 10 + (text[i++] - '0');
    // An empty field, as in "1//2" or a trailing "1/2/", makes the whole text fail.
    if (i == begin) return std::nullopt;
    fields.push_back(value);
    if (i == text.size()) return fields;
    if (text[i] != separator) return std::nullopt;
    ++i;
  }
}

struct TDate {
  int Year = 2000;
  int Month = 1;
  int Day = 1;
};

// Only the day is tested here, against DaysInMonth for the given year and month.
bool ValidDate(const TDate& d) {
  return d.Day >= 1 && d.Day <= shared::DaysInMonth(d.Year, d.Month);
}

// The item's own pattern "dd/mm/yyyy" (its date separator, or any of "/",
// "." and "-", so a text written on another locale reads too), then the
// locale's short date order.
std::optional<TDate> ReadDate(std::string_view text, const TFormatSettings& settings) {
  text = shared::TrimBlanks(text);
  const char localSeparator = settings.DateSeparator.empty() ? '/' : settings.DateSeparator[0];
  // The fixed pattern needs exactly 10 characters with the same separator at positions 2 and 5,
  // read as day, month, year. So "dd.mm.yyyy" reads on a locale whose separator is "/".
  if (text.size() == 10 && text[2] == text[5] &&
      (text[2] == localSeparator || text[2] == '/' || text[2] == '.' || text[2] == '-')) {
    if (const auto fields = NumericFields(text, text[2]);
        fields && fields->size() == 3 && text.substr(6).size() == 4) {
      const TDate date{(*fields)[2], (*fields)[1], (*fields)[0]};
      if (ValidDate(date)) return date;
    }
  }
  // The fallback splits only at the locale's separator.
  const auto fields = NumericFields(text, localSeparator);
  if (!fields || fields->size() != 3) return std::nullopt;
  TDate date;
  int yearDigits = 0;
  // Counts the characters of field `index` to see how many digits the year was written with.
  const auto fieldDigits = [&](int index) {
    std::size_t start = 0;
    for (int k = 0; k < index; ++k) start = text.find(localSeparator, start) + 1;
    const std::size_t end = text.find(localSeparator, start);
    return static_cast<int>((end == std::string_view::npos ? text.size() : end) - start);
  };
  switch (settings.ShortDateOrder) {
    case TDateOrder::kDayMonthYear:
      date = {(*fields)[2], (*fields)[1], (*fields)[0]};
      yearDigits = fieldDigits(2);
      break;
    case TDateOrder::kMonthDayYear:
      date = {(*fields)[2], (*fields)[0], (*fields)[1]};
      yearDigits = fieldDigits(2);
      break;
    case TDateOrder::kYearMonthDay:
      date = {(*fields)[0], (*fields)[1], (*fields)[2]};
      yearDigits = fieldDigits(0);
      break;
  }
  // A year of one or two digits is taken as 2000 plus that number.
  if (yearDigits <= 2) date.Year += 2000;
  if (!ValidDate(date)) return std::nullopt;
  return date;
}

struct TTime {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// Hours, minutes and optional seconds, separated by the locale's time
// separator (or ":").
std::optional<TTime> ReadTime(std::string_view text, const TFormatSettings& settings) {
  text = shared::TrimBlanks(text);
  char separator = settings.TimeSeparator.empty() ? ':' : settings.TimeSeparator[0];
  // When the locale's separator does not occur in the text, ":" is tried, so the XML form reads on
  // every locale.
  if (text.find(separator) == std::string_view::npos) separator = ':';
  const auto fields = NumericFields(text, separator);
  if (!fields || fields->size() < 2 || fields->size() > 3) return std::nullopt;
  const TTime time{(*fields)[0], (*fields)[1], fields->size() == 3 ? (*fields)[2] : 0};
  // Fields are never negative, so only the upper bounds need testing.
  if (time.Hour > 23 || time.Minute > 59 || time.Second > 59) return std::nullopt;
  return time;
}

}  // namespace

// ---- Number to text -------------------------------------------------------------------

std::string TDataItem::TextDecimalSeparator() const {
  // The XML form reads back on every locale.
  return FXmlFlag ? std::string(".") : FormatSettings().DecimalSeparator;
}

// Uses the item's own separator: "." in the XML form, else the locale's.
std::string TDataItem::ScaledToText(int precision, double x) const {
  return ScaledText(precision, x, TextDecimalSeparator());
}

// The displayed value is raw × Multiplier + Offset. A negative FDigits gives general notation,
// otherwise FDigits fixed decimals.
std::string TDataItem::ScaledText(int precision, double x, std::string_view separator) const {
  const double y = x * FMultiplier + FOffset;
  // Only a finite raw value that overflows through scaling throws; infinities and NaN pass on to
  // the text as they are.
  if (std::isfinite(x) && !std::isfinite(y)) {
    throw InvalidArgument("scaled value of data item \"" + FTitle + "\" is beyond the float range");
  }
  if (FDigits < 0) return FloatToTextGeneral(y, precision, separator);
  return FloatToTextFixed(y, precision, FDigits, separator);
}

std::string TDataItem::ExactScaledText(const TItemNumber& number, int precision, double x,
                                       std::string_view separator) const {
  const double y = x * FMultiplier + FOffset;
  // A value that is not finite has no digits that read back, so it gets the plain text.
  if (!std::isfinite(x) || !std::isfinite(y)) return ScaledText(precision, x, separator);
  // The XML form must give back the stored number: the fewest digits from
  // precision on whose text converts back to the same element value.
  const bool f32 = FDataType == shared::idtF32;
  // Example: an F32 0.1 with multiplier 1 stops at 7 digits, since "0.1" reads back to the same
  // float. Comparing at float precision keeps singles from needing 9 digits.
  for (int digits = precision; digits < 17; ++digits) {
    std::string text = FloatToTextGeneral(y, digits, separator);
    try {
      const TItemNumber back = TextToRaw(text);
      const bool same = number.IsInt || GetIsInteger()
                            ? back.AsInt() == number.AsInt()
                            : (f32 ? static_cast<float>(back.AsFloat()) == static_cast<float>(x)
                                   : back.AsFloat() == x);
      if (same) return text;
    } catch (const shared::Error&) {
      // more digits may read back
    }
  }
  return FloatToTextGeneral(y, 17, separator);
}

std::string TDataItem::NumberToText(const TItemNumber& number) const {
  return NumberText(number, TextDecimalSeparator());
}

std::string TDataItem::NumberText(const TItemNumber& number, std::string_view separator) const {
  switch (FDataType) {
    case shared::idtF32:
      if (FXmlFlag) return ExactScaledText(number, 7, number.AsFloat(), separator);
      return ScaledText(7, number.AsFloat(), separator);
    case shared::idtF64:
      if (FXmlFlag) return ExactScaledText(number, 15, number.AsFloat(), separator);
      return ScaledText(15, number.AsFloat(), separator);
    case shared::idtBitField:
      // A bit field always shows as unsigned decimal, whatever its format.
      return std::to_string(static_cast<std::uint64_t>(number.AsInt()));
    case shared::idtEnumeration: {
      const std::int64_t value = number.AsInt();
      if (value >= std::numeric_limits<std::int32_t>::min() &&
          value <= std::numeric_limits<std::int32_t>::max()) {
        // Values outside the Int32 range cannot have an alias, so they show as "(value)", which
        // TextToRaw reads back.
        return FAliases.ValueToText(static_cast<std::int32_t>(value));
      }
      return "(" + std::to_string(value) + ")";
    }
    default:
      return IntegerToText(number, separator);
  }
}

std::string TDataItem::IntegerToText(const TItemNumber& number, std::string_view separator) const {
  const std::int64_t value = number.AsInt();
  const auto bits = static_cast<std::uint64_t>(value);
  const int size = GetElementSize();
  const bool isSigned = GetIsSigned();
  const TFormatSettings settings = FormatSettings();

  switch (FFormat) {
    case shared::ifDec: {
      // A scaled decimal goes through the float path with Multiplier and Offset, and only an
      // unscaled one gets integer digits.
      if (FDataType != shared::idtOther && GetIsScaled()) {
        // An unsigned 64-bit value keeps its top bit as magnitude, not sign.
        const double x = (number.IsInt && FDataType == shared::idtU64) ? static_cast<double>(bits)
                                                                       : number.AsFloat();
        // 15 digits, not the 7 of a single: a 32-bit counter of 12345678 at
        // 0.001 must show 12345.678, or its text would write back 12345680.
        if (FXmlFlag) return ExactScaledText(number, 15, x, separator);
        return ScaledText(15, x, separator);
      }
      const bool negative = isSigned && value < 0;
      // ~bits + 1 is the magnitude of a negative value, the Int64 minimum included.
      std::string digits = UnsignedText(negative ? ~bits + 1 : bits, 10);
      // FDigits is the least digit count, up to 64: FDigits 4 and −7 give "-0007". A negative
      // FDigits pads nothing.
      const int padding = std::min(FDigits, kMaxPadding);
      if (static_cast<int>(digits.size()) < padding) {
        digits.insert(0, static_cast<std::size_t>(padding) - digits.size(), '0');
      }
      return negative ? "-" + digits : digits;
    }
    case shared::ifHex:
      // All digits of the element's width are shown: an I16 of −1 gives "0xffff". Only a single
      // element gets the "0x" prefix.
      return (FCount <= 1 ? "0x" : "") + LowDigits(bits, 2 * size, 4);
    case shared::ifBin:
      // Eight binary digits a byte; only a single element gets the "b" suffix.
      return LowDigits(bits, 8 * size, 1) + (FCount <= 1 ? "b" : "");
    case shared::ifOct: {
      const bool negative = isSigned && value < 0;
      // Octal keeps a leading 0 after the sign: −8 gives "-010".
      return (negative ? "-0" : "0") + UnsignedText(negative ? ~bits + 1 : bits, 8);
    }
    case shared::ifAscii: {
      // The XML form writes characters as hex so bytes such as NUL survive the file.
      if (FXmlFlag) return "0x" + LowDigits(bits, 2 * size, 4);
      std::string text(static_cast<std::size_t>(size), '\0');
      // The element's bytes become characters, lowest byte first: a U16 of 0x4241 gives "AB". The
      // text always has the element's size, NUL bytes included.
      shared::StoreLe(bits, text.size(), {reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
      return text;
    }
    case shared::ifDate:
    case shared::ifTime:
    case shared::ifDateTime:
    case shared::ifHMS: {
      // Types without time formats show "0".
      if (!shared::SupportsTimeFormats(FDataType)) return "0";
      const auto packed = static_cast<std::uint32_t>(bits);
      // The XML form reads back on every locale.
      const std::string_view dateSep = FXmlFlag ? "/" : std::string_view(settings.DateSeparator);
      const std::string_view timeSep = FXmlFlag ? ":" : std::string_view(settings.TimeSeparator);
      int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
      if (FFormat == shared::ifHMS) {
        std::uint32_t hours = 0;
        shared::DecodeHours(packed, hours, minute, second);
        // Hours are neither padded nor limited to 23, unlike the clock time of ifTime.
        return std::to_string(hours).append(timeSep) + TwoDigits(minute) + std::string(timeSep) +
               TwoDigits(second);
      }
      shared::DecodePackedDateTime(packed, year, month, day, hour, minute, second);
      // Day first with the date separator, the pattern ReadDate tries first, so the text reads
      // back.
      const std::string date = TwoDigits(day).append(dateSep) + TwoDigits(month) +
                               std::string(dateSep) + std::to_string(year);
      const std::string time = TwoDigits(hour).append(timeSep) + TwoDigits(minute) +
                               std::string(timeSep) + TwoDigits(second);
      if (FFormat == shared::ifDate) return date;
      if (FFormat == shared::ifTime) return time;
      return date + " " + time;
    }
    default:
      return "0";
  }
}

// ---- Text to number ------------------------------------------------------------------

double TDataItem::TextToNumber(std::string_view text) const {
  const std::optional<double> read = TextToFloat(text);
  if (!read) ThrowNoValue(text, "a number");
  if (!std::isfinite(*read)) {
    throw InvalidArgument("number " + Quoted(text) + " is beyond the float range");
  }
  if (FMultiplier == 0.0) throw InvalidArgument("data item \"" + FTitle + "\" has multiplier 0");
  // The inverse of ScaledText: with multiplier 0.001 and offset 0, "12345.678" gives 12345678.
  const double value = (*read - FOffset) / FMultiplier;
  if (!std::isfinite(value)) {
    throw InvalidArgument("number " + Quoted(text) + " scaled is beyond the float range");
  }
  return value;
}

// Each format parses into a sign and magnitude, and one clamp at the end fits the type range.
std::int64_t TDataItem::FormatTextToInt(std::string_view text) const {
  const bool isSigned = GetIsSigned();
  const int size = GetElementSize();
  const TFormatSettings settings = FormatSettings();
  TWideInt wide;

  switch (FFormat) {
    case shared::ifDec: {
      const auto read = ReadSigned(text, 10);
      if (!read) ThrowNoValue(text, "a decimal number");
      wide = *read;
      break;
    }
    case shared::ifHex:
      wide = ReadHex(text, 2 * size, isSigned);
      break;
    case shared::ifBin:
      // One digit a bit, never more than 64.
      wide = ReadBinary(text, std::min(8 * size, 64), isSigned);
      break;
    case shared::ifOct: {
      const auto read = ReadSigned(text, 8);
      if (!read) ThrowNoValue(text, "an octal number");
      wide = *read;
      break;
    }
    case shared::ifAscii: {
      if (FXmlFlag) {
        wide = ReadHex(text, 2 * size, isSigned);
        break;
      }
      // Only the first `size` characters count, the first one becoming the lowest byte.
      const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size));
      const std::uint64_t raw =
          shared::LoadLe({reinterpret_cast<const std::uint8_t*>(text.data()), count}, count);
      // The characters are the element's bytes: a signed element takes them as
      // its two's complement, not as a magnitude to clamp.
      wide = FromBits(raw, 8 * size, isSigned);
      break;
    }
    case shared::ifDate:
    case shared::ifTime:
    case shared::ifDateTime:
    case shared::ifHMS: {
      // A time format on another type throws here, where the text form shows "0", so a write never
      // stores a made-up 0.
      if (!shared::SupportsTimeFormats(FDataType)) {
        throw InvalidArgument("format " + shared::FormatToXmlName(FFormat) +
                              " does not apply to data type " +
                              shared::DataTypeToXmlName(FDataType));
      }
      if (FFormat == shared::ifDate) {
        const auto date = ReadDate(text, settings);
        if (!date) ThrowNoValue(text, "a date");
        wide = {false, shared::EncodePackedDate(date->Year, date->Month, date->Day)};
      } else if (FFormat == shared::ifTime) {
        const auto time = ReadTime(text, settings);
        if (!time) ThrowNoValue(text, "a time");
        wide = {false, shared::EncodePackedTime(time->Hour, time->Minute, time->Second)};
      } else if (FFormat == shared::ifDateTime) {
        const std::string_view trimmed = shared::TrimBlanks(text);
        // The date ends at the first blank or tab. The time part keeps that blank, which ReadTime
        // trims.
        const std::size_t blank = trimmed.find_first_of(" \t");
        if (blank == std::string_view::npos) ThrowNoValue(text, "a date and time");
        const auto date = ReadDate(trimmed.substr(0, blank), settings);
        const auto time = ReadTime(trimmed.substr(blank), settings);
        if (!date || !time) ThrowNoValue(text, "a date and time");
        wide = {false, shared::EncodePackedDateTime(date->Year, date->Month, date->Day, time->Hour,
                                                    time->Minute, time->Second)};
      } else {
        // The locale's separator, else ":" (the XML form's).
        std::string_view separator = settings.TimeSeparator;
        // Only the first occurrence of the separator is used, to split hours from the rest.
        if (separator.empty() || text.find(separator) == std::string_view::npos) separator = ":";
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) ThrowNoValue(text, "hours, minutes and seconds");
        const auto hours = shared::TextToInt32(text.substr(0, at));
        const std::string_view rest = text.substr(at + separator.size());
        // The minutes are the first two characters after the separator. Seconds, if any, start one
        // character later, skipping a one-character separator.
        const auto minutes = shared::TextToInt32(rest.substr(0, 2));
        if (!hours || !minutes) ThrowNoValue(text, "hours, minutes and seconds");
        std::int32_t seconds = 0;
        if (rest.size() > 2) {
          const auto read = shared::TextToInt32(rest.substr(3, 2));
          if (!read) ThrowNoValue(text, "hours, minutes and seconds");
          seconds = *read;
        }
        // The packing puts hours × 4096, minutes × 64 and seconds together: "1:02:03" gives 4096 +
        // 128 + 3 = 4227. Minutes and seconds are clamped to 0–59, and the hours are bounded only
        // by the final clamp to the type range.
        const std::int64_t value = static_cast<std::int64_t>(*hours) * 4096 +
                                   std::clamp(*minutes, 0, 59) * 64 + std::clamp(seconds, 0, 59);
        wide = TWideInt::FromInt64(value);
      }
      break;
    }
    default:
      throw InvalidArgument("format " + shared::FormatToXmlName(FFormat) +
                            " does not apply to data type " + shared::DataTypeToXmlName(FDataType));
  }

  // Every format ends here, so no parsed value wraps to the element's low bits.
  return ClampToRange(wide, isSigned, GetTypeMinimum(), GetTypeMaximum());
}

TItemNumber TDataItem::TextToRaw(std::string_view text) const {
  switch (FDataType) {
    case shared::idtF32: {
      const double x = TextToNumber(text);
      // Tested before narrowing, so a value beyond the single range throws instead of becoming
      // infinite.
      if (std::fabs(x) > FLT_MAX) {
        throw InvalidArgument("number " + Quoted(text) + " is beyond the range of a 4-byte float");
      }
      TItemNumber number = TItemNumber::OfFloat(static_cast<float>(x));
      // Floats are always compared as signed values.
      number.Clamp(GetTypeMinimum(), GetTypeMaximum(), true);
      return number;
    }
    case shared::idtF64: {
      TItemNumber number = TItemNumber::OfFloat(TextToNumber(text));
      number.Clamp(GetTypeMinimum(), GetTypeMaximum(), true);
      return number;
    }
    case shared::idtBitField: {
      const auto read = ReadIntegerRule(text);
      if (!read) ThrowNoValue(text, "an integer");
      // A bit field is unsigned: a negative text gets the type minimum.
      return TItemNumber::OfInt(ClampToRange(*read, false, GetTypeMinimum(), GetTypeMaximum()));
    }
    case shared::idtEnumeration: {
      for (const TValueAlias& alias : FAliases) {
        // The whole text must equal an alias's text, with no trimming.
        if (alias.Text() == text) return TItemNumber::OfInt(alias.Value());
      }
      // "(5)" is how a value without a name shows; it reads back as that value.
      if (text.size() >= 3 && text.front() == '(' && text.back() == ')') {
        const std::string_view inner = text.substr(1, text.size() - 2);
        // Only digits with an optional minus are taken, at most 10, so an Int32 value with its
        // sign reads back.
        const std::string_view digits = inner.front() == '-' ? inner.substr(1) : inner;
        if (!digits.empty() && digits.size() <= 10 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos) {
          if (const auto read = ReadSigned(inner, 10)) {
            // Into what the element's bytes hold, not the aliases' range: the
            // value may be one the device sent without a name.
            const int bits = 8 * GetElementSize();
            const bool isSigned = GetIsSigned();
            const std::int64_t max =
                isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
            const std::int64_t min = isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
            return TItemNumber::OfInt(
                ClampToRange(*read, true, TItemNumber::OfInt(min), TItemNumber::OfInt(max)));
          }
        }
      }
      // Text that is neither an alias nor "(n)" throws.
      throw InvalidArgument("text " + Quoted(text) + " names no value of data item \"" + FTitle +
                            "\"");
    }
    default:
      break;
  }

  // A scaled decimal inverts the scaling and then clamps like unscaled text.
  if (FFormat == shared::ifDec && FDataType != shared::idtOther && GetIsScaled()) {
    const double x = TextToNumber(text);
    const TItemNumber rounded = TItemNumber::OfFloat(x);
    TWideInt wide;
    // A value outside the Int64 range saturates: a positive one to its UInt64 value or the UInt64
    // maximum, a negative one to a magnitude that clamps to the type minimum.
    if (rounded.FitsInt()) {
      wide = TWideInt::FromInt64(rounded.AsInt());
    } else if (x > 0) {
      wide = {false, x >= 18446744073709551616.0 ? std::numeric_limits<std::uint64_t>::max()
                                                 : static_cast<std::uint64_t>(x)};
    } else {
      wide = {true, std::numeric_limits<std::uint64_t>::max()};
    }
    // Clamped like unscaled text, into the element's type range.
    return TItemNumber::OfInt(
        ClampToRange(wide, GetIsSigned(), GetTypeMinimum(), GetTypeMaximum()));
  }
  // Everything else is parsed by the item's format.
  return TItemNumber::OfInt(FormatTextToInt(text));
}

// ---- All values as one text ------------------------------------------------------------

bool TDataItem::IsAsciiArray8() const noexcept {
  // 8-bit elements shown as characters read and write as one string, without separators. The XML
  // form keeps the delimited hex form instead.
  return (FDataType == shared::idtI8 || FDataType == shared::idtU8) && FFormat == shared::ifAscii &&
         !FXmlFlag;
}

std::string TDataItem::GetAllValuesAsText() const {
  if (IsAsciiArray8()) {
    std::string text;
    for (int i = 0; i < FCount; ++i) {
      const std::string element = GetValuesAsText(i);
      // The string ends at the first NUL element: elements A, B, NUL, C give "AB".
      if (element.size() == 1 && element[0] == '\0') break;
      text += element;
    }
    return text;
  }
  std::string text;
  for (int i = 0; i < FCount; ++i) {
    const std::string element = GetValuesAsText(i);
    if (i > 0) text += ';';
    // An element holding a blank or control character, a quote or ";" is quoted, so reading it
    // back cannot split it.
    const bool quote = std::any_of(element.begin(), element.end(), [](char c) {
      return static_cast<unsigned char>(c) <= 32 || c == '"' || c == ';';
    });
    if (!quote) {
      text += element;
      continue;
    }
    text += '"';
    for (const char c : element) {
      // A quote inside is doubled: a"b is written as "a""b".
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  // A single empty element is written as "" so it reads back as one empty item and not as no item
  // at all.
  if (text.empty() && FCount == 1) return "\"\"";
  return text;
}

void TDataItem::SetAllValuesAsText(std::string_view text) {
  if (IsAsciiArray8()) {
    for (int i = 0; i < FCount; ++i) {
      const auto index = static_cast<std::size_t>(i);
      // Past the end of the text each element gets NUL, which ends the string and clears the rest.
      const char c = index < text.size() ? text[index] : '\0';
      SetValuesAsText(i, std::string_view(&c, 1));
    }
    return;
  }

  // Delimited text: ";" separates, so do runs of blanks and control
  // characters around items; a quoted item runs to its closing quote, with
  // "" standing for one quote.
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::vector<std::string> items;
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    // A separator is consumed only after the first item. A leading ";" therefore yields an empty
    // first item, and blanks alone also separate items.
    if (!first && text[i] == ';') ++i;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size()) {
      std::string item;
      if (text[i] == '"') {
        ++i;
        while (i < text.size()) {
          if (text[i] == '"') {
            // Inside quotes, "" is one quote and a single quote closes the item. An unclosed quote
            // runs to the end of the text.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              item += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          item += text[i++];
        }
      } else {
        while (i < text.size() && !isBlank(text[i]) && text[i] != ';') item += text[i++];
      }
      items.push_back(std::move(item));
    } else if (!first) {
      items.emplace_back();
    }
    while (i < text.size() && isBlank(text[i])) ++i;
    first = false;
  }

  // Items beyond FCount are ignored. With fewer items, the later elements keep their values.
  const std::size_t count = std::min(items.size(), static_cast<std::size_t>(std::max(FCount, 0)));
  std::vector<TItemNumber> numbers;
  numbers.reserve(count);
  // All items are converted before any is stored, so a bad item throws and leaves every element
  // unchanged.
  for (std::size_t k = 0; k < count; ++k) numbers.push_back(TextToRaw(items[k]));
  for (std::size_t k = 0; k < count; ++k) SetNumber(static_cast<int>(k), numbers[k]);
}

}  // namespace surpio::runtime
