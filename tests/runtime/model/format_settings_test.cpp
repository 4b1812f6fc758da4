/*
 * Checks the conversions between numbers and text and the format settings they read. Tables give
 * FloatToTextGeneral and FloatToTextFixed a value, precision, digits and separator with the
 * expected text, and give TextToFloat texts it must accept or refuse. FloatToXmlText must read
 * back through TextToFloat. Settings are built from locale patterns, overridden within a scope,
 * read by worker threads while the host thread changes them, and refused when a non-host thread
 * tries to set them.
 */
#include "runtime/model/format_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/model/host_thread.h"

namespace surpio::runtime {
namespace {

struct GeneralCase {
  double Value;
  int Precision;
  const char* Text;
};

class FloatGeneral : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FloatGeneral, MatchesPascalGeneralFormat) {
  const auto& c = GetParam();
  EXPECT_EQ(FloatToTextGeneral(c.Value, c.Precision, "."), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FloatGeneral,
    ::testing::Values(GeneralCase{0.0, 15, "0"}, GeneralCase{-0.0, 15, "0"},
                      GeneralCase{4.2, 15, "4.2"}, GeneralCase{0.1 + 0.2, 15, "0.3"},
                      GeneralCase{-2.5, 7, "-2.5"}, GeneralCase{1e20, 15, "1E20"},
                      GeneralCase{1.5e-7, 15, "1.5E-7"}, GeneralCase{0.0001, 15, "0.0001"},
                      GeneralCase{0.00001, 15, "1E-5"},
                      GeneralCase{123456789012345.0, 15, "123456789012345"},
                      GeneralCase{1e15, 15, "1E15"}, GeneralCase{1234567.8, 7, "1234568"},
                      GeneralCase{12345678.9, 7, "1.234568E7"}, GeneralCase{0.125, 2, "0.13"},
                      GeneralCase{9.99999999, 3, "10"}, GeneralCase{100.0, 15, "100"},
                      GeneralCase{0.1f, 7, "0.1"}));

TEST(FloatGeneral, NonFiniteAndSeparator) {
  EXPECT_EQ(FloatToTextGeneral(std::nan(""), 15, "."), "Nan");
  EXPECT_EQ(FloatToTextGeneral(std::numeric_limits<double>::infinity(), 15, "."), "+Inf");
  EXPECT_EQ(FloatToTextGeneral(-std::numeric_limits<double>::infinity(), 15, "."), "-Inf");
  // The given separator replaces the point, also inside the exponent form.
  EXPECT_EQ(FloatToTextGeneral(4.25, 15, ","), "4,25");
  EXPECT_EQ(FloatToTextGeneral(2.5e-9, 15, ","), "2,5E-9");
}

struct FixedCase {
  double Value;
  int Precision;
  int Digits;
  const char* Text;
};

class FloatFixed : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FloatFixed, MatchesPascalFixedFormat) {
  const auto& c = GetParam();
  EXPECT_EQ(FloatToTextFixed(c.Value, c.Precision, c.Digits, "."), c.Text);
}

// Rounding to precision happens before the padding to the given digits, so 123456.789 at 7 becomes
// 123456.8 and then "123456.800". -0.001 prints "0.00" without a minus sign. 2.5 and 0.5 at 0
// digits round up to 3 and 1. Values with more integer digits than the precision switch to the
// exponent form.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatFixed,
    ::testing::Values(FixedCase{4.2, 7, 2, "4.20"}, FixedCase{0.0, 7, 2, "0.00"},
                      FixedCase{0.005, 7, 2, "0.01"}, FixedCase{0.004, 7, 2, "0.00"},
                      FixedCase{-0.001, 7, 2, "0.00"}, FixedCase{-1.25, 7, 1, "-1.3"},
                      FixedCase{123456.789, 7, 3, "123456.800"},
                      FixedCase{9999999.6, 7, 0, "10000000"},
                      FixedCase{12345678.9, 7, 1, "1.234568E7"}, FixedCase{2.5, 7, 0, "3"},
                      FixedCase{0.5, 7, 0, "1"}, FixedCase{42.0, 15, 0, "42"},
                      FixedCase{1.0 / 3.0, 15, 20, "0.333333333333333000"}));

