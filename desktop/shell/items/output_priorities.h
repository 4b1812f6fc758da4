#pragma once
// The check of the outputs' priorities before a configuration write: on each
// phase the used priorities must be first, second, third, ... each once and
// without a gap. Priority 0 is "not used". With the regulation on the sum of
// all phases the phases do not matter, so every output counts as phase 0.

#include <array>
#include <cstdint>
#include <span>

#include "desktop/shell/items/page_seam.h"

namespace surpio::desk {

struct TOutputSelection {
  std::int32_t Priority = 0;  // the priority combo's index; 0 (or below) not used
  std::int32_t Phase = 0;     // the phase combo's index
};

[[nodiscard]] bool OutputPrioritiesValid(std::span<const TOutputSelection> outputs,
                                         bool sumOfPhases);

// The selections of the output pages in slot order; an empty slot is an
// unused output.
[[nodiscard]] std::array<TOutputSelection, TPageSlots::kOutputs> OutputSelections(
    const TPageSlots& pages);

}  // namespace surpio::desk
