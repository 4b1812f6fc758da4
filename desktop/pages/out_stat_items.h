#pragma once
// The output status page's items, in registration order (TFrmOutStat).

#include "desktop/pages/page_item_table.h"

namespace surpio::desk {

enum class TOutStatItem {
  lActPower,
  lActEnergy,
  yMeasured,
  yActive,
  yDX,
  yEnforced,
  yRestricted,
  yExternal
};

[[nodiscard]] const TPageItemTable& OutStatItems();

}  // namespace surpio::desk
