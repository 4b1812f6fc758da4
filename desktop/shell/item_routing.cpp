/*
 * Offers an item update to each display in turn and stops at the first that takes it. The order is
 * the main display, the channel pages, the log or input check, the stations and statistics pages,
 * then the statistics assignment.
 */
#include "desktop/shell/item_routing.h"

#include "desktop/shell/main_item_display.h"
#include "desktop/shell/page_seam.h"

namespace surpio::desk {

bool RouteItemUpdate(const void* handle, TMainItemDisplay& display, const TPageSlots& pages) {
  if (display.Show(handle)) return true;
  const auto asks = [handle](TPageSeam& page) { return page.ItemUpdated(handle); };
  if (pages.ForEachChannelPage(asks)) return true;
  if (display.ShowLogOrInputCheck(handle)) return true;
  for (TPageSeam* page : {pages.Stations, pages.Statistics}) {
    if (page != nullptr && page->ItemUpdated(handle)) return true;
  }
  return display.ShowStatAssignment(handle);
}

}  // namespace surpio::desk
