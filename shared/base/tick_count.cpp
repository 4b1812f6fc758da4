/*
 * Reads POSIX clocks: the monotonic clock for interval ticks, and the real-time clock plus the
 * local UTC offset for date-time values. Those values count days from kUnixEpochDays, with the
 * time of day as the fraction.
 */
#include "shared/base/tick_count.h"

#include <time.h>

namespace surpio::shared {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

std::int64_t ToMs(const timespec& ts) noexcept {
  // Nanoseconds are truncated to whole milliseconds.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::uint64_t TickCountMs() noexcept {
  timespec ts{};
  if (::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ToMs(ts));
}

TDateTime DateTimeFromUnixMs(std::int64_t unixMs, std::int64_t localOffsetSeconds) noexcept {
  const std::int64_t localMs = unixMs + localOffsetSeconds * 1000;
  std::int64_t days = localMs / kMsPerDay;
  std::int64_t rest = localMs % kMsPerDay;
  // Integer division truncates toward zero, so times before the epoch need the floor: -1 ms gives
  // days -1 and rest 86399999.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  return static_cast<double>(days + kUnixEpochDays) + static_cast<double>(rest) / kMsPerDay;
}

TDateTime NowFromTicks() noexcept {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t seconds = ts.tv_sec;
  // tm_gmtoff is the zone's offset east of UTC at that moment; if localtime_r fails, UTC is used.
  const std::int64_t offset = ::localtime_r(&seconds, &local) != nullptr ? local.tm_gmtoff : 0;
  return DateTimeFromUnixMs(ToMs(ts), offset);
}

}  // namespace surpio::shared
