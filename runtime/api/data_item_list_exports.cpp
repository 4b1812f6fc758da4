// The QVDataItemList family: a list of data items, its items' handles, its
// received state, its read mode and the read and parameter-write triggers.

#include <cstdint>
#include <memory>

#include "runtime/api/export_helpers.h"
#include "runtime/api/qv_data_item.h"
#include "runtime/api/qv_data_item_list.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/qv_api/qv_exports.h"

using namespace surpio::runtime;
using surpio::shared::qv::BooleanFromCode;
using surpio::shared::qv::BooleanToCode;

namespace {

template <class T, class Fn>
bool Get(void* handle, T* out, Fn&& get) noexcept {
  // DataItemListOf resolves the handle to the TDataItemListEx that every getter and setter lambda
  // here receives.
  return ExportGet(handle, out, DataItemListOf, std::forward<Fn>(get));
}

template <class Fn>
bool Set(void* handle, Fn&& set) noexcept {
  return ExportSet(handle, DataItemListOf, std::forward<Fn>(set));
}

}  // namespace

bool QVDataItemListCreate(void** list) noexcept {
  return ExportCreate(list, [] { return std::make_unique<TQVDataItemList>(); });
}

bool QVDataItemListDestroy(void* list) noexcept { return ExportDestroy<TQVDataItemList>(list); }

bool QVDataItemListIQVDataItemListAddItem(void* list, void** item) noexcept {
  // The factory builds a new wrapper and attaches it to the resolved list with AddTo before
  // returning it. So the wrapper given back to ExportNew is already in the list.
  return ExportNew(list, item, DataItemListOf, [](TDataItemListEx& items) {
    auto wrapper = std::make_unique<TQVDataItem>();
    wrapper->AddTo(items);
    return wrapper;
  });
}

bool QVDataItemListIQVDataItemListForceUpdate(void* list) noexcept {
  return Set(list, [](TDataItemListEx& l) { l.ForceUpdate(); });
}

bool QVDataItemListIQVDataItemListIndexOf(void* list, void* item, int32_t* index) noexcept {
  return ExportGuard([&] {
    TDataItemListEx& items = DataItemListOf(list);
    const TQVDataItem* wrapper = FindHandle<TQVDataItem>(item);
    // The list handle is resolved first through DataItemListOf, then item must be a data item
    // handle, or Require fails the export.
    Require(wrapper != nullptr, "not a data item handle");
    int32_t& target = Out(index);
    // A wrapper whose item is gone is in no list.
    target = wrapper->Item() != nullptr ? items.IndexOf(wrapper->Item()) : -1;
  });
}

bool QVDataItemListIQVDataItemListResetDataReceived(void* list) noexcept {
  return Set(list, [](TDataItemListEx& l) { l.ResetDataReceived(); });
}

bool QVDataItemListIQVDataItemListTriggerRead(void* list, int32_t flag) noexcept {
  return Set(list, [&](TDataItemListEx& l) { l.TriggerRead(BooleanFromCode(flag)); });
}

bool QVDataItemListIQVDataItemListTriggerWrite(void* list) noexcept {
  // TriggerWrite always receives true here. Unlike TriggerRead, this export takes no flag from the
  // caller.
  return Set(list, [](TDataItemListEx& l) { l.TriggerWrite(true); });
}

bool QVDataItemListGetIQVDataItemListCount(void* list, int32_t* count) noexcept {
  return Get(list, count, [](TDataItemListEx& l) { return l.Count(); });
}

bool QVDataItemListGetIQVDataItemListDataReceived(void* list, int32_t* received) noexcept {
  return Get(list, received, [](TDataItemListEx& l) { return BooleanToCode(l.GetDataReceived()); });
}

bool QVDataItemListGetIQVDataItemListItem(void* list, int32_t index, void** item) noexcept {
  return Get(list, item, [&](TDataItemListEx& l) -> void* {
    // An index outside the list gives a null handle rather than failing; for example, index 4 of a
    // four-item list.
    if (index < 0 || index >= l.Count()) return nullptr;
    // An entry that is not a TDataItemEx, or that has no wrapper, fails through Require, since
    // only a wrapper has a handle to return.
    auto* listed = dynamic_cast<TDataItemEx*>(&l[index]);
    Require(listed != nullptr && listed->Wrapper() != nullptr, "the item has no handle");
    return listed->Wrapper()->Handle();
  });
}

bool QVDataItemListGetIQVDataItemListReadMode(void* list, int32_t* mode) noexcept {
  return Get(list, mode, [](TDataItemListEx& l) {
    // The read mode is translated through the interface's code table in both directions.
    return surpio::shared::qv::ReadModeToCode(l.GetReadMode());
  });
}

bool QVDataItemListSetIQVDataItemListReadMode(void* list, int32_t mode) noexcept {
  return Set(
      list, [&](TDataItemListEx& l) { l.SetReadMode(surpio::shared::qv::ReadModeFromCode(mode)); });
}
