/*
 * Locale data is read through newlocale and nl_langinfo_l and reduced to a decimal separator, date
 * and time separators and a date order. One process-wide copy of the result sits in a
 * function-local static behind a mutex and is built when the runtime loads. Float output turns the
 * absolute value into decimal digits and a power of ten (Decompose), rounds them to a digit count
 * (RoundDigits), then lays them out in general or fixed form. Float input rewrites the text into
 * the form std::from_chars accepts, with "." as the separator, and maps out-of-range results by
 * the number's decimal magnitude.
 */
#include "runtime/model/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <system_error>
#include <utility>

#include "runtime/model/host_thread.h"
#include "shared/base/trim.h"

namespace surpio::runtime {

namespace {

bool IsSeparatorChar(char c) {
  // Printable ASCII apart from blank, digits, letters and '%': '.', '/', '-' and ':' pass.
  const auto u = static_cast<unsigned char>(c);
  return u > 32 && u < 127 && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') &&
         !(c >= 'A' && c <= 'Z') && c != '%';
}

// Expands the composite conversions a locale may use inside its date and time
// patterns, so that the scanners below only see single fields.
std::string ExpandPattern(std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      char c = pattern[i + 1];
      // Skip the glibc flags and the E and O modifiers.
      std::size_t j = i + 1;
      // E.g. "%Ey" becomes "%y" and "%-d" becomes "%d"; a "%" at the very end has no following
      // character and is copied as text by the else branch.
      while (j < pattern.size() &&
             (pattern[j] == 'E' || pattern[j] == 'O' || pattern[j] == '_' || pattern[j] == '-' ||
              pattern[j] == '0' || pattern[j] == '^' || pattern[j] == '#')) {
        ++j;
      }
      // Only flags follow the "%": the rest of the pattern is dropped.
      if (j >= pattern.size()) break;
      c = pattern[j];
      switch (c) {
        case 'D':
          out += "%m/%d/%y";
          break;
        case 'F':
          out += "%Y-%m-%d";
          break;
        case 'T':
          out += "%H:%M:%S";
          break;
        case 'R':
          out += "%H:%M";
          break;
        case 'r':
          out += "%I:%M:%S %p";
          break;
        default:
          out += '%';
          out += c;
      }
      // j is on the conversion character; the loop's ++i then moves past it.
      i = j;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// The first literal character after the first field of an expanded pattern,
// when it is a usable separator.
std::optional<std::string> SeparatorAfterFirstField(const std::string& pattern,
                                                    std::string_view fields) {
  // Only the first field found is examined. "%d.%m.%Y": field at 0, "." at 2, "%" at 3, giving
  // "."; in "%d. %m. %Y" the blank after "." is skipped; "%H%M" gives nullopt because "%" is no
  // separator.
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] == '%' && fields.find(pattern[i + 1]) != std::string_view::npos) {
      const std::size_t next = i + 2;
      // One punctuation character, perhaps followed by blanks ("%d. %m. %Y").
      std::size_t after = next + 1;
      while (after < pattern.size() && pattern[after] == ' ') ++after;
      if (next < pattern.size() && IsSeparatorChar(pattern[next]) &&
          (after >= pattern.size() || pattern[after] == '%')) {
        return std::string(1, pattern[next]);
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

TDateOrder DateOrderOf(const std::string& pattern) {
  std::size_t day = std::string::npos;
  std::size_t month = std::string::npos;
  std::size_t year = std::string::npos;
  // The earliest position of each field counts, and ++i skips the conversion character, so the 'd'
  // in "%%d" is not taken for a day.
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    const char c = pattern[i + 1];
    if ((c == 'd' || c == 'e') && day == std::string::npos) day = i;
    if ((c == 'm' || c == 'b' || c == 'B' || c == 'h') && month == std::string::npos) month = i;
    if ((c == 'y' || c == 'Y' || c == 'C') && year == std::string::npos) year = i;
    ++i;
  }
  // E.g. "%Y-%m-%d" puts the year first and "%m/%d/%y" the month before the day; every other
  // pattern, one with no fields included, counts as day-month-year.
  if (year != std::string::npos && (day == std::string::npos || year < day) &&
      (month == std::string::npos || year < month)) {
    return TDateOrder::kYearMonthDay;
  }
  if (month != std::string::npos && day != std::string::npos && month < day) {
    return TDateOrder::kMonthDayYear;
  }
  return TDateOrder::kDayMonthYear;
}

// The settings and the lock that keeps a reader's copy whole.
struct TCurrentSettings {
  std::mutex Lock;
  // Built from the environment's locale when the static in Current() is first constructed.
  TFormatSettings Settings = FormatSettingsFromLocale("");
};

TCurrentSettings& Current() {
  // Initialising a function-local static is thread-safe since C++11, so concurrent first calls
  // build it once.
  static TCurrentSettings current;
  return current;
}

// The locale is read while the runtime loads, not at the first conversion.
[[maybe_unused]] const bool kReadAtLoad = (Current(), true);

// A finite, non-negative number as decimal digits: value = 0.Digits x 10^Exponent.
// Digits has no leading zero; it is empty for zero.
struct TDecimal {
  std::string Digits;
  int Exponent = 0;
};

// E.g. 1234.5 prints as "1.2345000000000000e+03": Digits becomes "12345000000000000" and Exponent
// 4, because the text means d.ddd x 10^3 and TDecimal 0.ddd x 10^4. RoundDigits strips trailing
// zeros only when it cuts digits.
TDecimal Decompose(double absValue) {
  TDecimal d;
  if (absValue == 0.0) return d;
  // 17 significant digits hold every Double exactly enough for rounding to
  // at most 17 digits.
  char buffer[40];
  const int n = std::snprintf(buffer, sizeof buffer, "%.16e", absValue);
  // A failed or truncated print yields the zero decimal.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return d;
  const std::string_view text(buffer, static_cast<std::size_t>(n));
  const std::size_t e = text.find('e');
  d.Digits.reserve(17);
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') d.Digits += text[i];
  }
  d.Exponent = std::atoi(buffer + e + 1) + 1;
  return d;
}

// Keeps `count` significant digits, rounding the rest half up.
void RoundDigits(TDecimal& d, int count) {
  if (d.Digits.empty() || count >= static_cast<int>(d.Digits.size())) return;
  // A negative count keeps no digit: the value rounds to zero.
  if (count < 0) {
    d.Digits.clear();
    return;
  }
  // Example: "99951" with count 3 looks at '5', rounds up, carries through "999" to "1000" with
  // Exponent one higher, and zero stripping leaves "1". With count 0 the first digit alone
  // decides: "6" becomes "1" one power up, "4" becomes empty.
  const bool up = d.Digits[static_cast<std::size_t>(count)] >= '5';
  d.Digits.resize(static_cast<std::size_t>(count));
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9') {
      d.Digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.Digits[static_cast<std::size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  // Zero is kept with Exponent 0, as Decompose gives it.
  if (d.Digits.empty()) d.Exponent = 0;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "Nan";
  return value > 0 ? "+Inf" : "-Inf";
}

int ClampPrecision(int precision) { return std::clamp(precision, 1, 17); }

std::string GeneralText(bool negative, const TDecimal& d, int precision,
                        std::string_view decimalSeparator) {
  // Empty digits print "0" without a sign, so -0.0 gives "0".
  if (d.Digits.empty()) return "0";
  std::string out = negative ? "-" : "";
  // 1.5e20 at precision 15 has Exponent 21 and gives "1.5E20"; 2e-7 has Exponent -6 and gives
  // "2E-7"; 0.0001 (Exponent -3) still prints as "0.0001".
  if (d.Exponent > precision || d.Exponent < -3) {
    out += d.Digits[0];
    if (d.Digits.size() > 1) {
      out += decimalSeparator;
      out.append(d.Digits, 1);
    }
    const int exponent = d.Exponent - 1;
    out += 'E';
    if (exponent < 0) out += '-';
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
  }
  if (d.Exponent <= 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-d.Exponent), '0');
    out += d.Digits;
    return out;
  }
  const auto intDigits = static_cast<std::size_t>(d.Exponent);
  // Digits "12" with Exponent 4 are padded to "1200"; "12345" with Exponent 2 gives "12.345".
  if (d.Digits.size() <= intDigits) {
    out += d.Digits;
    out.append(intDigits - d.Digits.size(), '0');
  } else {
    out.append(d.Digits, 0, intDigits);
    out += decimalSeparator;
    out.append(d.Digits, intDigits);
  }
  return out;
}

}  // namespace

