#pragma once
// Calendar arithmetic of date-time values: whole days counted from
// 1899-12-30 (day 0) with the time of day as the fraction, in the proleptic
// Gregorian calendar. Every module that turns such values into dates uses
// these, so they all agree on leap years and the epoch.

#include <cstdint>

namespace surpio::shared {

// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

[[nodiscard]] constexpr bool IsLeapYear(std::int64_t year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of month (1..12) in year; 0 for any other month.
[[nodiscard]] constexpr int DaysInMonth(std::int64_t year, int month) noexcept {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Day number of a date (month 1..12, day 1..31; years within +-10^9):
// 0 for 1899-12-30, negative before.
[[nodiscard]] constexpr std::int64_t DateToDays(std::int64_t year, int month, int day) noexcept {
  // Count from 0000-03-01 so the leap day ends a year.
  const auto m = static_cast<std::int64_t>(month);
  year -= m <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 693899;  // 693899: 0000-03-01 to 1899-12-30
}

// The date of a day number (the inverse of DateToDays, same range).
constexpr void DaysToDate(std::int64_t days, std::int64_t& year, int& month, int& day) noexcept {
  const std::int64_t z = days + 693899;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Day number of 1970-01-01, the start of Unix time.
inline constexpr std::int64_t kUnixEpochDays = 25569;
static_assert(DateToDays(1970, 1, 1) == kUnixEpochDays);
static_assert(DateToDays(1899, 12, 30) == 0);

}  // namespace surpio::shared