struct ParseCase {
  const char* Text;
  std::optional<double> Value;
};

class FloatParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FloatParse, AcceptsPointOrCommaAndNothingElse) {
  const auto& c = GetParam();
  const std::optional<double> read = TextToFloat(c.Text);
  ASSERT_EQ(read.has_value(), c.Value.has_value()) << c.Text;
  if (read) {
    EXPECT_EQ(*read, *c.Value) << c.Text;
  }
}

// Accepted texts may use either separator, surrounding whitespace, a sign, a bare leading or
// trailing point, and an exponent. Empty text, grouping, a second point, an exponent without
// digits, hex, nan, inf and an inner space all give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatParse,
    ::testing::Values(ParseCase{"1.5", 1.5}, ParseCase{"1,5", 1.5}, ParseCase{" 2\t", 2.0},
                      ParseCase{"-3e2", -300.0}, ParseCase{"+1", 1.0}, ParseCase{".5", 0.5},
                      ParseCase{"5.", 5.0}, ParseCase{"1E-3", 0.001}, ParseCase{"", std::nullopt},
                      ParseCase{" ", std::nullopt}, ParseCase{"abc", std::nullopt},
                      ParseCase{"1.2.3", std::nullopt}, ParseCase{"1e", std::nullopt},
                      ParseCase{"1,000.5", std::nullopt}, ParseCase{"nan", std::nullopt},
                      ParseCase{"inf", std::nullopt}, ParseCase{"0x10", std::nullopt},
                      ParseCase{"-", std::nullopt}, ParseCase{"1 2", std::nullopt},
                      ParseCase{"1e-400", 0.0}));

