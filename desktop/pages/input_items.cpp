/*
 * Lists the measuring input page's eight items, each with a field name, a per-input name pattern
 * filled with the index, and four numbers, under a prefix that addresses asInputCfg of that index.
 */
#include "desktop/pages/input_items.h"

#include <array>

namespace surpio::desk {

const TPageItemTable& InputItems() {
  // The order must match TInputItem, because TFrmInput::Init indexes the result of AddItems with
  // it.
  static constexpr std::array<TPageItemDef, 8> kItems = {{
      {"yPhase", "I%dPhase", 1, 1, 0, 1},
      {"yCurrentDir", "I%dIDir", 1, 1, 0, 1},
      {"yFunc", "I%dFunc", 1, 1, 0, 1},
      {"lPulsesPerKWH", "I%dImpulses", 1, 1, 0, 1},
      {"lEnergyOffset", "I%dOffset", 1, 2, 0, 0.01},
      {"llPulses", "I%dPulses", 0, 1, 0, 1},
      {"wIMul", "I%dMul", 1, 1, 0, 1},
      {"wIDiv", "I%dDiv", 1, 1, 0, 1},
  }};
  static const TPageItemTable kTable{"../src/inputs.c@asInputCfg[%d].", kItems};
  return kTable;
}

}  // namespace surpio::desk
