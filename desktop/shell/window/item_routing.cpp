/*
 * Offers an updated item's handle to one display after another and stops at the first that claims
 * it.
 */
#include "desktop/shell/window/item_routing.h"

#include <optional>

#include "desktop/pages/page_item_map.h"
#include "desktop/shell/items/main_item_display.h"
#include "desktop/shell/items/page_seam.h"

namespace surpio::desk {

bool RouteItemUpdate(const void* handle, TMainItemDisplay& display, const TPageSlots& pages,
                     const TPageItemMap* pageItems) {
  if (display.Show(handle)) return true;
  if (pageItems != nullptr) {
    // A filled answer from the page map is final, even false, which drops the item without asking
    // the channel pages. An empty answer passes the item on.
    if (const std::optional<bool> taken = pageItems->Route(handle)) return *taken;
  }
  const auto asks = [handle](TPageSeam& page) { return page.ItemUpdated(handle); };
  if (pages.ForEachChannelPage(asks)) return true;
  if (display.ShowLogOrInputCheck(handle)) return true;
  for (TPageSeam* page : {pages.Stations, pages.Statistics}) {
    if (page != nullptr && page->ItemUpdated(handle)) return true;
  }
  return display.ShowStatAssignment(handle);
}

}  // namespace surpio::desk
