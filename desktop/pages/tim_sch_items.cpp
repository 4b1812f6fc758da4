/*
 * Builds once, on first call, the static table of a time schedule row's five items; the symbols
 * and the shared prefix each take two indexes, the output slot and then the row.
 */
#include "desktop/pages/tim_sch_items.h"

#include <array>

namespace surpio::desk {

const TPageItemTable& TimSchItems() {
  static constexpr std::array<TPageItemDef, 5> kItems = {{
      {"wOnTime", "TSOnTime%dn%d", 1, 1, 0, 1},
      {"wOffTime", "TSOffTime%dn%d", 1, 1, 0, 1},
      {"wFlags", "TSFlags%dn%d", 1, 1, 0, 1},
      {"wPower", "TSPower%dn%d", 1, 1, 0, 1},
      {"lEnergyLimit", "TSEnergy%dn%d", 1, 2, 0, 0.01},
  }};
  // Function-local statics, so every call returns the same table.
  static const TPageItemTable kTable{"../src/outputs.c@asTimeSch[%d][%d].", kItems, 2};
  return kTable;
}

}  // namespace surpio::desk
