#pragma once
// Time stamps: a monotonic millisecond clock for intervals and the wall clock
// for sample times.

#include <cstdint>

#include "shared/base/date_time.h"

namespace surpio::shared {

// Milliseconds of the monotonic clock (the wall clock when there is none);
// only differences mean anything.
[[nodiscard]] std::uint64_t TickCountMs() noexcept;

// The current local date and time, to the millisecond, as a date-time value.
// Sample time stamps are calendar times, so this reads the wall clock.
[[nodiscard]] TDateTime NowFromTicks() noexcept;

// A date-time value of a wall-clock reading in milliseconds since 1970-01-01
// UTC, shifted by the local offset in seconds.
[[nodiscard]] TDateTime DateTimeFromUnixMs(std::int64_t unixMs,
                                           std::int64_t localOffsetSeconds) noexcept;

}  // namespace surpio::shared
