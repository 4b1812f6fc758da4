/*
 * Builds, once, the static table of the input status page's two items, power then energy, whose
 * names take an index through %d.
 */
#include "desktop/stats/in_stat_items.h"

#include <array>

namespace surpio::desk {

const TPageItemTable& InStatItems() {
  static constexpr std::array<TPageItemDef, 2> kItems = {{
      {"lPower", "ANDI1Power%d", 0, 2, 0, 0.01},
      {"lEnergy", "ANDI1Energy%d", 0, 2, 0, 0.01},
  }};
  static const TPageItemTable kTable{"../src/meas.c@sPhase[%d].", kItems};
  return kTable;
}

}  // namespace surpio::desk
