/*
 * Adapts a runtime item list of the project to TStatOwnList. The constructor wraps a new data-item
 * collection of the project and sets read mode 1. Each AddItem creates a data item there and keeps
 * a page-item wrapper for it; the other calls forward to the runtime list.
 */
#include "desktop/stats/stat_own_list.h"

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/pages/qv_page_item.h"

namespace surpio::desk {

TQVStatOwnList::TQVStatOwnList(TQVProject& project)
    : FList(std::make_unique<TDataItemList>(
          std::make_unique<TQVDataItemList>(project.AddDataItems()))) {
  // Own collections, read only on request.
  FList->RuntimeList().SetReadMode(1);
}

// The page items go before the wrappers they adapt.
TQVStatOwnList::~TQVStatOwnList() { FItems.clear(); }

TPageItem* TQVStatOwnList::AddItem(const std::string& title, const std::string& symbol,
                                   std::int32_t usage, std::int32_t digits, std::int32_t format,
                                   double multiplier, std::int32_t count, std::int32_t dataType) {
  TQVDataItem& item =
      FList->AddDataItem(title, symbol, usage, digits, format, multiplier, count, dataType);
  // The returned pointer stays valid while the list lives: the vector owns the wrappers through
  // unique_ptr, so growth moves only the pointers.
  return FItems.emplace_back(std::make_unique<TQVPageItem>(item)).get();
}

// Only a status of exactly 1 counts as received.
bool TQVStatOwnList::DataReceived() { return FList->RuntimeList().GetDataReceived() == 1; }

void TQVStatOwnList::ResetDataReceived() { FList->RuntimeList().ResetDataReceived(); }

void TQVStatOwnList::TriggerRead() { FList->RuntimeList().TriggerRead(0); }

void TQVStatOwnList::TriggerWrite() { FList->RuntimeList().TriggerWrite(); }

void TQVStatOwnList::ForceUpdate() { FList->RuntimeList().ForceUpdate(); }

}  // namespace surpio::desk
