/*
 * Builds, on first call, the table of the eight output-status items that TFrmOutStat registers and
 * returns that same table on every later call. Its order matches TOutStatItem, and each symbol
 * carries a %d for the output's index.
 */
#include "desktop/pages/out_stat_items.h"

#include <array>

namespace surpio::desk {

const TPageItemTable& OutStatItems() {
  static constexpr std::array<TPageItemDef, 8> kItems = {{
      {"lActPower", "ActPower%d", 0, 2, 0, 0.01},
      {"lActEnergy", "ActEnergy%d", 0, 2, 0, 0.01},
      {"yMeasured", "MeasuredBy%d", 0, 1, 0, 1},
      {"yActive", "Active%d", 0, 1, 0, 1},
      {"yDX", "DX%d", 0, 1, 0, 1},
      {"yEnforced", "Enforced%d", 0, 1, 0, 1},
      {"yRestricted", "Restricted%d", 0, 1, 0, 1},
      {"yExternal", "External%d", 0, 1, 0, 1},
  }};
  static const TPageItemTable kTable{"../src/outputs.c@asOutputState[%d].", kItems};
  return kTable;
}

}  // namespace surpio::desk