TEST(FloatParse, BeyondTheRangeGivesInfinityOfItsSign) {
  EXPECT_EQ(TextToFloat("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextToFloat("-1e400"), -std::numeric_limits<double>::infinity());
  // A tiny number written out in full is an underflow, not an overflow.
  EXPECT_EQ(TextToFloat("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(TextToFloat("1" + std::string(400, '0')), std::numeric_limits<double>::infinity());
}

TEST(FloatParse, ReadsBackWhatTheXmlFormWrites) {
  for (const double x : {0.1, 1.0 / 3.0, -2.5e-12, 6.02214076e23, 123456789.125}) {
    // Writes with the XML form and reads back within a relative 1e-14, over both small and very
    // large values.
    const std::optional<double> read = TextToFloat(FloatToXmlText(x));
    ASSERT_TRUE(read.has_value());
    EXPECT_NEAR(*read, x, std::fabs(x) * 1e-14);
  }
}

struct PatternCase {
  const char* Radix;
  const char* Date;
  const char* Time;
  const char* DecimalSeparator;
  const char* DateSeparator;
  const char* TimeSeparator;
  TDateOrder Order;
};

class LocalePatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(LocalePatterns, GiveSeparatorsAndOrder) {
  const auto& c = GetParam();
  // The patterns are in strftime style: radix character, date pattern, then time pattern. %D
  // stands for month/day/year, %F for year-month-day, and %T, %r and %R use colons. The date order
  // follows the order of the day, month and year fields.
  const TFormatSettings s = FormatSettingsFromPatterns(c.Radix, c.Date, c.Time);
  EXPECT_EQ(s.DecimalSeparator, c.DecimalSeparator);
  EXPECT_EQ(s.DateSeparator, c.DateSeparator);
  EXPECT_EQ(s.TimeSeparator, c.TimeSeparator);
  EXPECT_EQ(s.ShortDateOrder, c.Order);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocalePatterns,
    ::testing::Values(
        PatternCase{".", "%m/%d/%y", "%H:%M:%S", ".", "/", ":", TDateOrder::kMonthDayYear},
        PatternCase{",", "%d.%m.%Y", "%T", ",", ".", ":", TDateOrder::kDayMonthYear},
        PatternCase{",", "%Y-%m-%d", "%H.%M.%S", ",", "-", ".", TDateOrder::kYearMonthDay},
        PatternCase{".", "%D", "%r", ".", "/", ":", TDateOrder::kMonthDayYear},
        PatternCase{".", "%F", "%R", ".", "-", ":", TDateOrder::kYearMonthDay},
        PatternCase{",", "%-d. %-m. %Y", "%H:%M:%S", ",", ".", ":", TDateOrder::kDayMonthYear},
        // Separators the runtime could not read back fall back to the defaults.
        PatternCase{"\xd9\xab", "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H\xe6\x97\xb6%M",
                    ".", "/", ":", TDateOrder::kYearMonthDay}));

TEST(LocaleSettings, CLocaleAndUnknownLocale) {
  const TFormatSettings c = FormatSettingsFromLocale("C");
  EXPECT_EQ(c.DecimalSeparator, ".");
  EXPECT_EQ(c.DateSeparator, "/");
  EXPECT_EQ(c.ShortDateOrder, TDateOrder::kMonthDayYear);
  // An unknown locale name gives the same date separator and order as "C".
  const TFormatSettings unknown = FormatSettingsFromLocale("xx_NOWHERE.UTF-8");
  EXPECT_EQ(unknown.DateSeparator, c.DateSeparator);
  EXPECT_EQ(unknown.ShortDateOrder, c.ShortDateOrder);
}

TEST(LocaleSettings, ScopedSettingsRestore) {
  const TFormatSettings before = FormatSettings();
  {
    TFormatSettings comma;
    comma.DecimalSeparator = ",";
    const TScopedFormatSettings scope(comma);
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    // FloatToStr follows the scoped comma, while FloatToXmlText always writes a point.
    EXPECT_EQ(FloatToXmlText(1.5), "1.5");
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, before.DecimalSeparator);
}

// The settings are process-wide: worker threads read them while the host
// thread may change them. Every read is one whole set, never a mix.
TEST(LocaleSettings, ReadersOnOtherThreadsSeeWholeSettings) {
  TFormatSettings dotted;
  dotted.DecimalSeparator = ".";
  dotted.DateSeparator = "/";
  dotted.ShortDateOrder = TDateOrder::kMonthDayYear;
  TFormatSettings comma;
  comma.DecimalSeparator = ",";
  comma.DateSeparator = ".";
  comma.ShortDateOrder = TDateOrder::kDayMonthYear;
  // Created before the readers start and destroyed after they join, so no reader can run while the
  // old settings are restored.
  const TScopedFormatSettings scope(dotted);

  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop) {
        // Each reader takes one copy and checks all three fields together against the two whole
        // sets.
        const TFormatSettings seen = FormatSettings();
        const bool isDotted = seen.DecimalSeparator == "." && seen.DateSeparator == "/" &&
                              seen.ShortDateOrder == TDateOrder::kMonthDayYear;
        const bool isComma = seen.DecimalSeparator == "," && seen.DateSeparator == "." &&
                             seen.ShortDateOrder == TDateOrder::kDayMonthYear;
        if (!isDotted && !isComma) ++mixed;
        // Conversions on a worker read the same settings.
        const std::string text = FloatToStr(1.5);
        if (text != "1.5" && text != "1,5") ++mixed;
      }
    });
  }
  // The host thread alternates the two sets 2000 times while the three readers run.
  for (int i = 0; i < 2000; ++i) SetFormatSettings(i % 2 == 0 ? comma : dotted);
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(mixed, 0);
}

TEST(LocaleSettings, OnlyTheHostThreadChangesThem) {
  const TFormatSettings before = FormatSettings();
  TFormatSettings comma;
  comma.DecimalSeparator = ",";
  bool refused = false;
  std::thread worker([&] {
    EXPECT_FALSE(OnHostThread());
    try {
      // Setting from a worker throws HostThreadError, and the settings keep their earlier
      // separator.
      SetFormatSettings(comma);
    } catch (const HostThreadError&) {
      refused = true;
    }
  });
  worker.join();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(OnHostThread());
  EXPECT_EQ(FormatSettings().DecimalSeparator, before.DecimalSeparator);
}

}  // namespace
}  // namespace surpio::runtime
