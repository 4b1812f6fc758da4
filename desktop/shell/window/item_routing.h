#pragma once
// Who shows a new item value: the window's own items first, then the page
// that registered the item (through pageItems), else the channel pages in
// slot order, then the error-log and input-check items,
// then the stations page and the statistics page, last the statistics
// assignment. The first that takes the item ends the search; an item that
// nobody takes is dropped. GUI thread only.

namespace surpio::desk {

class TMainItemDisplay;
class TPageItemMap;
class TPageSlots;

// True when someone took the item.
bool RouteItemUpdate(const void* handle, TMainItemDisplay& display, const TPageSlots& pages,
                     const TPageItemMap* pageItems = nullptr);

}  // namespace surpio::desk