TFormatSettings FormatSettingsFromPatterns(std::string_view radix, std::string_view dateFormat,
                                           std::string_view timeFormat) {
  TFormatSettings settings;
  // Any other radix keeps the default "."; separators that cannot be found keep "/" and ":".
  if (radix == "," || radix == ".") settings.DecimalSeparator = std::string(radix);
  const std::string datePattern = ExpandPattern(dateFormat);
  settings.ShortDateOrder = DateOrderOf(datePattern);
  if (auto sep = SeparatorAfterFirstField(datePattern, "deYymbBhC")) settings.DateSeparator = *sep;
  const std::string timePattern = ExpandPattern(timeFormat);
  if (auto sep = SeparatorAfterFirstField(timePattern, "HIkl")) settings.TimeSeparator = *sep;
  return settings;
}

TFormatSettings FormatSettingsFromLocale(const char* localeName) {
  // A null name counts as ""; if neither that locale nor "C" can be created, the defaults are
  // returned.
  locale_t loc = newlocale(LC_ALL_MASK, localeName != nullptr ? localeName : "", nullptr);
  if (loc == nullptr) loc = newlocale(LC_ALL_MASK, "C", nullptr);
  if (loc == nullptr) return TFormatSettings{};
  // Each answer is copied into a std::string because the pointer nl_langinfo_l returns belongs to
  // loc, which is freed below.
  const auto text = [loc](nl_item item) {
    const char* value = nl_langinfo_l(item, loc);
    return std::string(value != nullptr ? value : "");
  };
  TFormatSettings settings = FormatSettingsFromPatterns(text(RADIXCHAR), text(D_FMT), text(T_FMT));
  freelocale(loc);
  return settings;
}

