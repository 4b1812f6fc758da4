/*
 * Builds and keeps the desktop's list of data-item wrappers, all made in one runtime data-item
 * list. AddDataItem asks that list for a new handle, wraps it and configures it through the
 * setters before AppendItem takes ownership. Items are matched by wrapper pointer in RemoveItem
 * and by runtime handle in IndexOfHandle. The runtime list wrapper is owned here and must exist
 * from construction on.
 */
#include "desktop/binding/data_item_list.h"

#include <algorithm>

#include "shared/base/error.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {

TDataItemList::TDataItemList(std::unique_ptr<TQVDataItemList> runtimeList)
    : FRuntimeList(std::move(runtimeList)) {
  // Every other method dereferences FRuntimeList without checking, so a null list is refused here.
  if (FRuntimeList == nullptr) throw shared::InvalidArgument("TDataItemList needs a runtime list");
}

TDataItemList::~TDataItemList() {
  // Members would otherwise be destroyed in reverse declaration order, items first; the explicit
  // resets make the runtime list go first.
  FRuntimeList.reset();
  FItems.clear();
}

std::int32_t TDataItemList::IndexOfHandle(const void* handle) const noexcept {
  const auto at = std::find_if(FItems.begin(), FItems.end(),
                               [&](const auto& item) { return item->Handle() == handle; });
  // Linear scan, first match wins: with two wrappers on one handle at indexes 2 and 5, the result
  // is 2.
  return at == FItems.end() ? -1 : static_cast<std::int32_t>(at - FItems.begin());
}

void TDataItemList::AppendItem(std::unique_ptr<TQVDataItem> item) {
  // Keeping null out means every held pointer can be dereferenced, as IndexOfHandle and Item do
  // without checks.
  if (item == nullptr) throw shared::InvalidArgument("TDataItemList cannot hold a null item");
  FItems.push_back(std::move(item));
}

void TDataItemList::RemoveItem(const TQVDataItem* item) {
  const auto at = std::find_if(FItems.begin(), FItems.end(),
                               [&](const auto& held) { return held.get() == item; });
  // Matching is by pointer identity, so a null or foreign pointer finds nothing and the list is
  // unchanged; erasing the unique_ptr frees the wrapper.
  if (at != FItems.end()) FItems.erase(at);
}

TQVDataItem& TDataItemList::AddDataItem(const std::string& title, const std::string& symbol,
                                        std::int32_t usage, std::int32_t digits,
                                        std::int32_t format, double multiplier, std::int32_t count,
                                        std::int32_t dataType) {
  // Until AppendItem runs, the unique_ptr owns the wrapper, so a throwing setter frees it on
  // unwinding and nothing is appended.
  auto item = std::make_unique<TQVDataItem>(FRuntimeList->AddItem());
  // Type and element count before the symbol, the format after it.
  item->SetDataType(format == shared::qv::kFormatAscii ? std::int32_t{shared::qv::kDataTypeI8}
                                                       : dataType);
  // For example, format kFormatAscii with dataType anything gives data type kDataTypeI8, set
  // before count, as the comment above requires.
  item->SetCount(count);
  item->SetDigits(digits);
  item->SetFullSymbol(symbol);
  item->SetFormat(format);
  item->SetMinMaxCheck(0);
  item->SetMultiplier(multiplier);
  item->SetTitle(title);
  item->SetUsage(usage);
  // The reference is taken before the move; the object stays at the same address inside FItems, so
  // it remains valid while the item is held.
  TQVDataItem& added = *item;
  AppendItem(std::move(item));
  return added;
}

}  // namespace surpio::desk
