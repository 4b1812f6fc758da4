/*
 * Tests the day-count calendar: DateToDays counts days from 30 December 1899, which is day 0,
 * DaysToDate inverts it, and IsLeapYear and DaysInMonth follow the Gregorian rules. A table pins
 * dates from year 1 to 9999. A sweep walks every day from 1800 to 2199, checking consecutive
 * counts and round trips.
 */
#include "shared/base/date_time.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

struct DayCase {
  std::int64_t Year;
  int Month, Day;
  std::int64_t Days;
};

class DateToDaysTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(DateToDaysTest, CountsFromTheEpochAndBack) {
  const auto& c = GetParam();
  EXPECT_EQ(DateToDays(c.Year, c.Month, c.Day), c.Days);
  std::int64_t year = 0;
  int month = 0, day = 0;
  DaysToDate(c.Days, year, month, day);
  EXPECT_EQ(year, c.Year);
  EXPECT_EQ(month, c.Month);
  EXPECT_EQ(day, c.Day);
}

INSTANTIATE_TEST_SUITE_P(Dates, DateToDaysTest,
                         ::testing::Values(DayCase{1899, 12, 30, 0}, DayCase{1899, 12, 29, -1},
                                           DayCase{1900, 3, 1, 61},  // 1900 has no 29 February
                                           DayCase{1970, 1, 1, 25569}, DayCase{2000, 2, 29, 36585},
                                           DayCase{2024, 2, 29, 45351}, DayCase{1, 1, 1, -693593},
                                           DayCase{9999, 12, 31, 2958465}));

TEST(DateTime, EveryDayOfFourCenturiesRoundTrips) {
  // The count starts at 1 January 1800, and each following day must be exactly one more, so a gap
  // or overlap at any month or year end shows up.
  std::int64_t expected = DateToDays(1800, 1, 1);
  for (std::int64_t year = 1800; year < 2200; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // DaysInMonth sets the loop bound, so a wrong month length also shifts every later expected
      // count.
      for (int day = 1; day <= DaysInMonth(year, month); ++day, ++expected) {
        ASSERT_EQ(DateToDays(year, month, day), expected) << year << "-" << month << "-" << day;
        std::int64_t y = 0;
        int m = 0, d = 0;
        DaysToDate(expected, y, m, d);
        ASSERT_TRUE(y == year && m == month && d == day) << expected;
      }
    }
  }
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  // Months outside 1 to 12 give 0 instead of failing.
  EXPECT_EQ(DaysInMonth(2023, 0), 0);
  EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

}  // namespace
}  // namespace surpio::shared
