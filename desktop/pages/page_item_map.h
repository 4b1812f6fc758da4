#pragma once
// TPageItemMap: the pages' items by runtime handle, each with the page that
// registered it, kept as items are added and removed. An item update goes
// straight to its page instead of asking every page in turn. Owns the
// TQVPageItem adapters, not the runtime item wrappers. GUI thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>

namespace surpio::desk {

class TPageItem;
class TPageSeam;
class TQVDataItem;
class TQVPageItem;

class TPageItemMap {
 public:
  TPageItemMap();
  TPageItemMap(const TPageItemMap&) = delete;
  TPageItemMap& operator=(const TPageItemMap&) = delete;
  ~TPageItemMap();

  // The page's view of item, whose updates now go to page.
  TPageItem& Add(TPageSeam& page, TQVDataItem& item);
  // Forgets item (and frees its adapter); the runtime wrapper it served, or
  // null when the map does not hold it.
  TQVDataItem* Remove(const TPageItem* item);
  // The runtime wrapper behind a page item of this map; null otherwise.
  [[nodiscard]] TQVDataItem* Wrapped(const TPageItem* item) const;
  // The page whose item has handle; null when none.
  [[nodiscard]] TPageSeam* PageOf(const void* handle) const;
  // No value when no page registered handle; else whether its page took it.
  std::optional<bool> Route(const void* handle) const;
  [[nodiscard]] std::size_t Size() const noexcept { return FEntries.size(); }

 private:
  struct TEntry {
    TPageSeam* Page;
    std::unique_ptr<TQVPageItem> Item;
  };
  std::unordered_map<const void*, TEntry> FEntries;
};

}  // namespace surpio::desk
