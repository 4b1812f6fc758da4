#include "runtime/kernel/com_clock.h"

#include <chrono>
#include <thread>

#include "shared/base/tick_count.h"

namespace surpio::runtime {
namespace {

class TSystemClock final : public TComClock {
 public:
  std::uint64_t NowMs() override { return shared::TickCountMs(); }
  void Sleep(std::int32_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

TComClock& TComClock::System() {
  static TSystemClock clock;
  return clock;
}

}  // namespace surpio::runtime
