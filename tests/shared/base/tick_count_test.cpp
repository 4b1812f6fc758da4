/*
 * Checks the clock helpers: a millisecond tick count that advances with real time, and Unix
 * milliseconds plus an offset in seconds turned into a day count. In that count 1970-01-01 is
 * 25569 and the fraction is the time of day. The current local time is checked in the same form.
 */
#include "shared/base/tick_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace surpio::shared {
namespace {

TEST(TickCount, MonotonicMillisecondsAdvance) {
  const std::uint64_t a = TickCountMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::uint64_t b = TickCountMs();
  // The 15 ms bound leaves slack below the 20 ms sleep; the 5000 ms bound catches a wrong unit.
  EXPECT_GE(b - a, 15u);
  EXPECT_LT(b - a, 5000u);
}

TEST(TickCount, DateTimeFromUnixMs) {
  EXPECT_DOUBLE_EQ(DateTimeFromUnixMs(0, 0), 25569.0);                  // 1970-01-01
  EXPECT_DOUBLE_EQ(DateTimeFromUnixMs(43200000, 0), 25569.5);           // noon
  EXPECT_DOUBLE_EQ(DateTimeFromUnixMs(0, 3600), 25569.0 + 1.0 / 24.0);  // UTC+1
  // Six hours before the epoch is a quarter day less, so earlier times count linearly downward.
  EXPECT_DOUBLE_EQ(DateTimeFromUnixMs(-21600000, 0), 25568.75);         // before 1970
  // 2024-02-29 00:00 UTC is day 45351.
  EXPECT_DOUBLE_EQ(DateTimeFromUnixMs(1709164800000, 0), 45351.0);
}

// Sample time stamps are calendar times: now, in local time, not time since boot.
TEST(TickCount, NowFromTicksIsTheLocalWallClock) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&t, &local), nullptr);
  // tm_gmtoff is the local offset from UTC in seconds, the unit of the second argument.
  const double expected = DateTimeFromUnixMs(static_cast<std::int64_t>(t) * 1000, local.tm_gmtoff);
  const double now = NowFromTicks();
  // The tolerance is five seconds expressed as a fraction of a day.
  EXPECT_NEAR(now, expected, 5.0 / 86400.0);
  EXPECT_GT(now, 45000.0);  // after 2023
}

}  // namespace
}  // namespace surpio::shared
