#pragma once
// The locale settings with which the runtime turns numbers, dates and times
// into text and back, and the number texts built on them.
//
// The runtime's settings are process-wide. They come from the operating
// system's locale once, when the runtime is loaded, and only the host thread
// (host_thread.h) changes them afterwards, between its calls into the
// runtime; tests replace them with TScopedFormatSettings. Any thread, the
// communication threads included, may read them: FormatSettings() hands out
// a copy taken under a lock, so a reader never sees half of a change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace surpio::runtime {

// Order of day, month and year in the locale's short date form.
enum class TDateOrder : std::uint8_t { kDayMonthYear, kMonthDayYear, kYearMonthDay };

struct TFormatSettings {
  std::string DecimalSeparator = ".";  // "." or ","
  std::string DateSeparator = "/";     // one punctuation character
  std::string TimeSeparator = ":";     // one punctuation character
  TDateOrder ShortDateOrder = TDateOrder::kDayMonthYear;
};

// The settings of the named locale; "" means the one the environment selects
// (LC_ALL, LC_NUMERIC, LC_TIME, LANG). A locale that is not installed gives the
// settings of the "C" locale. Separators the runtime could not read back (a
// decimal separator other than "." or ",", a date or time separator that is
// no single punctuation character) are replaced by ".", "/" and ":".
[[nodiscard]] TFormatSettings FormatSettingsFromLocale(const char* localeName);

// The settings a locale's radix character, date pattern (D_FMT, e.g.
// "%d.%m.%Y") and time pattern (T_FMT) give.
[[nodiscard]] TFormatSettings FormatSettingsFromPatterns(std::string_view radix,
                                                         std::string_view dateFormat,
                                                         std::string_view timeFormat);

// A copy of the runtime's settings (read from the environment's locale while
// the runtime loads). Any thread.
[[nodiscard]] TFormatSettings FormatSettings();
// Replaces them. Host thread only: throws HostThreadError on any other.
void SetFormatSettings(TFormatSettings settings);

// Puts settings in place for the life of the object and restores the
// previous ones after it (tests; host thread only, as SetFormatSettings).
class TScopedFormatSettings {
 public:
  explicit TScopedFormatSettings(TFormatSettings settings);
  ~TScopedFormatSettings();
  TScopedFormatSettings(const TScopedFormatSettings&) = delete;
  TScopedFormatSettings& operator=(const TScopedFormatSettings&) = delete;

 private:
  TFormatSettings FSaved;
};

// General number format: at most `precision` significant digits (1..17),
// trailing zeros dropped, scientific ("1.5E20", "2E-7") when the number has
// more integer digits than precision or is below 0.0001. Halves round away
// from zero. NaN gives "Nan", infinities "+Inf" and "-Inf".
[[nodiscard]] std::string FloatToTextGeneral(double value, int precision,
                                             std::string_view decimalSeparator);

// Fixed format: `digits` decimals (0..18), rounded to at most `precision`
// significant digits first, so missing digits show as zeros ("4.20"); a
// number with more integer digits than precision falls back to the general
// scientific form. A result that rounds to zero shows no minus sign.
[[nodiscard]] std::string FloatToTextFixed(double value, int precision, int digits,
                                           std::string_view decimalSeparator);

// FloatToTextGeneral with 15 digits and the runtime's decimal separator.
[[nodiscard]] std::string FloatToStr(double value);

// Settings texts: general format with 15 digits and always "." as the
// decimal separator, so the text reads back on every locale.
[[nodiscard]] std::string FloatToXmlText(double value);

// Reads a float number: blanks and TABs around it, an optional sign, digits
// with "." or "," as the decimal separator (no thousands separators), an
// optional exponent. nullopt for a text that is no such number. A number
// beyond the Double range gives an infinity of its sign (callers decide),
// one below it 0.
[[nodiscard]] std::optional<double> TextToFloat(std::string_view text);

}  // namespace surpio::runtime
