/*
 * Interprets a Pascal-style format text against typed arguments without ever passing that text to
 * printf. TFormatter walks the format once. It copies literal text, and for each placeholder it
 * parses a TSpec, takes an argument, checks that the argument's kind fits the type letter, renders
 * it and pads it to the width counted in code points. Floats get their digits from snprintf with
 * 25 extra guard digits; the code then rounds halves away from zero itself on that decimal string.
 * The cursor FPos, the next-argument index FNextArg and the output FOut are shared by all the
 * steps of one Run. Every fault becomes a marker in the output rather than an exception.
 */
#include "shared/text/pascal_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace surpio::shared {
namespace {

// Floats never show more digits than an 80-bit float holds.
constexpr int kMaxFloatDigits = 18;
// Decimals for f and n when the placeholder gives no precision.
constexpr int kDefaultFixedDecimals = 2;
// Significant digits for e when no precision is given, and for g when the precision is absent or
// zero.
constexpr int kDefaultSignificantDigits = 15;
// Digits of a float's decimal expansion read before rounding; enough that
// printf's own rounding does not decide where ours should.
constexpr int kGuardDigits = 25;
constexpr double kSmallestFixedGeneral = 0.00001;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two bytes of "é"
// count once; widths and precisions of texts use this count.
std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The first `count` code points of `text` (bytes of a broken sequence count alone).
std::string_view FirstCodePoints(std::string_view text, std::size_t count) {
  // `seen` counts lead bytes; the cut falls on the lead byte of code point count+1, so the
  // continuation bytes of the last kept code point stay, and a count of 0 gives the empty text.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  // Text with no more than `count` code points is kept whole.
  return text;
}

// Starts with 64 bytes; when snprintf reports a longer result, the loop grows the buffer and the
// second pass fits, which matters for "%f" of large values with 25 guard digits; a negative
// snprintf result gives the empty string.
std::string PrintfDouble(const char* spec, int precision, double value) {
  // `spec` is always one of our own literal formats.
  std::string out(64, '\0');
  for (;;) {
    const int n = std::snprintf(out.data(), out.size(), spec, precision, value);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < out.size()) {
      out.resize(static_cast<std::size_t>(n));
      return out;
    }
    // One more byte for the terminator that snprintf writes.
    out.resize(static_cast<std::size_t>(n) + 1);
  }
}

// Adds one unit in the last place of a run of decimal digits; true on carry out.
bool IncrementDigits(std::string& digits) {
  // Ripples from the last digit: "199" becomes "200" and returns false, while "99" becomes "00"
  // and returns true so the caller can prepend "1"; an empty string returns true at once.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

// Integer and fraction digits of |value| with `decimals` decimals, halves away from zero.
void FixedDigits(double value, int decimals, std::string& integer, std::string& fraction) {
  // The magnitude is printed with the guard digits and the caller adds the sign; only the one
  // digit after the cut decides the rounding.
  const std::string text = PrintfDouble("%.*f", decimals + kGuardDigits, std::fabs(value));
  const auto point = text.find('.');
  integer = text.substr(0, point);
  const std::string rest = point == std::string::npos ? std::string() : text.substr(point + 1);
  fraction = rest.substr(0, static_cast<std::size_t>(decimals));
  // The first cut digit decides: 0.125 with 2 decimals reads "12" then '5', giving "13"; 2.5 with
  // 0 decimals has an empty fraction, whose increment returns true and so bumps the integer to
  // "3".
  const bool roundUp = rest.size() > static_cast<std::size_t>(decimals) &&
                       rest[static_cast<std::size_t>(decimals)] >= '5';
  // A carry goes through both parts: 9.996 with 2 decimals turns the fraction "99" into "00", the
  // integer "9" into "0", and then "1" is prepended, giving 10.00.
  if (roundUp && IncrementDigits(fraction) && IncrementDigits(integer)) integer.insert(0, "1");
}

// `significant` digits and the decimal exponent of the first one, for |value| != 0.
void ScientificDigits(double value, int significant, std::string& digits, int& exponent) {
  // "%e" prints "d.ddd…e±XX"; the loop collects the digits before 'e' without the point, and stoi
  // reads the signed exponent after it.
  const std::string text = PrintfDouble("%.*e", significant + kGuardDigits, std::fabs(value));
  const auto e = text.find('e');
  std::string all;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') all += text[i];
  }
  exponent = std::stoi(text.substr(e + 1));
  digits = all.substr(0, static_cast<std::size_t>(significant));
  // A carry out of all nines turns "99" into "00"; prepending "1" and dropping the last digit
  // keeps the count, and the exponent rises: 9.96 with 2 digits becomes "10" at exponent 1,
  // printed 1.0E+001.
  if (all[static_cast<std::size_t>(significant)] >= '5' && IncrementDigits(digits)) {
    digits.insert(0, "1");
    digits.pop_back();
    ++exponent;
  }
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "Nan";
  return value > 0 ? "+Inf" : "-Inf";
}

