/*
 * Converts between calendar fields and the device's packed 32-bit date-time. Decoding masks each
 * field and wraps it with a modulo. Encoding clamps the year and adds the shifted fields.
 */
#include "shared/base/packed_date.h"

#include <algorithm>

#include "shared/base/date_time.h"

namespace surpio::shared {

void DecodePackedDate(std::uint32_t value, int& year, int& month, int& day) noexcept {
  // Six bits cover years 2000..2063 exactly, so the year needs no wrap.
  year = static_cast<int>(value >> 26) + 2000;
  month = static_cast<int>((value >> 22) & 15u) % 12 + 1;
  // Day must come after year and month because its range depends on them. In a month of 28 days, a
  // stored field of 30 gives 30 % 28 + 1 = 3.
  day = static_cast<int>((value >> 17) & 31u) % DaysInMonth(year, month) + 1;
}

void DecodePackedTime(std::uint32_t value, int& hour, int& minute, int& second) noexcept {
  hour = static_cast<int>((value >> 12) & 31u) % 24;
  minute = static_cast<int>((value >> 6) & 63u) % 60;
  second = static_cast<int>(value & 63u) % 60;
}

void DecodePackedDateTime(std::uint32_t value, int& year, int& month, int& day, int& hour,
                          int& minute, int& second) noexcept {
  DecodePackedDate(value, year, month, day);
  DecodePackedTime(value, hour, minute, second);
}

void DecodeHours(std::uint32_t value, std::uint32_t& hours, int& minute, int& second) noexcept {
  hours = value >> 12;
  minute = static_cast<int>((value >> 6) & 63u) % 60;
  second = static_cast<int>(value & 63u) % 60;
}

std::uint32_t EncodePackedDateTime(int year, int month, int day, int hour, int minute,
                                   int second) noexcept {
  // Unsigned throughout: out-of-range fields wrap and spill, never overflow.
  const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  // Clamping keeps year - 2000 within six bits, so 2100 becomes 2063 instead of spilling past bit
  // 31.
  year = std::clamp(year, 2000, 2063);
  return (u(year - 2000) << 26) + ((u(month) - 1u) << 22) + ((u(day) - 1u) << 17) +
         (u(hour) << 12) + (u(minute) << 6) + u(second);
}

std::uint32_t EncodePackedDate(int year, int month, int day) noexcept {
  return EncodePackedDateTime(year, month, day, 0, 0, 0);
}

std::uint32_t EncodePackedTime(int hour, int minute, int second) noexcept {
  // Year 0 clamps to 2000, and month 1 and day 1 encode as zero fields, so the date bits are all
  // zero and only the time bits remain.
  return EncodePackedDateTime(0, 1, 1, hour, minute, second);
}

std::uint32_t EncodeHours(std::uint32_t hours, int minute, int second) noexcept {
  return hours * 4096u + static_cast<std::uint32_t>(minute) * 64u +
         static_cast<std::uint32_t>(second);
}

}  // namespace surpio::shared
