#pragma once
// The output settings page's items, in registration order (TFrmOutput).

#include "desktop/pages/page_item_table.h"

namespace surpio::desk {

[[nodiscard]] const TPageItemTable& OutputItems();

}  // namespace surpio::desk
