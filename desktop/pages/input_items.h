#pragma once
// The measuring input page's items, in registration order (TFrmInput).

#include "desktop/pages/page_item_table.h"

namespace surpio::desk {

enum class TInputItem {
  yPhase,
  yCurrentDir,
  yFunc,
  lPulsesPerKWH,
  lEnergyOffset,
  llPulses,
  wIMul,
  wIDiv
};

[[nodiscard]] const TPageItemTable& InputItems();

}  // namespace surpio::desk
