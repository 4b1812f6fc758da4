#pragma once
// The input status page's items, in registration order (TFrmInStat).

#include "desktop/pages/page_item_table.h"

namespace surpio::desk {

enum class TInStatItem { lPower, lEnergy };

[[nodiscard]] const TPageItemTable& InStatItems();

}  // namespace surpio::desk
