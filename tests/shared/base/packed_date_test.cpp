/*
 * Checks the 32-bit packed date-time. Encoding clamps the year to 2000..2063 and stores the other
 * fields without range checks. Decoding folds every field back into a valid calendar value, and
 * the time-only and hours forms reuse the low bits.
 */
#include "shared/base/packed_date.h"

#include <gtest/gtest.h>

#include <climits>

namespace surpio::shared {
namespace {

struct DateTime {
  int Year, Month, Day, Hour, Minute, Second;
  bool operator==(const DateTime&) const = default;
};

std::ostream& operator<<(std::ostream& os, const DateTime& d) {
  return os << d.Year << "-" << d.Month << "-" << d.Day << " " << d.Hour << ":" << d.Minute << ":"
            << d.Second;
}

DateTime Decode(std::uint32_t value) {
  DateTime d{};
  DecodePackedDateTime(value, d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
  return d;
}

// Builds a packed value from fields exactly as stored: year minus 2000 in 6 bits at bit 26, month
// minus one in 4 bits at 22, day minus one in 5 bits at 17, hour in 5 bits at 12, then 6 bits each
// for minute and second.
std::uint32_t Raw(std::uint32_t y, std::uint32_t mo, std::uint32_t d, std::uint32_t h,
                  std::uint32_t mi, std::uint32_t s) {
  return (y << 26) | (mo << 22) | (d << 17) | (h << 12) | (mi << 6) | s;
}

TEST(PackedDate, EncodesAndDecodesValidDates) {
  for (const DateTime d : {DateTime{2024, 2, 29, 0, 0, 0}, DateTime{2000, 1, 1, 0, 0, 0},
                           DateTime{2063, 12, 31, 23, 59, 59}, DateTime{2023, 6, 15, 12, 34, 56}}) {
    EXPECT_EQ(Decode(EncodePackedDateTime(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second)), d);
  }
  // 2024-02-29 13:07:09 is stored as year 24, month 1 and day 28, since month and day are kept
  // minus one.
  EXPECT_EQ(EncodePackedDateTime(2024, 2, 29, 13, 7, 9), Raw(24, 1, 28, 13, 7, 9));
}

struct WrapCase {
  std::uint32_t Value;
  DateTime Decoded;
};

class PackedDateWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(PackedDateWrap, WrapsFieldsIntoTheirRange) {
  EXPECT_EQ(Decode(GetParam().Value), GetParam().Decoded);
}

// The cases trace the folding. Stored day 30 means the 31st, which becomes the 3rd in a 28-day
// February 2023 and the 2nd in a 29-day February 2024. Month field 15 becomes April, whose 30 days
// turn day 32 into the 2nd. Hour 31, minute 63 and second 63 come out as 7, 3 and 3. All-ones bits
// combine those same extremes with year 63.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackedDateWrap,
    ::testing::Values(WrapCase{Raw(23, 1, 30, 0, 0, 0), {2023, 2, 3, 0, 0, 0}},    // Feb 31 -> 3
                      WrapCase{Raw(24, 1, 30, 0, 0, 0), {2024, 2, 2, 0, 0, 0}},    // leap year
                      WrapCase{Raw(0, 12, 0, 0, 0, 0), {2000, 1, 1, 0, 0, 0}},     // month 13
                      WrapCase{Raw(0, 15, 31, 0, 0, 0), {2000, 4, 2, 0, 0, 0}},    // April has 30
                      WrapCase{Raw(63, 0, 0, 31, 63, 63), {2063, 1, 1, 7, 3, 3}},  // 31h, 63m, 63s
                      WrapCase{0xFFFFFFFFu, {2063, 4, 2, 7, 3, 3}}));

TEST(PackedDate, EncodingClampsOnlyTheYear) {
  // 1999 and 2100 fall outside the six-bit year range and are clamped to its ends, 2000 and 2063.
  EXPECT_EQ(EncodePackedDate(1999, 5, 5), EncodePackedDate(2000, 5, 5));
  EXPECT_EQ(EncodePackedDate(2100, 5, 5), EncodePackedDate(2063, 5, 5));
  // Out-of-range fields spill into their neighbours.
  EXPECT_EQ(EncodePackedDateTime(2000, 1, 1, 0, 60, 0),
            EncodePackedDateTime(2000, 1, 1, 0, 0, 0) + (60u << 6));
  // Second 64 does not fit six bits, so its top bit lands in the minute field and reads as minute
  // 1.
  EXPECT_EQ(EncodePackedDateTime(2000, 1, 1, 0, 0, 64), EncodePackedDateTime(2000, 1, 1, 0, 1, 0));
  // Extreme fields wrap in 32 bits instead of overflowing.
  EXPECT_EQ(EncodePackedDateTime(2000, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN),
            (0x7FFFFFFFu << 22) + (0x7FFFFFFFu << 17) + 0x80000000u);
  // Month 0 and day 0 become minus one, which as unsigned 32-bit words shift to all ones from
  // their slot upward; the sum wraps.
  EXPECT_EQ(EncodePackedDate(2000, 0, 0), (0xFFFFFFFFu << 22) + (0xFFFFFFFFu << 17));
  int year = 0, month = 0, day = 0;
  // Decoding the clamped 1999 date yields 2000, so an out-of-range year does not survive a round
  // trip.
  DecodePackedDate(EncodePackedDate(1999, 7, 4), year, month, day);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(month, 7);
  EXPECT_EQ(day, 4);
}

TEST(PackedDate, TimeAndHoursForms) {
  // The time-only form is the low 17 bits of the full layout, with the date fields zero.
  EXPECT_EQ(EncodePackedTime(13, 14, 15), Raw(0, 0, 0, 13, 14, 15));
  int h = 0, m = 0, s = 0;
  // Decoding the time ignores the date bits, here all set to 5.
  DecodePackedTime(Raw(5, 5, 5, 23, 59, 58), h, m, s);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(m, 59);
  EXPECT_EQ(s, 58);

  // The hours form keeps the minute and second slots but stores a plain hour count from bit 12
  // upward.
  EXPECT_EQ(EncodeHours(1000, 30, 15), 1000u * 4096 + 30 * 64 + 15);
  std::uint32_t hours = 0;
  DecodeHours(EncodeHours(1000, 30, 15), hours, m, s);
  EXPECT_EQ(hours, 1000u);
  EXPECT_EQ(m, 30);
  EXPECT_EQ(s, 15);
  // All ones give the largest 20-bit hour count, while minute and second 63 still fold to 3.
  DecodeHours(0xFFFFFFFFu, hours, m, s);
  EXPECT_EQ(hours, 0xFFFFFu);  // no limit on hours
  EXPECT_EQ(m, 3);
  EXPECT_EQ(s, 3);
}

}  // namespace
}  // namespace surpio::shared
