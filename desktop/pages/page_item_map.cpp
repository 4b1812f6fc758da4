/*
 * Keeps one TQVPageItem adapter per runtime handle, together with the page that registered it. Add
 * creates and files the adapter; Wrapped and Remove map a page item back to its runtime wrapper;
 * Route hands an update to the owning page.
 */
#include "desktop/pages/page_item_map.h"

#include "desktop/pages/qv_page_item.h"
#include "desktop/shell/items/page_seam.h"

namespace surpio::desk {

TPageItemMap::TPageItemMap() = default;
TPageItemMap::~TPageItemMap() = default;

TPageItem& TPageItemMap::Add(TPageSeam& page, TQVDataItem& item) {
  auto adapter = std::make_unique<TQVPageItem>(item);
  TQVPageItem& result = *adapter;
  // A repeated handle replaces the entry and frees the earlier adapter.
  FEntries.insert_or_assign(result.Handle(), TEntry{&page, std::move(adapter)});
  return result;
}

TQVDataItem* TPageItemMap::Remove(const TPageItem* item) {
  TQVDataItem* wrapped = Wrapped(item);
  if (wrapped != nullptr) FEntries.erase(item->Handle());
  return wrapped;
}

TQVDataItem* TPageItemMap::Wrapped(const TPageItem* item) const {
  if (item == nullptr) return nullptr;
  const auto found = FEntries.find(item->Handle());
  // The pointer check rejects a foreign item whose handle happens to be filed.
  if (found == FEntries.end() || found->second.Item.get() != item) return nullptr;
  return &found->second.Item->Wrapped();
}

TPageSeam* TPageItemMap::PageOf(const void* handle) const {
  const auto found = FEntries.find(handle);
  return found == FEntries.end() ? nullptr : found->second.Page;
}

std::optional<bool> TPageItemMap::Route(const void* handle) const {
  TPageSeam* page = PageOf(handle);
  if (page == nullptr) return std::nullopt;
  return page->ItemUpdated(handle);
}

}  // namespace surpio::desk
