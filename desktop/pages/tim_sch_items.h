#pragma once
// A time schedule row's items, in registration order (TFrmTimSch); titles
// and symbols take the output slot, then the row.

#include "desktop/pages/page_item_table.h"

namespace surpio::desk {

[[nodiscard]] const TPageItemTable& TimSchItems();

}  // namespace surpio::desk
