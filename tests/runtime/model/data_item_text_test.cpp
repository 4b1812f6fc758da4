// Numbers of a data item as text and back, per data type and format, scaled
// and unscaled, whole arrays, and text that holds no value.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data_item_fakes.h"
#include "runtime/model/data_item.h"
#include "shared/base/error.h"
#include "shared/base/packed_date.h"

namespace surpio::runtime {
namespace {

using namespace shared;

// Bounds of a signed 64-bit raw number, which the tables expect texts to clamp to or show.
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

// Every test here runs with the same fixed locale settings.
class TextTest : public ::testing::Test {
 protected:
  // Each test of the fixture holds the fixed test locale while it runs, so separators and date
  // order are the same everywhere.
  TScopedFormatSettings Settings{test::TestSettings()};
};

// Sets type and format inside an open update bracket, so that no resolution
// moves a format the type does not allow.
void Configure(TDataItem& item, TItemDataType type, TItemFormat format, int count = 1,
               int digits = -1, double multiplier = 1.0) {
  // Configure opens an update bracket and does not close it; only the fuzz test calls EndUpdate,
  // so every other item stays bracketed until it is destroyed.
  item.BeginUpdate();
  item.SetDataType(type);
  item.SetFormat(format);
  item.SetCount(count);
  item.SetDigits(digits);
  item.SetMultiplier(multiplier);
}

// One row of the show-and-read table: item setup, the raw integer stored, the text it must show,
// and whether reading that text must give the raw integer back.
struct TextCase {
  const char* Name;
  TItemDataType Type;
  TItemFormat Format;
  int Count;
  int Digits;
  double Multiplier;
  std::int64_t Raw;
  std::string Text;
  bool ReadsBack;
};

class NumberText : public ::testing::TestWithParam<TextCase> {
 protected:
  TScopedFormatSettings Settings{test::TestSettings()};
};

// The raw integer is turned into text under the item's format; rows marked to read back then parse
// that same text and must get the raw integer again.
TEST_P(NumberText, ShowsAndReadsBack) {
  const auto& c = GetParam();
  TDataItem item;
  Configure(item, c.Type, c.Format, c.Count, c.Digits, c.Multiplier);
  // ASCII shows the low byte first, so 0x4241 is A then B, and i8 -56 is the single byte 0xc8; an
  // I16 under ifDate shows 0, and an idtOther item ignores its multiplier 2.0, so 255 shows as
  // 255.
  EXPECT_EQ(item.NumberToText(TItemNumber::OfInt(c.Raw)), c.Text);
  if (c.ReadsBack) {
    // The u64 top-bit row skips this because its text is rounded: all ones × 0.5 shows as
    // 9.22337203685478E18.
    EXPECT_EQ(item.TextToRaw(c.Text).AsInt(), c.Raw);
  }
}

// Sixty-four ones, the binary text of -1 in a 64-bit item.
const std::string kOnes64(64, '1');

// Hex and binary show the element's bits, so i8 -1 is 0xff and i16 -32768 is a one and 15 zeros;
// single values carry the 0x prefix or b suffix, array elements neither. Octal is signed with a
// leading 0: i8 -1 is -01, u8 8 is 010. u64 raw -1 is all ones, 18446744073709551615. Scaled, 42 ×
// 0.1 is 4.2, with two digits 4.20. HMS packs hours × 4096 + minutes × 64 + seconds, so 25 × 4096
// + 3 × 64 + 9 is 25:03:09.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberText,
    ::testing::Values(
        TextCase{"u8_hex", idtU8, ifHex, 1, -1, 1.0, 200, "0xc8", true},
        TextCase{"u8_hex_array", idtU8, ifHex, 4, -1, 1.0, 200, "c8", true},
        TextCase{"u8_bin", idtU8, ifBin, 1, -1, 1.0, 200, "11001000b", true},
        TextCase{"u8_bin_array", idtU8, ifBin, 4, -1, 1.0, 200, "11001000", true},
        TextCase{"i8_hex", idtI8, ifHex, 1, -1, 1.0, -1, "0xff", true},
        TextCase{"i8_oct", idtI8, ifOct, 1, -1, 1.0, -1, "-01", true},
        TextCase{"i8_dec", idtI8, ifDec, 1, -1, 1.0, -1, "-1", true},
        TextCase{"i8_hex_min", idtI8, ifHex, 1, -1, 1.0, -128, "0x80", true},
        TextCase{"i8_bin_min", idtI8, ifBin, 1, -1, 1.0, -128, "10000000b", true},
        TextCase{"i16_hex", idtI16, ifHex, 1, -1, 1.0, -1, "0xffff", true},
        TextCase{"i16_bin_min", idtI16, ifBin, 1, -1, 1.0, -32768, "1000000000000000b", true},
        TextCase{"i32_hex_min", idtI32, ifHex, 1, -1, 1.0, -2147483648ll, "0x80000000", true},
        TextCase{"i32_bin_max", idtI32, ifBin, 1, -1, 1.0, 2147483647,
                 "0" + std::string(31, '1') + "b", true},
        TextCase{"i64_hex_min", idtI64, ifHex, 1, -1, 1.0, kI64Min, "0x8000000000000000", true},
        TextCase{"i64_hex_max", idtI64, ifHex, 1, -1, 1.0, kI64Max, "0x7fffffffffffffff", true},
        TextCase{"i64_bin_minus1", idtI64, ifBin, 1, -1, 1.0, -1, kOnes64 + "b", true},
        TextCase{"u64_hex_max", idtU64, ifHex, 1, -1, 1.0, -1, "0xffffffffffffffff", true},
        TextCase{"u64_dec_max", idtU64, ifDec, 1, -1, 1.0, -1, "18446744073709551615", true},
        TextCase{"u64_oct_max", idtU64, ifOct, 1, -1, 1.0, -1, "01777777777777777777777", true},
        TextCase{"i64_oct_min", idtI64, ifOct, 1, -1, 1.0, kI64Min, "-01000000000000000000000",
                 true},
        TextCase{"u8_oct_8", idtU8, ifOct, 1, -1, 1.0, 8, "010", true},
        TextCase{"u8_oct_0", idtU8, ifOct, 1, -1, 1.0, 0, "00", true},
        TextCase{"u16_digits", idtU16, ifDec, 1, 5, 1.0, 42, "00042", true},
        TextCase{"i16_digits_negative", idtI16, ifDec, 1, 3, 1.0, -5, "-005", true},
        TextCase{"u16_scaled", idtU16, ifDec, 1, -1, 0.1, 42, "4.2", true},
        TextCase{"u16_scaled_digits", idtU16, ifDec, 1, 2, 0.1, 42, "4.20", true},
        TextCase{"u64_scaled_top_bit", idtU64, ifDec, 1, -1, 0.5, -1, "9.22337203685478E18", false},
        // Every digit of a 32-bit count shows, so its text writes back the same count.
        TextCase{"u32_scaled_eight_digits", idtU32, ifDec, 1, -1, 0.001, 12345678, "12345.678",
                 true},
        TextCase{"u32_scaled_digits", idtU32, ifDec, 1, 3, 0.001, 12345678, "12345.678", true},
        TextCase{"i32_scaled_min", idtI32, ifDec, 1, -1, 0.01, -2147483648ll, "-21474836.48", true},
        TextCase{"i32_hms", idtI32, ifHMS, 1, -1, 1.0, 25 * 4096 + 3 * 64 + 9, "25:03:09", true},
        TextCase{"u32_hms_100h", idtU32, ifHMS, 1, -1, 1.0, 100 * 4096, "100:00:00", true},
        TextCase{"u32_date", idtU32, ifDate, 1, -1, 1.0, EncodePackedDate(2024, 2, 29),
                 "29/02/2024", true},
        TextCase{"u32_time", idtU32, ifTime, 1, -1, 1.0, EncodePackedTime(13, 5, 59), "13:05:59",
                 true},
        TextCase{"i64_datetime", idtI64, ifDateTime, 1, -1, 1.0,
                 EncodePackedDateTime(2031, 12, 1, 7, 0, 30), "01/12/2031 07:00:30", true},
        TextCase{"i16_date_has_no_text", idtI16, ifDate, 1, -1, 1.0, 1234, "0", false},
        TextCase{"other_dec_unscaled", idtOther, ifDec, 1, -1, 2.0, 255, "255", true},
        TextCase{"u8_ascii", idtU8, ifAscii, 1, -1, 1.0, 65, "A", true},
        TextCase{"i16_ascii", idtI16, ifAscii, 1, -1, 1.0, 0x4241, "AB", true},
        TextCase{"i8_ascii_high_byte", idtI8, ifAscii, 1, -1, 1.0, -56, "\xc8", true},
        TextCase{"bit_field", idtBitField, ifEdit, 1, -1, 1.0, 1, "1", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// One row of the read table: item setup, the text, and the raw integer it must give.
struct ReadCase {
  const char* Name;
  TItemDataType Type;
  TItemFormat Format;
  double Multiplier;
  std::string Text;
  std::int64_t Raw;
};

class TextRead : public ::testing::TestWithParam<ReadCase> {
 protected:
  TScopedFormatSettings Settings{test::TestSettings()};
};

TEST_P(TextRead, GivesTheRawNumber) {
  const auto& c = GetParam();
  TDataItem item;
  Configure(item, c.Type, c.Format, 1, -1, c.Multiplier);
  // MakeAddress(0, 2, 4) makes a four-bit field, so its values run from 0 to 15 and 20 clamps to
  // 15.
  if (c.Type == idtBitField) item.SetAddress(MakeAddress(0, 2, 4));
  // HMS fields clamp, so 1:75:99 keeps 1 hour with 59 minutes and 59 seconds; dates read day
  // first, 3/4/24 being 3 April 2024, also with dots; ASCII gives its first byte, AB giving 65 and
  // empty text 0; an untyped 0x1FF clamps to 255.
  EXPECT_EQ(item.TextToRaw(c.Text).AsInt(), c.Raw);
}

// Decimal text beyond the type clamps: 70000 in i16 gives 32767, also after dividing by the
// multiplier. Scaled reading divides then rounds half to even, so 5 / 2 = 2.5 gives 2. Unsigned
// types clamp negatives to 0; 1e19 / 0.5 = 2e19 passes the u64 top and gives all ones, -1 as
// int64. Decimal reading stops at the first non-digit, so 12abc is 12. Hex takes 0x, $ or X before
// and h after; octal 0777777 is 262143, clamped to 32767.
INSTANTIATE_TEST_SUITE_P(
    Table, TextRead,
    ::testing::Values(
        ReadCase{"dec_clamped_high", idtI16, ifDec, 1.0, "70000", 32767},
        ReadCase{"dec_clamped_low", idtI16, ifDec, 1.0, "-70000", -32768},
        ReadCase{"scaled_clamped_high", idtI16, ifDec, 2.0, "70000", 32767},
        ReadCase{"scaled_clamped_low", idtI16, ifDec, 2.0, "-70000", -32768},
        ReadCase{"scaled_rounds_half_even", idtI16, ifDec, 2.0, "5", 2},
        ReadCase{"scaled_unsigned_negative", idtU16, ifDec, 0.5, "-5", 0},
        ReadCase{"scaled_u64_beyond_int64", idtU64, ifDec, 0.5, "1e19", -1},
        ReadCase{"unsigned_negative", idtU16, ifDec, 1.0, "-5", 0},
        ReadCase{"i64_beyond", idtI64, ifDec, 1.0, "99999999999999999999", kI64Max},
        ReadCase{"i64_beyond_negative", idtI64, ifDec, 1.0, "-99999999999999999999", kI64Min},
        ReadCase{"u64_minus_one", idtU64, ifDec, 1.0, "-1", 0},
        ReadCase{"dec_stops_at_first_non_digit", idtU32, ifDec, 1.0, "12abc", 12},
        ReadCase{"hex_7f", idtI8, ifHex, 1.0, "0x7f", 127},
        ReadCase{"hex_80", idtI8, ifHex, 1.0, "0x80", -128},
        ReadCase{"hex_dollar", idtI8, ifHex, 1.0, "$ff", -1},
        ReadCase{"hex_x", idtI8, ifHex, 1.0, "XfF", -1},
        ReadCase{"hex_suffix_h", idtI8, ifHex, 1.0, "0ffh", -1},
        ReadCase{"hex_leading_zeros", idtI8, ifHex, 1.0, "0x0000ff", -1},
        ReadCase{"hex_unsigned", idtU8, ifHex, 1.0, "ff", 255},
        ReadCase{"bin_min", idtI8, ifBin, 1.0, "10000000", -128},
        ReadCase{"bin_leading_zeros", idtI8, ifBin, 1.0, "0000011111111B", -1},
        ReadCase{"oct_negative", idtI16, ifOct, 1.0, "-010", -8},
        ReadCase{"oct_clamped", idtI16, ifOct, 1.0, "0777777", 32767},
        ReadCase{"hms_without_seconds", idtU32, ifHMS, 1.0, "25:03", 25 * 4096 + 3 * 64},
        ReadCase{"hms_fields_clamped", idtU32, ifHMS, 1.0, "1:75:99", 4096 + 59 * 64 + 59},
        ReadCase{"date_locale_order", idtI32, ifDate, 1.0, "3/4/24", EncodePackedDate(2024, 4, 3)},
        ReadCase{"date_from_other_locale", idtI32, ifDate, 1.0, "03.04.2024",
                 EncodePackedDate(2024, 4, 3)},
        ReadCase{"datetime_without_seconds", idtU32, ifDateTime, 1.0, " 29/02/2024  13:05 ",
                 EncodePackedDateTime(2024, 2, 29, 13, 5, 0)},
        ReadCase{"time", idtI64, ifTime, 1.0, "7:30", EncodePackedTime(7, 30, 0)},
        ReadCase{"bit_field_clamped", idtBitField, ifEdit, 1.0, "20", 15},
        ReadCase{"bit_field_negative", idtBitField, ifToggle, 1.0, "-3", 0},
        ReadCase{"ascii_empty", idtU8, ifAscii, 1.0, "", 0},
        ReadCase{"ascii_first_bytes", idtU8, ifAscii, 1.0, "AB", 65},
        // Without a project an untyped element is one byte wide.
        ReadCase{"other_hex_clamped_to_its_width", idtOther, ifHex, 1.0, "0x1FF", 255}),
    [](const auto& info) { return std::string(info.param.Name); });

// One row of texts that give no value under the item's type and format.
struct NoValueCase {
  const char* Name;
  TItemDataType Type;
  TItemFormat Format;
  double Multiplier;
  std::string Text;
};

class TextWithoutValue : public ::testing::TestWithParam<NoValueCase> {
 protected:
  TScopedFormatSettings Settings{test::TestSettings()};
};

// A value to write is never silently replaced by 0.
TEST_P(TextWithoutValue, FailsWithAClearError) {
  const auto& c = GetParam();
  TDataItem item;
  Configure(item, c.Type, c.Format, 1, -1, c.Multiplier);
  if (c.Type == idtBitField) item.SetAddress(MakeAddress(0, 2, 4));
  // The enumeration gets one alias, 0 named off, so the rows can try names that match none.
  if (c.Type == idtEnumeration) {
    TValueAliases aliases;
    aliases.Add(std::make_unique<TValueAlias>(0, "off"));
    item.SetAliases(aliases);
  }
  // Both the plain conversion and SetValueAsText must throw, and the failed write must leave the
  // value 1 set just before it.
  EXPECT_THROW((void)item.TextToRaw(c.Text), InvalidArgument);
  item.SetValueAsInt(1);
  EXPECT_THROW(item.SetValueAsText(c.Text), InvalidArgument);
  EXPECT_EQ(item.GetValueAsInt(), 1);
}

// Decimal refuses a + sign and a leading blank. Hex 0x12345 has five digits, more than an i16
// holds, and binary 111111111 has nine, more than an i8. Dates and times check their fields: day
// 32, 29 February 2023, which is no leap year, and hour 25 all fail, though HMS allows hours past
// 24. Scaled 1e308 / 0.1 = 1e309 passes the f64 range. Alias names must match in case, so OFF
// fails where off exists.
INSTANTIATE_TEST_SUITE_P(
    Table, TextWithoutValue,
    ::testing::Values(NoValueCase{"dec_empty", idtI16, ifDec, 1.0, ""},
                      NoValueCase{"dec_letters", idtI16, ifDec, 1.0, "abc"},
                      NoValueCase{"dec_plus", idtI16, ifDec, 1.0, "+5"},
                      NoValueCase{"dec_blank", idtI16, ifDec, 1.0, " 5"},
                      NoValueCase{"dec_minus_only", idtI16, ifDec, 1.0, "-"},
                      NoValueCase{"scaled_letters", idtI16, ifDec, 0.1, "abc"},
                      NoValueCase{"hex_prefix_only", idtI16, ifHex, 1.0, "0x"},
                      NoValueCase{"hex_letters", idtI16, ifHex, 1.0, "zz"},
                      NoValueCase{"hex_too_many_digits", idtI16, ifHex, 1.0, "0x12345"},
                      NoValueCase{"bin_suffix_only", idtI8, ifBin, 1.0, "b"},
                      NoValueCase{"bin_digit_2", idtI8, ifBin, 1.0, "2"},
                      NoValueCase{"bin_too_many_digits", idtI8, ifBin, 1.0, "111111111"},
                      NoValueCase{"oct_digit_9", idtI16, ifOct, 1.0, "9"},
                      NoValueCase{"date_day_32", idtI32, ifDate, 1.0, "32/01/2024"},
                      NoValueCase{"date_not_leap", idtI32, ifDate, 1.0, "29/02/2023"},
                      NoValueCase{"date_letters", idtI32, ifDate, 1.0, "abc"},
                      NoValueCase{"time_hour_25", idtI32, ifTime, 1.0, "25:00"},
                      NoValueCase{"time_no_minutes", idtI32, ifTime, 1.0, "12"},
                      NoValueCase{"datetime_date_only", idtI32, ifDateTime, 1.0, "29/02/2024"},
                      NoValueCase{"hms_no_separator", idtI32, ifHMS, 1.0, "12"},
                      NoValueCase{"hms_no_hours", idtI32, ifHMS, 1.0, ":30:00"},
                      NoValueCase{"hms_bad_minutes", idtI32, ifHMS, 1.0, "1:xx"},
                      NoValueCase{"hms_bad_seconds", idtI32, ifHMS, 1.0, "1:00:x"},
                      NoValueCase{"date_format_on_i16", idtI16, ifDate, 1.0, "5"},
                      NoValueCase{"edit_format_on_i16", idtI16, ifEdit, 1.0, "1"},
                      NoValueCase{"f32_letters", idtF32, ifDec, 1.0, "x"},
                      NoValueCase{"f32_overflow", idtF32, ifDec, 1.0, "1e39"},
                      NoValueCase{"f64_overflow", idtF64, ifDec, 1.0, "1e309"},
                      NoValueCase{"f64_scaled_overflow", idtF64, ifDec, 0.1, "1e308"},
                      NoValueCase{"bit_field_letters", idtBitField, ifEdit, 1.0, "abc"},
                      NoValueCase{"enum_unknown_name", idtEnumeration, ifDec, 1.0, "bogus"},
                      NoValueCase{"enum_case_differs", idtEnumeration, ifDec, 1.0, "OFF"},
                      NoValueCase{"enum_empty_parentheses", idtEnumeration, ifDec, 1.0, "()"},
                      NoValueCase{"enum_parenthesised_name", idtEnumeration, ifDec, 1.0, "(x)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Row: field width in bits, the text, and the raw number it must give.
struct BitFieldTextCase {
  std::uint8_t Width;
  std::string Text;
  std::int64_t Raw;
};

class BitFieldText : public ::testing::TestWithParam<BitFieldTextCase> {
 protected:
  TScopedFormatSettings Settings{test::TestSettings()};
};

// The integer rule of settings texts, as wide as the field: its own text
// reads back, hexadecimal all-ones is the largest value, not -1 made 0.
TEST_P(BitFieldText, ReadsAsWideAsTheField) {
  const auto& c = GetParam();
  TDataItem item;
  Configure(item, idtBitField, ifEdit);
  // The third argument of MakeAddress is the field width, so the rows try fields of 8, 32, 40 and
  // 64 bits.
  item.SetAddress(MakeAddress(0, 0, c.Width));
  EXPECT_EQ(item.TextToRaw(c.Text).AsInt(), c.Raw) << c.Text;
}

// At 32 bits 0x1FFFFFFFF clamps to 4294967295, the field's largest value; at 64 bits the largest
// value is all ones, -1 as int64, and larger decimals clamp to it. % marks binary, so %101 is 5,
// and & octal, &17 being 15; a leading blank and + are accepted, and -0x10 clamps to 0.
INSTANTIATE_TEST_SUITE_P(Table, BitFieldText,
                         ::testing::Values(BitFieldTextCase{32, "4294967295", 4294967295ll},
                                           BitFieldTextCase{32, "$FFFFFFFF", 4294967295ll},
                                           BitFieldTextCase{32, "0x1FFFFFFFF", 4294967295ll},
                                           BitFieldTextCase{40, "1099511627775", 1099511627775ll},
                                           BitFieldTextCase{64, "18446744073709551615", -1},
                                           BitFieldTextCase{64, "99999999999999999999", -1},
                                           BitFieldTextCase{8, "%101", 5},
                                           BitFieldTextCase{8, "&17", 15},
                                           BitFieldTextCase{8, " +12", 12},
                                           BitFieldTextCase{8, "-0x10", 0}));

// A leading blank is accepted, but a trailing one makes the bit-field text fail, as does a 0x
// prefix with no digits.
TEST_F(TextTest, BitFieldTextWithTrailingCharactersFails) {
  TDataItem item;
  Configure(item, idtBitField, ifEdit);
  item.SetAddress(MakeAddress(0, 0, 8));
  EXPECT_THROW((void)item.TextToRaw("12 "), InvalidArgument);
  EXPECT_THROW((void)item.TextToRaw("0x"), InvalidArgument);
}

// Indices 2 and -1 lie outside a two-element item, so both writes do nothing, and reading index 5
// gives 0 instead of throwing.
TEST_F(TextTest, AnIndexThatIsNoElementReadsNoText) {
  TDataItem item;
  item.SetCount(2);
  item.SetValuesAsText(2, "no number");
  item.SetValuesAsText(-1, "no number");
  EXPECT_EQ(item.GetAllValuesAsText(), "0;0");
  EXPECT_EQ(item.GetValuesAsText(5), "0");
}

// ---- Scaling -------------------------------------------------------------------

TEST_F(TextTest, ValuesAreRawAndTextIsScaled) {
  // Values stay raw, so GetValue gives 235 while the text is 235 × 0.1 = 23.5; text is divided
  // back, 12.3 giving 123, and a comma reads too. With offset -40 and multiplier 0.5, raw 100
  // shows as 100 × 0.5 - 40 = 10, and -20 reads as (-20 + 40) / 0.5 = 40.
  TDataItem item;
  item.SetDataType(idtU16);
  item.SetMultiplier(0.1);
  item.SetValueAsInt(235);
  EXPECT_EQ(item.GetValue(), 235.0);
  EXPECT_EQ(item.GetValueAsText(), "23.5");
  item.SetValueAsText("12.3");
  EXPECT_EQ(item.GetValueAsInt(), 123);
  item.SetValueAsText("12,4");
  EXPECT_EQ(item.GetValueAsInt(), 124);
  item.SetOffset(-40.0);
  item.SetMultiplier(0.5);
  item.SetValueAsInt(100);
  EXPECT_EQ(item.GetValueAsText(), "10");
  item.SetValueAsText("-20");
  EXPECT_EQ(item.GetValueAsInt(), 40);
}

TEST_F(TextTest, FloatTypesAreAlwaysScaledAndUseTheLocaleSeparator) {
  // A float item stores the unscaled value: text 3 with multiplier 2 stores 1.5, and 0.1 shows as
  // 0.2; the text uses the separator in force when it is made, and digits 3 pads to 0,200.
  TDataItem item;
  item.SetDataType(idtF32);
  item.SetMultiplier(2.0);
  item.SetValueAsText("3");
  EXPECT_EQ(item.GetValue(), 1.5);
  EXPECT_EQ(item.GetValueAsText(), "3");
  item.SetValue(0.1);
  EXPECT_EQ(item.GetValueAsText(), "0.2");
  TFormatSettings comma = test::TestSettings();
  comma.DecimalSeparator = ",";
  const TScopedFormatSettings scope(comma);
  EXPECT_EQ(item.GetValueAsText(), "0,2");
  item.SetDigits(3);
  EXPECT_EQ(item.GetValueAsText(), "0,200");
}

TEST_F(TextTest, ScaledTextBeyondTheFloatRangeFails) {
  // 1e308 × 10 exceeds the range of a double, so making its text throws.
  TDataItem item;
  item.SetDataType(idtF64);
  item.SetMultiplier(10.0);
  item.SetValue(1e308);
  EXPECT_THROW((void)item.GetValueAsText(), InvalidArgument);
}

// ---- Enumerations ----------------------------------------------------------------

TEST_F(TextTest, EnumerationShowsAliasesAndReadsItsOwnTexts) {
  // A value with an alias shows its name, any other the number in parentheses, and both forms read
  // back; with aliases 0 and 1 the element is one byte, so (300) clamps to 255 and (-1) to 0.
  TDataItem item;
  item.SetDataType(idtEnumeration);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(0, "off"));
  aliases.Add(std::make_unique<TValueAlias>(1, "on"));
  item.SetAliases(aliases);
  item.SetValueAsInt(1);
  EXPECT_EQ(item.GetValueAsText(), "on");
  item.SetValueAsInt(2);
  EXPECT_EQ(item.GetValueAsText(), "(2)");
  EXPECT_EQ(item.TextToRaw("on").AsInt(), 1);
  EXPECT_EQ(item.TextToRaw("off").AsInt(), 0);
  EXPECT_EQ(item.TextToRaw("(2)").AsInt(), 2);
  EXPECT_EQ(item.TextToRaw("(300)").AsInt(), 255);  // what one byte holds
  EXPECT_EQ(item.TextToRaw("(-1)").AsInt(), 0);
}

// ---- Whole arrays ------------------------------------------------------------------

TEST_F(TextTest, ArraysAreSemicolonDelimited) {
  // Blanks separate elements as well as semicolons and elements may be quoted; elements left out
  // keep their values and surplus ones are dropped.
  TDataItem item;
  item.SetDataType(idtU8);
  item.SetCount(3);
  item.SetAllValuesAsText("1 2;3");
  EXPECT_EQ(item.GetAllValuesAsText(), "1;2;3");
  item.SetAllValuesAsText(" 7 ; \"8\" ");  // the third element keeps its value
  EXPECT_EQ(item.GetAllValuesAsText(), "7;8;3");
  item.SetAllValuesAsText("4;5;6;7;8");  // surplus items are ignored
  EXPECT_EQ(item.GetAllValuesAsText(), "4;5;6");
}

// A bad or empty element anywhere makes the whole text throw, and even the first element, 9, is
// not written.
TEST_F(TextTest, ATextThatFailsChangesNoElement) {
  TDataItem item;
  item.SetDataType(idtU8);
  item.SetCount(3);
  item.SetAllValuesAsText("1;2;3");
  EXPECT_THROW(item.SetAllValuesAsText("9;abc;9"), InvalidArgument);
  EXPECT_THROW(item.SetAllValuesAsText("9;;9"), InvalidArgument);
  EXPECT_EQ(item.GetAllValuesAsText(), "1;2;3");
}

// A date-time element contains a blank, so it is written in quotes; raw 0 shows as 01/01/2000
// 00:00:00, and the copy reads the quoted text back to the same raw value.
TEST_F(TextTest, ElementsWithBlanksAreQuotedAndReadBack) {
  TDataItem item;
  item.SetDataType(idtU32);
  item.SetFormat(ifDateTime);
  item.SetCount(2);
  item.SetValuesAsInt(0, EncodePackedDateTime(2024, 2, 29, 13, 5, 59));
  const std::string text = item.GetAllValuesAsText();
  EXPECT_EQ(text, "\"29/02/2024 13:05:59\";\"01/01/2000 00:00:00\"");
  TDataItem copy;
  copy.SetDataType(idtU32);
  copy.SetFormat(ifDateTime);
  copy.SetCount(2);
  copy.SetAllValuesAsText(text);
  EXPECT_EQ(copy.GetValuesAsInt(0), item.GetValuesAsInt(0));
}

// An empty alias name is written as a pair of quotes, and a name with quotes and a semicolon is
// quoted with its inner quotes doubled; reading that text back finds alias 1.
TEST_F(TextTest, QuotesInsideAnElementAreDoubled) {
  TDataItem item;
  item.SetDataType(idtEnumeration);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(0, ""));
  aliases.Add(std::make_unique<TValueAlias>(1, "say \"hi\";"));
  item.SetAliases(aliases);
  EXPECT_EQ(item.GetAllValuesAsText(), "\"\"");  // one empty element
  item.SetValueAsInt(1);
  EXPECT_EQ(item.GetAllValuesAsText(), "\"say \"\"hi\"\";\"");
  item.SetValueAsInt(0);
  item.SetAllValuesAsText("\"say \"\"hi\"\";\"");
  EXPECT_EQ(item.GetValueAsInt(), 1);
}

class AsciiArray : public TextTest {
 protected:
  // Eight U8 bytes shown together as ASCII text.
  void SetUp() override {
    Item.SetDataType(idtU8);
    Item.SetFormat(ifAscii);
    Item.SetCount(8);
  }
  TDataItem Item;
};

// The text ends at the first zero byte; longer input is cut to 8 bytes and shorter input is padded
// with zeros.
TEST_F(AsciiArray, IsAZeroTerminatedString) {
  Item.SetValuesAsInt(0, 'A');
  Item.SetValuesAsInt(1, 'B');
  EXPECT_EQ(Item.GetAllValuesAsText(), "AB");
  Item.SetAllValuesAsText("ABCDEFGHIJ");
  EXPECT_EQ(Item.GetAllValuesAsText(), "ABCDEFGH");
  Item.SetAllValuesAsText("X");
  EXPECT_EQ(Item.GetSampleBytesCopy(0), (std::vector<std::uint8_t>{'X', 0, 0, 0, 0, 0, 0, 0}));
}

// The XML form writes every byte, zeros included, as 0x hexadecimal and shows the maximum as -; a
// hex list read in XML mode shows as CD in plain text.
TEST_F(AsciiArray, IsHexadecimalInTheXmlForm) {
  Item.SetAllValuesAsText("AB");
  Item.SetXmlMode(true);
  EXPECT_EQ(Item.GetAllValuesAsText(), "0x41;0x42;0x00;0x00;0x00;0x00;0x00;0x00");
  EXPECT_EQ(Item.GetMaximumText(), "-");
  TDataItem copy;
  copy.SetDataType(idtU8);
  copy.SetFormat(ifAscii);
  copy.SetCount(8);
  copy.SetXmlMode(true);
  copy.SetAllValuesAsText("0x43;0x44");
  copy.SetXmlMode(false);
  EXPECT_EQ(copy.GetAllValuesAsText(), "CD");
}

TEST_F(AsciiArray, SignedBytesKeepTheirBits) {
  Item.SetDataType(idtI8);
  // Bytes above 0x7F pass through unchanged on a signed item; 0xc3 read as i8 is -61.
  Item.SetAllValuesAsText("\xc3\xa9t\xc3\xa9");  // UTF-8 bytes above 0x7F
  EXPECT_EQ(Item.GetAllValuesAsText(), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(Item.GetValuesAsInt(0), -61);
}

// ---- Dates on other locales --------------------------------------------------------

TEST(TextLocale, MonthFirstLocaleReadsTheItemsOwnDates) {
  // On a month-first locale the item still writes 03/04/2024 day first and reads its own text back
  // as 3 April.
  TFormatSettings monthFirst = test::TestSettings();
  monthFirst.ShortDateOrder = TDateOrder::kMonthDayYear;
  const TScopedFormatSettings scope(monthFirst);
  TDataItem item;
  item.SetDataType(idtU32);
  item.SetFormat(ifDate);
  const std::uint32_t third = EncodePackedDate(2024, 4, 3);
  item.SetValueAsInt(third);
  const std::string text = item.GetValueAsText();
  EXPECT_EQ(text, "03/04/2024");  // the item writes day first on every locale
  item.SetValueAsInt(0);
  item.SetValueAsText(text);
  EXPECT_EQ(item.GetValueAsInt(), third);
  // A short date in the locale's own order still reads month first.
  item.SetValueAsText("4/13/24");
  EXPECT_EQ(item.GetValueAsInt(), EncodePackedDate(2024, 4, 13));
}

TEST(TextLocale, SeparatorsOfTheLocale) {
  // With a dot for both date and time separators the item writes and reads 31.12.2024 23.59.58,
  // and HMS uses the same time separator.
  TFormatSettings german = test::TestSettings();
  german.DateSeparator = ".";
  german.TimeSeparator = ".";
  german.DecimalSeparator = ",";
  const TScopedFormatSettings scope(german);
  TDataItem item;
  item.SetDataType(idtI32);
  item.SetFormat(ifDateTime);
  const std::uint32_t value = EncodePackedDateTime(2024, 12, 31, 23, 59, 58);
  item.SetValueAsInt(value);
  EXPECT_EQ(item.GetValueAsText(), "31.12.2024 23.59.58");
  item.SetValueAsInt(0);
  item.SetValueAsText("31.12.2024 23.59.58");
  EXPECT_EQ(item.GetValueAsInt(), value);
  item.SetFormat(ifHMS);
  item.SetValueAsText("30.15.00");
  EXPECT_EQ(item.GetValueAsText(), "30.15.00");
}

// The XML form writes "/" and ":" whatever the locale, so a file saved where
// the time separator is "." still reads where it is ":", and back.
TEST(TextLocale, TheXmlFormReadsOnEveryLocale) {
  TFormatSettings dotted = test::TestSettings();
  dotted.DateSeparator = ".";
  dotted.TimeSeparator = ".";
  TFormatSettings plain = test::TestSettings();
  const std::uint32_t stamp = EncodePackedDateTime(2024, 12, 31, 23, 59, 58);
  // 30 hours 15 minutes packed as HMS, more than one day.
  const std::uint32_t hours = EncodeHours(30, 15, 0);
  // Each pass saves under one locale and reads under the other, in both orders; in XML mode the
  // saved texts are the same either way.
  for (const bool dottedFirst : {true, false}) {
    TDataItem item;
    item.SetDataType(idtU32);
    item.SetCount(2);
    item.SetValuesAsInt(0, stamp);
    item.SetValuesAsInt(1, hours);
    item.SetXmlMode(true);
    std::string saved;
    {
      const TScopedFormatSettings scope(dottedFirst ? dotted : plain);
      item.SetFormat(ifDateTime);
      saved = item.GetValuesAsText(0);
      item.SetFormat(ifHMS);
      saved += "|" + item.GetValuesAsText(1);
    }
    EXPECT_EQ(saved, "31/12/2024 23:59:58|30:15:00");
    const TScopedFormatSettings scope(dottedFirst ? plain : dotted);
    item.SetValuesAsInt(0, 0);
    item.SetValuesAsInt(1, 0);
    item.SetFormat(ifDateTime);
    item.SetValuesAsText(0, "31/12/2024 23:59:58");
    item.SetFormat(ifHMS);
    item.SetValuesAsText(1, "30:15:00");
    EXPECT_EQ(item.GetValuesAsInt(0), stamp);
    EXPECT_EQ(item.GetValuesAsInt(1), hours);
  }
}

// ---- Robustness --------------------------------------------------------------------

// Random truncations and bit flips of valid texts: every conversion either
// fails with InvalidArgument or gives a number the element can store.
TEST(TextFuzz, EveryTextGivesAStorableNumberOrAClearError) {
  const TScopedFormatSettings scope(test::TestSettings());
  // A fixed seed makes every run try the same texts.
  std::mt19937 random(20240229);
  // The seeds cover each format's text form, arrays and quoted elements, so mutations start near
  // valid input.
  const std::vector<std::string> seeds = {
      "-12345",   "0x7fff",     "10101010b", "-0777",
      "AB",       "29/02/2024", "13:05:59",  "29/02/2024 13:05:59",
      "25:03:09", "1.5e3",      "(3)",       "on",
      "1;2;3",    "\"a;b\";c",  "0xFFFFFFFF"};
  struct Config {
    TItemDataType Type;
    TItemFormat Format;
    double Multiplier;
  };
  // Each config gets three elements; the bit field is MakeAddress(0, 5, 7), a seven-bit field, and
  // the enumeration has one alias, 3 named on.
  const std::vector<Config> configs = {
      {idtU8, ifAscii, 1.0},        {idtI8, ifDec, 1.0},   {idtU16, ifHex, 1.0},
      {idtI16, ifBin, 1.0},         {idtI32, ifOct, 1.0},  {idtI16, ifAscii, 1.0},
      {idtU32, ifDate, 1.0},        {idtI64, ifTime, 1.0}, {idtU64, ifDateTime, 1.0},
      {idtI32, ifHMS, 1.0},         {idtF32, ifDec, 1.0},  {idtF64, ifDec, 1e-300},
      {idtU16, ifDec, 0.001},       {idtI64, ifDec, 1.0},  {idtBitField, ifEdit, 1.0},
      {idtEnumeration, ifDec, 1.0}, {idtOther, ifOct, 1.0}};
  int conversions = 0;
  for (const Config& config : configs) {
    TDataItem item;
    Configure(item, config.Type, config.Format, 3, -1, config.Multiplier);
    if (config.Type == idtBitField) item.SetAddress(MakeAddress(0, 5, 7));
    if (config.Type == idtEnumeration) {
      TValueAliases aliases;
      aliases.Add(std::make_unique<TValueAlias>(3, "on"));
      item.SetAliases(aliases);
    }
    for (int round = 0; round < 300; ++round) {
      item.SetXmlMode(round % 2 == 1);  // the XML form has texts of its own
      std::string text = seeds[random() % seeds.size()];
      // Half the rounds cut the text to a random shorter length, possibly empty, and each round
      // then flips zero to two random bits.
      if (random() % 2 == 0 && !text.empty()) text.resize(random() % text.size());
      const int flips = static_cast<int>(random() % 3);
      for (int f = 0; f < flips && !text.empty(); ++f) {
        text[random() % text.size()] ^= static_cast<char>(1u << (random() % 8));
      }
      try {
        const TItemNumber number = item.TextToRaw(text);
        ++conversions;
        // An enumeration reads "(n)" beyond its aliases' range on purpose.
        if (item.GetIsInteger() && config.Type != idtEnumeration) {
          // An integer result must lie within the type's minimum and maximum, compared with the
          // type's signedness.
          EXPECT_FALSE(number.Less(item.GetTypeMinimum(), item.GetIsSigned())) << text;
          EXPECT_FALSE(number.Greater(item.GetTypeMaximum(), item.GetIsSigned())) << text;
        }
        // A buffer the size of the whole item receives the number as element 0, and SetRawNumber
        // must accept it.
        std::vector<std::uint8_t> element(static_cast<std::size_t>(item.GetTotalSize()));
        EXPECT_TRUE(item.SetRawNumber(element, 0, number));
      } catch (const InvalidArgument&) {
      }
      // The whole-array setter must either succeed or throw InvalidArgument; any other exception
      // fails the test.
      try {
        item.SetAllValuesAsText(text);
      } catch (const InvalidArgument&) {
      }
    }
    // Closes the bracket that Configure opened.
    item.EndUpdate();
  }
  // Of 17 configs × 300 rounds, more than 100 texts must convert, so the range checks above run on
  // real results.
  EXPECT_GT(conversions, 100);
}

}  // namespace
}  // namespace surpio::runtime
