/*
 * Tests PascalFormatArgs and its variadic wrapper PascalFormat. These expand Pascal-style
 * placeholders, %[index:][-][width][.precision]type, against a list of TFormatArg values. One
 * parameterized test runs two tables: Placeholders checks correct output, and Hostile checks that
 * faults never throw but appear as markers in the text. Two further tests cover NUL bytes in
 * literal text and random formats whose output must stay within a bound set by kMaxFormatWidth.
 */
#include "shared/text/pascal_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::shared {
namespace {

// One table row: a test name, the format, its arguments and the exact expected output.
struct FormatCase {
  std::string_view Name;
  std::string_view Format;
  std::vector<TFormatArg> Args;
  std::string_view Expected;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

class PascalFormatTable : public ::testing::TestWithParam<FormatCase> {};

// In the Hostile rows a fault is written in place as "%!", the placeholder text and a reason. The
// reason is "(missing)" when no argument is left, "(bad format)" for an unknown type, a
// placeholder cut off at the end, or a width, precision or star argument beyond the limit, and the
// kind and value, as in "(int=7)", for an argument of the wrong kind. An out-of-range index also
// moves the position, so the next plain placeholder misses too.
TEST_P(PascalFormatTable, Renders) {
  const auto& c = GetParam();
  EXPECT_EQ(PascalFormatArgs(c.Format, c.Args), c.Expected) << "format: " << c.Format;
}

// These extremes check that %d neither overflows when negating the minimum nor loses the top bit
// of the unsigned maximum.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kUInt64Max = std::numeric_limits<std::uint64_t>::max();
// NaN prints as "Nan", and the infinities print as "+Inf" and "-Inf" whatever the type letter.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// %u and %x take int arguments as 32 bits and int64 as 64, with hex in upper case and precision
// capped at 16 digits. Width and text precision count UTF-8 code points, and "index:" also sets
// where the next plain placeholder reads. %f defaults to 2 decimals and rounds half away from zero
// on the binary value, so 1.005 gives 1.00, and -0.001 prints as 0.00. %e uses significant digits
// with a signed 3-digit exponent, and %g trims zeros, switching to exponent form for tiny or huge
// values.
INSTANTIATE_TEST_SUITE_P(Placeholders, PascalFormatTable, ::testing::Values(
    FormatCase{"plain", "no placeholders", {}, "no placeholders"},
    FormatCase{"text", "File \"%s\" saved", {"a.xml"}, "File \"a.xml\" saved"},
    FormatCase{"two_texts", "%s protocol says: %s", {"prtkqs", "timeout"}, "prtkqs protocol says: timeout"},
    FormatCase{"decimal", "ID %d is", {7}, "ID 7 is"},
    FormatCase{"negative", "%d", {-42}, "-42"},
    FormatCase{"min_digits", "%.2d:%.2d", {5, 30}, "05:30"},
    FormatCase{"min_digits_negative", "%.3d", {-5}, "-005"},
    FormatCase{"int64_min", "%d", {kInt64Min}, "-9223372036854775808"},
    FormatCase{"uint64_max_decimal", "%d", {kUInt64Max}, "18446744073709551615"},
    FormatCase{"unsigned_wraps_32", "%u", {-1}, "4294967295"},
    FormatCase{"unsigned_wraps_64", "%u", {std::int64_t{-1}}, "18446744073709551615"},
    FormatCase{"hex_upper", "%x", {255}, "FF"},
    FormatCase{"hex_digits", "%.8x_%.8x", {0x1A2Bu, 0u}, "00001A2B_00000000"},
    FormatCase{"hex_negative_32", "%x", {-1}, "FFFFFFFF"},
    FormatCase{"hex_negative_64", "%x", {std::int64_t{-2}}, "FFFFFFFFFFFFFFFE"},
    FormatCase{"hex_precision_capped", "%.40x", {1}, "0000000000000001"},
    FormatCase{"type_letter_case", "%S=%D", {"a", 1}, "a=1"},
    FormatCase{"percent", "100%% done", {}, "100% done"},
    FormatCase{"lone_percent_at_end", "100%", {}, "100%"},
    FormatCase{"width_right", "[%5s]", {"ab"}, "[   ab]"},
    FormatCase{"width_left", "[%-5s]", {"ab"}, "[ab   ]"},
    FormatCase{"width_smaller_than_text", "[%1s]", {"abc"}, "[abc]"},
    FormatCase{"width_and_digits", "[%6.3d]", {7}, "[   007]"},
    FormatCase{"width_star", "[%*d]", {4, 7}, "[   7]"},
    FormatCase{"width_star_left", "[%-*d]", {4, 7}, "[7   ]"},
    FormatCase{"text_precision", "%.3s", {"abcdef"}, "abc"},
    FormatCase{"text_precision_utf8", "%.2s", {"\xC3\xA4" "bc"}, "\xC3\xA4" "b"},
    FormatCase{"width_counts_code_points", "[%3s]", {"\xC3\xA4"}, "[  \xC3\xA4]"},
    FormatCase{"char_as_text", "%s%s", {'O', 'K'}, "OK"},
    FormatCase{"null_text", "[%s]", {static_cast<const char*>(nullptr)}, "[]"},
    FormatCase{"index", "%1:s %0:s", {"a", "b"}, "b a"},
    FormatCase{"index_then_next", "%1:s %s", {"a", "b", "c"}, "b c"},
    FormatCase{"index_colon_only", "%:s%s", {"a", "b"}, "ab"},
    FormatCase{"index_with_width", "[%0:-3s]", {"a"}, "[a  ]"},
    FormatCase{"extra_args_ignored", "%s", {"a", "b"}, "a"},
    FormatCase{"fixed_default", "%f", {1.5}, "1.50"},
    FormatCase{"fixed_two", "%.2f %s", {1.5, "kW"}, "1.50 kW"},
    FormatCase{"fixed_one_negative", "%.1f", {-2.5}, "-2.5"},
    FormatCase{"fixed_half_away", "%.2f", {0.125}, "0.13"},
    FormatCase{"fixed_no_decimals", "%0:.0f dig", {2.5}, "3 dig"},
    FormatCase{"fixed_binary_below_half", "%.2f", {1.005}, "1.00"},
    FormatCase{"fixed_carry", "%.2f", {9.999}, "10.00"},
    FormatCase{"fixed_no_negative_zero", "%.2f", {-0.001}, "0.00"},
    FormatCase{"fixed_float_type", "%.1f", {2.25f}, "2.3"},
    FormatCase{"number_thousands", "%n", {1234567.891}, "1,234,567.89"},
    FormatCase{"number_negative", "%.0n", {-1234.0}, "-1,234"},
    FormatCase{"scientific", "%e", {1234.5}, "1.23450000000000E+003"},
    FormatCase{"scientific_short", "%.3e", {-0.00012345}, "-1.23E-004"},
    FormatCase{"scientific_carry", "%.2e", {9.96}, "1.0E+001"},
    FormatCase{"general", "%g", {1234.5}, "1234.5"},
    FormatCase{"general_integer", "%0:.0g ms", {500.0}, "500 ms"},
    FormatCase{"general_small_fixed", "%g", {0.25}, "0.25"},
    FormatCase{"general_tiny", "%g", {0.000001}, "1E-6"},
    FormatCase{"general_large", "%g", {1e20}, "1E20"},
    FormatCase{"general_precision", "%.3g", {3.14159}, "3.14"},
    FormatCase{"general_zero", "%g", {0.0}, "0"},
    FormatCase{"nan", "%f", {kNaN}, "Nan"},
    FormatCase{"infinity", "%g|%e", {kInf, -kInf}, "+Inf|-Inf"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.Name); });

// Formats that arrive from translators or files: every fault shows in the text.
INSTANTIATE_TEST_SUITE_P(Hostile, PascalFormatTable, ::testing::Values(
    FormatCase{"more_placeholders_than_args", "%s%s%s", {"a"}, "a%!s(missing)%!s(missing)"},
    FormatCase{"no_args_at_all", "x %d y", {}, "x %!d(missing) y"},
    FormatCase{"huge_width", "%999999999d", {1}, "%!999999999d(bad format)"},
    FormatCase{"huge_width_overflowing", "%99999999999999999999999s", {"a"}, "%!99999999999999999999999s(bad format)"},
    FormatCase{"huge_precision", "%.5000s", {"a"}, "%!.5000s(bad format)"},
    FormatCase{"huge_star_width", "%*d", {1000000, 1}, "%!*d(bad format)"},
    FormatCase{"star_not_integer", "%*d", {"a", 1}, "%!*d(bad format)"},
    FormatCase{"star_missing", "%*d", {}, "%!*d(bad format)"},
    FormatCase{"printf_n_without_arg", "%n", {}, "%!n(missing)"},
    FormatCase{"printf_n_with_int", "%n", {5}, "%!n(int=5)"},
    FormatCase{"index_out_of_range", "%5:s", {"a"}, "%!s(missing)"},
    FormatCase{"index_out_of_range_then_next", "%9:s%s", {"a"}, "%!s(missing)%!s(missing)"},
    FormatCase{"text_for_integer", "%d", {"abc"}, "%!d(text=abc)"},
    FormatCase{"integer_for_text", "%s", {7}, "%!s(int=7)"},
    FormatCase{"integer_for_float", "%.2f", {7}, "%!f(int=7)"},
    FormatCase{"float_for_hex", "%x", {1.5}, "%!x(float=1.5)"},
    FormatCase{"unknown_type", "%q", {1}, "%!q(bad format)"},
    FormatCase{"pointer_type", "%p", {1}, "%!p(bad format)"},
    FormatCase{"blank_type", "50% off", {}, "50%! (bad format)off"},
    FormatCase{"cut_at_width", "abc %5", {1}, "abc %!5(bad format)"},
    FormatCase{"cut_at_minus", "abc %-", {1}, "abc %!-(bad format)"},
    FormatCase{"cut_at_point", "abc %.", {1}, "abc %!.(bad format)"},
    FormatCase{"colon_after_star_index_missing", "%*:s", {}, "%!*:s(bad format)"},
    FormatCase{"wrong_then_aligned", "%d %s", {"x", "y"}, "%!d(text=x) y"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.Name); });

// The variadic form wraps each argument into a TFormatArg and must give the same text as the list
// form, including the missing marker.
TEST(PascalFormat, VariadicFormsSameAsList) {
  const std::string name = "thread";
  EXPECT_EQ(PascalFormat("%s%d at %.8x", name, 3, std::uint32_t{0xBEEF}), "thread3 at 0000BEEF");
  EXPECT_EQ(PascalFormat("no args %s"), "no args %!s(missing)");
}

TEST(PascalFormat, PassesBytesOfLiteralTextThrough) {
  // The six bytes include a NUL, which reaches the result, so literal text is handled by length,
  // not as a C string.
  const std::string format("a\0b%sc", 6);
  EXPECT_EQ(PascalFormat(format, "X"), std::string("a\0bXc", 5));
}

// Random formats built from placeholder characters: formatting must end,
// stay bounded and never touch memory outside its arguments (sanitizers).
TEST(PascalFormat, RandomFormatsStayBounded) {
  // The percent sign appears four times to raise its odds, alongside a two-byte UTF-8 letter and
  // the unknown type q.
  static constexpr std::string_view kAlphabet = "%%%%0123456789:.-*sdxufegnSDXq ab\xC3\xA4";
  // The fixed seed makes every run produce the same 20000 formats.
  std::mt19937 random(20240613);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> argCount(0, 3);
  for (int round = 0; round < 20000; ++round) {
    std::string format;
    const int n = length(random);
    for (int i = 0; i < n; ++i) format += kAlphabet[pick(random)];
    std::vector<TFormatArg> args;
    const int count = argCount(random);
    for (int i = 0; i < count; ++i) {
      switch (random() % 4) {
        case 0: args.emplace_back(static_cast<int>(random() % 2000) - 1000); break;
        case 1: args.emplace_back(static_cast<double>(random()) / 7.0); break;
        case 2: args.emplace_back("txt"); break;
        default: args.emplace_back(static_cast<std::uint64_t>(random()) << 20); break;
      }
    }
    // The text itself is not checked; formatting only has to finish and stay under the bound.
    const std::string out = PascalFormatArgs(format, args);
    // Each placeholder adds at most a full-width field and a short marker.
    EXPECT_LE(out.size(), format.size() * (kMaxFormatWidth + 64) + 64) << format;
  }
}

}  // namespace
}  // namespace surpio::shared
