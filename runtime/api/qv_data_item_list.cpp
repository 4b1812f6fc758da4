/*
 * Pairs each list the interface creates with its handle wrapper both ways, so destroying either
 * side first leaves the other without a dangling pointer.
 */
#include "runtime/api/qv_data_item_list.h"

#include "runtime/api/export_guard.h"
#include "runtime/model/project.h"

namespace surpio::runtime {

TDataItemListEx::~TDataItemListEx() {
  if (FWrapper != nullptr) {
    FWrapper->FList = nullptr;
    FWrapper = nullptr;
  }
}

TQVDataItemList::TQVDataItemList()
    : TQVObject(kFamily), FOwnedList(std::make_unique<TDataItemListEx>()) {
  FList = FOwnedList.get();
  FList->FWrapper = this;
}

TQVDataItemList::~TQVDataItemList() {
  TDataItemListEx* list = FList;
  if (list == nullptr) return;
  if (FOwnedList) {
    FOwnedList.reset();
  } else if (TProject* project = list->GetProject()) {
    // RemoveDataItems frees the list, and its destructor clears FList through the back pointer
    // before the check below.
    project->RemoveDataItems(list);
  }
  if (FList != nullptr) {
    FList->FWrapper = nullptr;
    FList = nullptr;
  }
}

std::unique_ptr<TDataItemList> TQVDataItemList::ReleaseList() {
  Require(FOwnedList != nullptr, "the list belongs to a project already");
  // FList keeps pointing at the moved list, so the wrapper stays its handle after the project
  // takes it over.
  return std::move(FOwnedList);
}

TDataItemListEx& DataItemListOf(const void* handle) {
  const TQVDataItemList* wrapper = FindHandle<TQVDataItemList>(handle);
  Require(wrapper != nullptr, "not a data item list handle");
  Require(wrapper->List() != nullptr, "the data item list has gone");
  return *wrapper->List();
}

}  // namespace surpio::runtime
