#include "runtime/kernel/com_clock.h"

#include <cerrno>
#include <ctime>

#include "shared/base/tick_count.h"

namespace surpio::runtime {
namespace {

constexpr long kNanosecondsPerSecond = 1000000000L;

class TSystemClock final : public TComClock {
 public:
  std::uint64_t NowMs() override { return shared::TickCountMs(); }
  // Sleeps to a deadline taken on entry: a wake-up that comes early (a
  // signal) sleeps the rest, and the pause never grows by the time the
  // call itself takes.
  void Sleep(std::int32_t ms) override {
    if (ms <= 0) return;
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= kNanosecondsPerSecond) {
      deadline.tv_nsec -= kNanosecondsPerSecond;
      ++deadline.tv_sec;
    }
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }
};

}  // namespace

TComClock& TComClock::System() {
  static TSystemClock clock;
  return clock;
}

}  // namespace surpio::runtime
