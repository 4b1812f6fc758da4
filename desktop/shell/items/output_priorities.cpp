#include "desktop/shell/items/output_priorities.h"

#include <algorithm>
#include <map>
#include <vector>

namespace surpio::desk {

bool OutputPrioritiesValid(std::span<const TOutputSelection> outputs, bool sumOfPhases) {
  // Per phase, how often each priority is used (index = priority - 1).
  std::map<std::int32_t, std::vector<int>> uses;
  for (const TOutputSelection& output : outputs) {
    if (output.Priority <= 0) continue;
    std::vector<int>& counts = uses[sumOfPhases ? 0 : output.Phase];
    const auto at = static_cast<std::size_t>(output.Priority - 1);
    if (counts.size() <= at) counts.resize(at + 1, 0);
    ++counts[at];
  }
  // The highest used priority is counted last, so every one below it must be
  // used exactly once.
  return std::all_of(uses.begin(), uses.end(), [](const auto& phase) {
    return std::all_of(phase.second.begin(), phase.second.end(), [](int n) { return n == 1; });
  });
}

std::array<TOutputSelection, TPageSlots::kOutputs> OutputSelections(const TPageSlots& pages) {
  std::array<TOutputSelection, TPageSlots::kOutputs> selections{};
  for (std::size_t i = 0; i < selections.size(); ++i) {
    if (const TPageSeam* page = pages.Outputs[i]) {
      selections[i] = {page->PriorityIndex(), page->PhaseIndex()};
    }
  }
  return selections;
}

}  // namespace surpio::desk
