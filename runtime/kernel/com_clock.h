#pragma once
// The time source of a communication thread: a monotonic millisecond clock
// and a sleep. The worker's pacing (its sleeps after plug-in calls and idle
// passes) and the shutdown's time-out go through it, so tests can replace it.

#include <cstdint>

namespace surpio::runtime {

class TComClock {
 public:
  virtual ~TComClock() = default;

  // Milliseconds of a monotonic clock; only differences mean anything.
  [[nodiscard]] virtual std::uint64_t NowMs() = 0;
  // Blocks the calling thread for ms milliseconds (nothing for ms <= 0).
  virtual void Sleep(std::int32_t ms) = 0;

  // The system's clock; lives as long as the program. Safe from any thread.
  [[nodiscard]] static TComClock& System();
};

}  // namespace surpio::runtime
