/*
 * Maps each TQVDataItemList method onto one runtime export with the list handle first. AddItem
 * hands back a raw item handle, which TDataItemList::AddDataItem wraps in a TQVDataItem at once.
 */
#include "desktop/binding/qv_data_item_list.h"

namespace surpio::desk {

using detail::Call;
using detail::CallGet;
using enum TExportId;

void* TQVDataItemList::AddItem() {
  // The handle arrives unwrapped; if it is not wrapped right away, no TQVDataItem owns it.
  return CallGet<QVDataItemListIQVDataItemListAddItem, void*>(Handle());
}

void TQVDataItemList::ForceUpdate() { Call<QVDataItemListIQVDataItemListForceUpdate>(Handle()); }

// A list-wide reset; TQVDataItem::GetDataReceived is read per item.
void TQVDataItemList::ResetDataReceived() {
  Call<QVDataItemListIQVDataItemListResetDataReceived>(Handle());
}

void TQVDataItemList::TriggerRead(std::int32_t flag) {
  Call<QVDataItemListIQVDataItemListTriggerRead>(Handle(), flag);
}

void TQVDataItemList::TriggerWrite() { Call<QVDataItemListIQVDataItemListTriggerWrite>(Handle()); }

std::int32_t TQVDataItemList::GetCount() {
  return CallGet<QVDataItemListGetIQVDataItemListCount, std::int32_t>(Handle());
}

std::int32_t TQVDataItemList::GetDataReceived() {
  return CallGet<QVDataItemListGetIQVDataItemListDataReceived, std::int32_t>(Handle());
}

void TQVDataItemList::SetReadMode(std::int32_t mode) {
  Call<QVDataItemListSetIQVDataItemListReadMode>(Handle(), mode);
}

}  // namespace surpio::desk
