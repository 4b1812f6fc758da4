/*
 * Moves registered firmware variables by a fixed step per device tick, working on memory through
 * TSimVariable's Get and Set.
 */
#include "tools/devsim/sim_live_values.h"

namespace surpio::devsim {

void TSimLiveValues::Add(const TSimVariable& variable, std::int64_t step) {
  FValues.emplace_back(variable, step);
}

// A negative step also works in unsigned form: step -1 with 3 ticks gives delta 2^64-3, so value +
// delta equals value - 3 modulo 2^64.
void TSimLiveValues::Advance(TSimMemory& memory, std::uint64_t ticks) {
  for (const auto& [variable, step] : FValues) {
    // Unsigned arithmetic wraps like the target's counters.
    const std::uint64_t delta = static_cast<std::uint64_t>(step) * ticks;
    for (std::uint32_t i = 0; i < variable.Count; ++i) {
      const auto value = static_cast<std::uint64_t>(variable.Get(memory, i));
      variable.Set(memory, static_cast<std::int64_t>(value + delta), i);
    }
  }
}

}  // namespace surpio::devsim
