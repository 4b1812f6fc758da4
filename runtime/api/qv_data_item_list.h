#pragma once
// The wrapper behind a data-item-list handle (TQVDataItemList) and the list
// class the interface creates (TDataItemListEx), which points back to its
// wrapper for its whole life.
//
// Ownership: a list of no project belongs to its wrapper; a list added to a
// project belongs to the project. The wrapper belongs to the host
// (QVDataItemListDestroy). When the list goes first (its project was
// destroyed), the wrapper stays a valid handle without list; the items'
// wrappers lose their items with it.

#include <memory>

#include "runtime/api/handle_registry.h"
#include "runtime/model/data_item_list.h"

namespace surpio::runtime {

class TQVDataItemList;

class TDataItemListEx final : public TDataItemList {
 public:
  TDataItemListEx() = default;
  // Tells the wrapper first that its list is gone, then frees the items.
  ~TDataItemListEx() override;

  [[nodiscard]] TQVDataItemList* Wrapper() const noexcept { return FWrapper; }

 private:
  friend class TQVDataItemList;
  TQVDataItemList* FWrapper = nullptr;  // not owned
};

class TQVDataItemList final : public TQVObject {
 public:
  static constexpr TQVFamily kFamily = TQVFamily::DataItemList;

  // A wrapper with a new list of no project, which the wrapper owns.
  TQVDataItemList();
  // Removes the list from its project (which frees it with its items), or
  // frees a list of no project.
  ~TQVDataItemList() override;

  // The list; null once it has been destroyed.
  [[nodiscard]] TDataItemListEx* List() const noexcept { return FList; }
  // Hands the wrapper's own list (of no project) to the caller, who binds it
  // to a project; fails for a list that has one already.
  [[nodiscard]] std::unique_ptr<TDataItemList> ReleaseList();

 private:
  friend class TDataItemListEx;

  TDataItemListEx* FList = nullptr;
  std::unique_ptr<TDataItemListEx> FOwnedList;  // set while the list belongs to no project
};

// The list of a data-item-list handle; fails for a handle that is no live
// list wrapper and for a wrapper whose list is gone.
[[nodiscard]] TDataItemListEx& DataItemListOf(const void* handle);

}  // namespace surpio::runtime