TFormatSettings FormatSettings() {
  TCurrentSettings& current = Current();
  const std::lock_guard lock(current.Lock);
  return current.Settings;
}

void SetFormatSettings(TFormatSettings settings) {
  // Checked before locking, so a call from another thread throws without touching the settings.
  RequireHostThread("the format settings");
  TCurrentSettings& current = Current();
  const std::lock_guard lock(current.Lock);
  current.Settings = std::move(settings);
}

// FSaved is read before the replacement, so the destructor puts back the settings that were in
// place at construction.
TScopedFormatSettings::TScopedFormatSettings(TFormatSettings settings) : FSaved(FormatSettings()) {
  SetFormatSettings(std::move(settings));
}

TScopedFormatSettings::~TScopedFormatSettings() { SetFormatSettings(std::move(FSaved)); }

std::string FloatToTextGeneral(double value, int precision, std::string_view decimalSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const int p = ClampPrecision(precision);
  TDecimal d = Decompose(std::fabs(value));
  RoundDigits(d, p);
  return GeneralText(std::signbit(value), d, p, decimalSeparator);
}

std::string FloatToTextFixed(double value, int precision, int digits,
                             std::string_view decimalSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const int p = ClampPrecision(precision);
  const int decimals = std::clamp(digits, 0, 18);
  TDecimal d = Decompose(std::fabs(value));
  // Integer digits beyond p cannot be shown in fixed form, so the general form, which is then
  // scientific, takes over.
  if (d.Exponent > p) return FloatToTextGeneral(value, p, decimalSeparator);
  // 4.2 with precision 15 and 2 decimals: Exponent 1, so three digits are kept, zero stripping
  // leaves "42", and the loop below prints "4.20".
  RoundDigits(d, std::min(p, d.Exponent + decimals));
  // -0.004 with 2 decimals rounds to no digits and prints "0.00" without a sign.
  std::string out = (std::signbit(value) && !d.Digits.empty()) ? "-" : "";
  if (d.Exponent > 0 && !d.Digits.empty()) {
    const auto intDigits = static_cast<std::size_t>(d.Exponent);
    if (d.Digits.size() >= intDigits) {
      out.append(d.Digits, 0, intDigits);
    } else {
      out += d.Digits;
      out.append(intDigits - d.Digits.size(), '0');
    }
  } else {
    out += '0';
  }
  if (decimals > 0) {
    out += decimalSeparator;
    for (int k = 0; k < decimals; ++k) {
      // Position in Digits of the k-th decimal, negative for small numbers: 0.05 (rounded to
      // Digits "5", Exponent -1) with 3 decimals reads -1, 0, 1 and prints "0.050".
      const int index = d.Exponent + k;
      out += (index >= 0 && index < static_cast<int>(d.Digits.size()))
                 ? d.Digits[static_cast<std::size_t>(index)]
                 : '0';
    }
  }
  return out;
}

std::string FloatToStr(double value) {
  return FloatToTextGeneral(value, 15, FormatSettings().DecimalSeparator);
}

std::string FloatToXmlText(double value) { return FloatToTextGeneral(value, 15, "."); }

std::optional<double> TextToFloat(std::string_view text) {
  text = shared::TrimBlanks(text);
  const std::size_t end = text.size();

  std::string normal;
  std::size_t i = 0;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Decimal magnitude of the first significant digit, to tell an overflow
  // from an underflow when the number leaves the Double range.
  long magnitude = 0;
  // E.g. "0.00012" ends with magnitude -3 and "123" with 3; "1e400" then gives 1 + 400 > 0, an
  // infinity, and "1e-400" gives 1 - 400, zero.
  bool significant = false;
  bool anyDigit = false;
  while (i < end && text[i] >= '0' && text[i] <= '9') {
    if (text[i] != '0') significant = true;
    if (significant) ++magnitude;
    normal += text[i++];
    anyDigit = true;
  }
  if (i < end && (text[i] == '.' || text[i] == ',')) {
    normal += '.';
    ++i;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
      if (!significant) {
        if (text[i] != '0')
          significant = true;
        else
          --magnitude;
      }
      normal += text[i++];
      anyDigit = true;
    }
  }
  // A sign or separator with no digit, such as "-" or ".", is no number.
  if (!anyDigit) return std::nullopt;
  long exponent = 0;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    normal += 'e';
    ++i;
    bool negativeExponent = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      normal += text[i++];
    }
    bool exponentDigit = false;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
      // Capped at 1000000 so a long run of exponent digits cannot overflow long; such an exponent
      // is already far outside the Double range.
      exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000L);
      normal += text[i++];
      exponentDigit = true;
    }
    if (!exponentDigit) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  // Any character left over, such as a second separator or a unit, rejects the whole text.
  if (i != end) return std::nullopt;

  double value = 0.0;
  const char* first = normal.data();
  const char* last = normal.data() + normal.size();
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != last) {
    return std::nullopt;
  }
  // The sign is applied here because normal holds none; "-0" gives -0.0.
  return negative ? -value : value;
}

}  // namespace surpio::runtime
