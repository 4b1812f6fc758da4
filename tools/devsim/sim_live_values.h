#pragma once
// Live values by name: variables of a firmware image that move by a fixed step
// each tick, wrapping at their width, so a host reading them periodically
// sees them change.

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/devsim/sim_behaviour.h"
#include "tools/devsim/sim_variable.h"

namespace surpio::devsim {

class TSimLiveValues : public TSimBehaviour {
 public:
  // Every element of the variable moves by step a tick.
  void Add(const TSimVariable& variable, std::int64_t step);
  void Advance(TSimMemory& memory, std::uint64_t ticks) override;

 private:
  std::vector<std::pair<TSimVariable, std::int64_t>> FValues;
};

}  // namespace surpio::devsim
