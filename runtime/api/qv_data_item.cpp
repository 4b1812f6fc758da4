/*
 * Keeps each data item and its handle wrapper pointing at each other, so whichever is destroyed
 * first clears the other's pointer and a stale handle fails in DataItemOf instead of reaching
 * freed memory.
 */
#include "runtime/api/qv_data_item.h"

#include "runtime/api/export_guard.h"
#include "runtime/model/data_item_list.h"

namespace surpio::runtime {

TDataItemEx::~TDataItemEx() {
  if (FWrapper != nullptr) {
    FWrapper->FItem = nullptr;
    FWrapper = nullptr;
  }
}

TQVDataItem::TQVDataItem() : TQVObject(kFamily), FOwnedItem(std::make_unique<TDataItemEx>()) {
  FItem = FOwnedItem.get();
  FItem->FWrapper = this;
}

TQVDataItem::~TQVDataItem() {
  TDataItemEx* item = FItem;
  if (item == nullptr) return;
  if (FOwnedItem) {
    FOwnedItem.reset();
  } else if (auto* list = dynamic_cast<TDataItemList*>(item->GetOwningList())) {
    list->Remove(item);
  }
  // An item that a list of another kind holds stays with it, without wrapper.
  if (FItem != nullptr) {
    FItem->FWrapper = nullptr;
    FItem = nullptr;
  }
}

void TQVDataItem::AddTo(TDataItemList& list) {
  // After the move FItem still points at the item, now owned by list, so the handle keeps working.
  Require(FOwnedItem != nullptr, "the item belongs to a list already");
  list.AddItem(std::move(FOwnedItem));
}

TDataItemEx& DataItemOf(const void* handle) {
  const TQVDataItem* wrapper = FindHandle<TQVDataItem>(handle);
  Require(wrapper != nullptr, "not a data item handle");
  Require(wrapper->Item() != nullptr, "the data item has gone");
  return *wrapper->Item();
}

}  // namespace surpio::runtime
