// The edit rules of the numeric fields: parsing a number out of a text with
// its unit, rounding on the text's own digits, clamping and writing back.
#include "desktop/shell/items/edit_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace surpio::desk {
namespace {

using L = TEditLimits;

// One text with its expected value in hundredths and in tenths.
struct TNumberCase {
  const char* Text;
  std::int32_t Hundredths;
  std::int32_t Tenths;
};

class TextToNumber : public ::testing::TestWithParam<TNumberCase> {};

// Rounding works on the decimal digits as written, halves to even. "0.125" gives 12 hundredths and
// 1 tenth, "0.135" gives 14, and "0.285" gives 28 hundredths but 3 tenths. Any digit past the
// half, as in "0.12501", rounds up to 13. A comma counts as the decimal point. Empty text, a unit
// alone, an exponent or two points all give 0. Values beyond 32 bits saturate at the int32 limits.
TEST_P(TextToNumber, RoundsHalvesToEvenOnTheTextsDigits) {
  EXPECT_EQ(TextToHundredths(GetParam().Text), GetParam().Hundredths) << GetParam().Text;
  EXPECT_EQ(TextToTenths(GetParam().Text), GetParam().Tenths) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextToNumber,
    ::testing::Values(TNumberCase{"12.345 kW", 1234, 123}, TNumberCase{"0.125 kW", 12, 1},
                      TNumberCase{"0.285", 28, 3}, TNumberCase{"0.135", 14, 1},
                      TNumberCase{"0.12501", 13, 1}, TNumberCase{"-0.125 kW", -12, -1},
                      TNumberCase{"-5.00 kW", -500, -50}, TNumberCase{"7,25 kW", 725, 72},
                      TNumberCase{"3", 300, 30}, TNumberCase{".5", 50, 5},
                      TNumberCase{"", 0, 0}, TNumberCase{"kW", 0, 0}, TNumberCase{"abc", 0, 0},
                      TNumberCase{"1e3", 0, 0}, TNumberCase{"1.2.3", 0, 0},
                      TNumberCase{"99999999999999 kW", 2147483647, 2147483647},
                      TNumberCase{"-99999999999999", -2147483648, -2147483648}));

// A rule function, the text typed, and the text the rule writes back.
struct TClampCase {
  std::string (*Rule)(const std::string&);
  const char* Text;
  const char* Shown;
};

class ClampText : public ::testing::TestWithParam<TClampCase> {};

TEST_P(ClampText, WritesTheClampedValueBackWithItsUnit) {
  EXPECT_EQ(GetParam().Rule(GetParam().Text), GetParam().Shown) << GetParam().Text;
}

// Each helper binds one rule to a field's unit and its limits from TEditLimits.
std::string PowerOffset(const std::string& text) {
  return ClampHundredthsText(text, "kW", L::FPowerOffsetMin, L::FPowerOffsetMax);
}
std::string TestLimit(const std::string& text) {
  return ClampIntText(text, "min", L::FTestTimeLimitMin, L::FTestTimeLimitMax);
}
std::string DelayTime(const std::string& text) {
  return ClampIntText(text, "s", L::FDelayTimeDXMin, L::FDelayTimeDXMax);
}
// The fallback in minutes is the default hour times 60 plus the default minute, which the cases
// expect to show as 6:00.
std::string ResetTime(const std::string& text) {
  return NormalizeTimeText(text, L::FDXResetHourDefault * 60 + L::FDXResetMinDefault);
}
// With an empty unit the written text still ends in a space, as "4 " shows.
std::string NoUnit(const std::string& text) { return ClampIntText(text, "", 0, 9); }
std::string Temperature(const std::string& text) { return ClampTenthsText(text, -400, 1250); }

// Out-of-range values clamp to the field's limits: "12.345 kW" becomes 10.00 kW and "-99 kW"
// becomes -80.00 kW. A fractional text such as "12.5 min" is no integer and gives 0. Reset times
// pad minutes ("7:5" becomes 7:05) and drop seconds. An hour or minute out of range falls back to
// 6:00. The temperature rule rounds 21.25 to even, giving 21.2 with its °C unit.
INSTANTIATE_TEST_SUITE_P(
    Fields, ClampText,
    ::testing::Values(TClampCase{PowerOffset, "12.345 kW", "10.00 kW"},
                      TClampCase{PowerOffset, "0.125 kW", "0.12 kW"},
                      TClampCase{PowerOffset, "-99 kW", "-80.00 kW"},
                      TClampCase{PowerOffset, "abc", "0.00 kW"},
                      TClampCase{TestLimit, "abc", "0 min"},
                      TClampCase{TestLimit, "2000 min", "1440 min"},
                      TClampCase{TestLimit, "12.5 min", "0 min"},
                      TClampCase{DelayTime, "abc", "60 s"},  // 0 lies below the range
                      TClampCase{DelayTime, "7200", "7200 s"},
                      TClampCase{ResetTime, "25:00", "6:00"}, TClampCase{ResetTime, "abc", "6:00"},
                      TClampCase{ResetTime, "7:5", "7:05"}, TClampCase{ResetTime, " 23:59:59 ", "23:59"},
                      TClampCase{ResetTime, "12:60", "6:00"}, TClampCase{NoUnit, "4", "4 "},
                      TClampCase{Temperature, "21.25 \u00B0C", "21.2 \u00B0C"}));

TEST(EditRules, IntegersAndTimesFallBackToTheirDefaults) {
  // Empty text returns the given default. Otherwise the leading number is read and a unit or sign
  // after it is ignored.
  EXPECT_EQ(TextToInt("", 7200), 7200);
  EXPECT_EQ(TextToInt("-12 \u00B0", 0), -12);
  EXPECT_EQ(TextToInt("3600 s", 0), 3600);
  EXPECT_EQ(TimeTextToMinutes("", 360), 360);
  EXPECT_EQ(TimeTextToMinutes("0:00", 360), 0);
  // A time text needs a colon. "6" alone falls back to the default, while "0:00" is a real 0.
  EXPECT_EQ(TimeTextToMinutes("6", 360), 360);
  EXPECT_EQ(MinutesToText(0), "0:00");
  EXPECT_EQ(MinutesToText(23 * 60 + 59), "23:59");
  // Both 24*60 and -1 show as 0:00.
  EXPECT_EQ(MinutesToText(24 * 60), "0:00");
  EXPECT_EQ(MinutesToText(-1), "0:00");
}

}  // namespace
}  // namespace surpio::desk