bool AllZero(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

// A negative precision means none was given and selects 2 decimals; larger requests stop at 18.
std::string Fixed(double value, int precision, bool thousands) {
  if (!std::isfinite(value)) return NonFinite(value);
  const int decimals = precision < 0 ? kDefaultFixedDecimals : std::min(precision, kMaxFloatDigits);
  std::string integer;
  std::string fraction;
  FixedDigits(value, decimals, integer, fraction);
  if (thousands) {
    // Inserts from the right in steps of three: "1234567" gets a comma at 4, giving "1234,567",
    // then at 1, giving "1,234,567"; an insert at a lower position never moves the earlier ones.
    for (auto i = static_cast<std::ptrdiff_t>(integer.size()) - 3; i > 0; i -= 3) {
      integer.insert(static_cast<std::size_t>(i), ",");
    }
  }
  // No "-0.00": a value that rounds to zero has no sign.
  const bool negative = std::signbit(value) && !(AllZero(fraction) && integer.find_first_not_of("0,") == std::string::npos);
  std::string out = negative ? "-" : "";
  out += integer;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

// Zero-pads the exponent's magnitude to minDigits; negative exponents always show "E-", and
// positive ones show "E+" only with alwaysSign, so exponent 5 with minDigits 3 gives "E+005".
std::string Exponent(int exponent, bool alwaysSign, int minDigits) {
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  if (exponent < 0) return "E-" + digits;
  return (alwaysSign ? "E+" : "E") + digits;
}

std::string Scientific(double value, int precision) {
  if (!std::isfinite(value)) return NonFinite(value);
  // An explicit precision of 0 still gives one significant digit here, whereas General treats 0 as
  // the default of 15.
  const int significant = std::clamp(precision < 0 ? kDefaultSignificantDigits : precision, 1, kMaxFloatDigits);
  std::string digits(static_cast<std::size_t>(significant), '0');
  int exponent = 0;
  // Zero keeps the all-'0' digits at exponent 0: 0.0 with 3 digits gives "0.00E+000", and -0.0 has
  // no sign because of the test below.
  if (value != 0.0) ScientificDigits(value, significant, digits, exponent);
  std::string out = std::signbit(value) && value != 0.0 ? "-" : "";
  out += digits[0];
  if (digits.size() > 1) out += "." + digits.substr(1);
  return out + Exponent(exponent, true, 3);
}

std::string General(double value, int precision) {
  if (!std::isfinite(value)) return NonFinite(value);
  // Both 0.0 and -0.0 give "0", since they compare equal.
  if (value == 0.0) return "0";
  const int significant = precision <= 0 ? kDefaultSignificantDigits : std::min(precision, kMaxFloatDigits);
  std::string digits;
  int exponent = 0;
  ScientificDigits(value, significant, digits, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = std::signbit(value) ? "-" : "";
  // Fixed form when every significant digit sits left of the exponent limit: 123.45 has digits
  // "12345" at exponent 2 and gives "123.45"; 1e20 at 15 digits has exponent 20 and gives "1E20".
  if (exponent < significant && std::fabs(value) >= kSmallestFixedGeneral) {
    if (exponent >= 0) {
      const auto intDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= intDigits) {
        // Zeros stand in for integer places past the digits: 1200 has digits "12" at exponent 3
        // and gives "1200".
        out += digits + std::string(intDigits - digits.size(), '0');
      } else {
        out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
      }
    } else {
      // Below 1: 0.00012 has exponent -4 and gives "0." plus "000" plus "12".
      out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) out += "." + digits.substr(1);
  return out + Exponent(exponent, false, 0);
}

// The value of an integer argument as the placeholder's unsigned bit pattern.
std::uint64_t UnsignedBits(const TFormatArg& arg) {
  switch (arg.Kind()) {
    case TFormatArg::TKind::Signed32:
      // A negative 32-bit value keeps only 32 bits, so -1 gives 4294967295 while a Signed64 -1
      // gives 2^64-1.
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(arg.AsSigned()));
    case TFormatArg::TKind::Signed64:
      return static_cast<std::uint64_t>(arg.AsSigned());
    default:
      return arg.AsUnsigned();
  }
}

std::string Decimal(const TFormatArg& arg, int precision) {
  std::string digits;
  bool negative = false;
  if (arg.Kind() == TFormatArg::TKind::Unsigned) {
    digits = std::to_string(arg.AsUnsigned());
  } else {
    const std::int64_t v = arg.AsSigned();
    negative = v < 0;
    // Magnitude without overflow for the most negative value.
    digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
  }
  // Zeros go in before the sign is added, so -5 with precision 3 gives "-005".
  if (precision > static_cast<int>(digits.size())) digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

std::string Hex(const TFormatArg& arg, int precision) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::uint64_t v = UnsignedBits(arg);
  std::string digits;
  // The loop builds digits from the low nibble and runs at least once, so 0 gives "0"; a Signed32
  // -1 gives "FFFFFFFF", which precision 10 pads to "00FFFFFFFF".
  do {
    digits.insert(digits.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  // The widest a hexadecimal field grows, as Pascal's HexStr allows.
  const int cap = arg.Kind() == TFormatArg::TKind::Signed32 ? 16 : 31;
  const int wanted = std::min(precision, cap);
  if (wanted > static_cast<int>(digits.size())) digits.insert(0, static_cast<std::size_t>(wanted) - digits.size(), '0');
  return digits;
}

// Writes the actual argument into a wrong-type marker; text arguments appear unshortened.
std::string Describe(const TFormatArg& arg) {
  switch (arg.Kind()) {
    case TFormatArg::TKind::Signed32:
    case TFormatArg::TKind::Signed64:
      return "int=" + std::to_string(arg.AsSigned());
    case TFormatArg::TKind::Unsigned:
      return "int=" + std::to_string(arg.AsUnsigned());
    case TFormatArg::TKind::Float:
      return "float=" + General(arg.AsFloat(), -1);
    case TFormatArg::TKind::Text:
      return "text=" + std::string(arg.AsText());
  }
  return {};
}

// Expects an upper-case letter; callers convert with toupper first.
bool IsKnownType(char upper) {
  return std::string_view("DUXSFENG").find(upper) != std::string_view::npos;
}

// A value of -1 in Index, Width or Precision means the placeholder gave none; an Index of -1 means
// the next argument in order.
struct TSpec {
  int Index = -1;
  bool Left = false;
  int Width = -1;
  int Precision = -1;
  char Type = '\0';  // as written
};

class TFormatter {
 public:
  // Holds views of the format and the arguments, so both must outlive Run; Run moves FOut out, so
  // one formatter serves one call.
  TFormatter(std::string_view format, std::span<const TFormatArg> args) : FFormat(format), FArgs(args) {}

  std::string Run() {
    while (FPos < FFormat.size()) {
      const auto percent = FFormat.find('%', FPos);
      if (percent == std::string_view::npos) {
        FOut.append(FFormat.substr(FPos));
        break;
      }
      FOut.append(FFormat.substr(FPos, percent - FPos));
      FPos = percent + 1;
      if (FPos >= FFormat.size()) {
        FOut += '%';  // a lone "%" at the end stays as written
        break;
      }
      if (FFormat[FPos] == '%') {
        FOut += '%';
        ++FPos;
        continue;
      }
      TSpec spec;
      if (!ParseSpec(spec)) {
        // When parsing failed before a type character was read, the rest of the placeholder is
        // skipped into the marker: "%99999d" gives "%!99999d(bad format)". When an unknown type
        // letter was read, the marker ends at that letter, as in "%!5q(bad format)".
        if (spec.Type == '\0') SkipRestOfSpec();
        FOut += "%!";
        FOut.append(FFormat.substr(percent + 1, FPos - percent - 1));
        FOut += "(bad format)";
        continue;
      }
      Render(spec);
    }
    return std::move(FOut);
  }

 private:
  // Next argument for a placeholder or a "*", as Pascal's Format picks it.
  std::size_t TakeArgument(TSpec& spec, bool forStar) {
    // An explicit index sets the position, and later placeholders without an index continue after
    // it. For "*" with an index, the index itself advances: with "%1:*d" and arguments (x, 5, 42),
    // the width is 5, the value is 42 and FNextArg becomes 3.
    std::size_t at = FNextArg;
    if (spec.Index >= 0) {
      at = static_cast<std::size_t>(spec.Index);
      if (forStar) ++spec.Index;
    }
    FNextArg = at + 1;
    return at;
  }

  // Reads digits or "*" into `value` (left at -1 when there is neither).
  bool ReadNumber(TSpec& spec, int& value) {
    if (FPos < FFormat.size() && FFormat[FPos] == '*') {
      ++FPos;
      const std::size_t at = TakeArgument(spec, true);
      // A missing or non-integer "*" argument makes the placeholder bad.
      if (at >= FArgs.size() || !FArgs[at].IsInteger()) return false;
      const TFormatArg& arg = FArgs[at];
      std::uint64_t magnitude = 0;
      if (arg.Kind() == TFormatArg::TKind::Unsigned) {
        magnitude = arg.AsUnsigned();
      } else {
        const std::int64_t v = arg.AsSigned();
        // Only the magnitude counts, so a "*" argument of -3 gives width 3 and does not
        // left-align.
        magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      }
      if (magnitude > static_cast<std::uint64_t>(kMaxFormatWidth)) return false;
      value = static_cast<int>(magnitude);
      return true;
    }
    bool any = false;
    bool tooLarge = false;
    int number = 0;
    // After the limit is passed, the loop stops accumulating, so the int cannot overflow, but it
    // still consumes the digits so the marker shows them all.
    while (FPos < FFormat.size() && FFormat[FPos] >= '0' && FFormat[FPos] <= '9') {
      any = true;
      if (!tooLarge) {
        number = number * 10 + (FFormat[FPos] - '0');
        tooLarge = number > kMaxFormatWidth;
      }
      ++FPos;
    }
    if (tooLarge) return false;
    // Without digits, `value` keeps its incoming -1.
    if (any) value = number;
    return true;
  }

  // After a fault inside a placeholder: the rest of it belongs to the marker.
  void SkipRestOfSpec() {
    while (FPos < FFormat.size() && std::string_view("0123456789:-.*").find(FFormat[FPos]) != std::string_view::npos) ++FPos;
    // Swallows at most one letter, the intended type.
    if (FPos < FFormat.size() && std::isalpha(static_cast<unsigned char>(FFormat[FPos])) != 0) ++FPos;
  }

  bool ParseSpec(TSpec& spec) {
    int value = -1;
    // ReadNumber is not called here, so the ':' is still under FPos and the index step below
    // consumes it.
    if (FFormat[FPos] == ':') {
      value = 0;  // "%:s" means index 0
    } else if (!ReadNumber(spec, value)) {
      return false;
    }
    if (FPos < FFormat.size() && FFormat[FPos] == ':') {
      if (value < 0) return false;
      spec.Index = value;
      value = -1;
      ++FPos;
    }
    if (FPos < FFormat.size() && FFormat[FPos] == '-') {
      spec.Left = true;
      ++FPos;
    }
    // A number read before "-" and not followed by ":" already is the width and is not read again,
    // so "%5-d" is left-aligned with width 5.
    if (value < 0 && !ReadNumber(spec, value)) return false;
    spec.Width = value;
    if (FPos < FFormat.size() && FFormat[FPos] == '.') {
      ++FPos;
      int precision = -1;
      if (!ReadNumber(spec, precision)) return false;
      // A "." with no digits means precision 0.
      spec.Precision = precision < 0 ? 0 : precision;
    }
    // A format that ends inside a placeholder is bad.
    if (FPos >= FFormat.size()) return false;
    spec.Type = FFormat[FPos++];
    return IsKnownType(static_cast<char>(std::toupper(static_cast<unsigned char>(spec.Type))));
  }

  void Render(TSpec& spec) {
    const std::size_t at = TakeArgument(spec, false);
    // The marker keeps the type letter as written, so "%D" reports "%!D".
    const std::string marker = std::string("%!") + spec.Type;
    if (at >= FArgs.size()) {
      FOut += marker + "(missing)";
      return;
    }
    const TFormatArg& arg = FArgs[at];
    const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(spec.Type)));
    const bool wantsInteger = type == 'D' || type == 'U' || type == 'X';
    const bool wantsFloat = type == 'F' || type == 'E' || type == 'G' || type == 'N';
    // Integer types accept all three integer kinds; char arguments are Text and so fit only s.
    const bool fits = wantsInteger ? arg.IsInteger()
                      : wantsFloat ? arg.Kind() == TFormatArg::TKind::Float
                                   : arg.Kind() == TFormatArg::TKind::Text;
    if (!fits) {
      FOut += marker + "(" + Describe(arg) + ")";
      return;
    }
    std::string text;
    switch (type) {
      case 'D':
        text = Decimal(arg, spec.Precision);
        break;
      case 'U':
        // Converts to the unsigned bit pattern first, then prints it in decimal with the same
        // precision padding.
        text = Decimal(TFormatArg(UnsignedBits(arg)), spec.Precision);
        break;
      case 'X':
        text = Hex(arg, spec.Precision);
        break;
      case 'F':
        text = Fixed(arg.AsFloat(), spec.Precision, false);
        break;
      case 'N':
        text = Fixed(arg.AsFloat(), spec.Precision, true);
        break;
      case 'E':
        text = Scientific(arg.AsFloat(), spec.Precision);
        break;
      case 'G':
        text = General(arg.AsFloat(), spec.Precision);
        break;
      default:  // 'S'
        // The precision cuts by code points, so a multibyte character is never split.
        text = spec.Precision >= 0 ? std::string(FirstCodePoints(arg.AsText(), static_cast<std::size_t>(spec.Precision)))
                                   : std::string(arg.AsText());
        break;
    }
    const std::size_t length = CodePoints(text);
    // Width only pads, with spaces and by code point count; longer text is never cut.
    if (spec.Width > 0 && length < static_cast<std::size_t>(spec.Width)) {
      const std::string pad(static_cast<std::size_t>(spec.Width) - length, ' ');
      text = spec.Left ? text + pad : pad + text;
    }
    FOut += text;
  }

  std::string_view FFormat;
  std::span<const TFormatArg> FArgs;
  std::size_t FPos = 0;
  std::size_t FNextArg = 0;
  std::string FOut;
};

}  // namespace

// Each call gets a fresh formatter, so argument numbering always starts at 0.
std::string PascalFormatArgs(std::string_view format, std::span<const TFormatArg> args) {
  return TFormatter(format, args).Run();
}

}  // namespace surpio::shared
