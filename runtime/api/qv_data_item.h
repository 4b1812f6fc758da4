#pragma once
// The wrapper behind a data-item handle (TQVDataItem) and the item class the
// interface creates (TDataItemEx), which points back to its wrapper for its
// whole life so that events can name the item by its handle.
//
// Ownership: an item of no list belongs to its wrapper; an item added to a
// list belongs to the list. The wrapper belongs to the host, who ends it
// with QVDataItemDestroy. When the item goes first (its list or project was
// destroyed), the wrapper stays a valid handle without item.

#include <memory>

#include "runtime/api/handle_registry.h"
#include "runtime/model/data_item.h"

namespace surpio::runtime {

class TDataItemList;
class TQVDataItem;

class TDataItemEx final : public TDataItem {
 public:
  TDataItemEx() = default;
  // Tells the wrapper first that its item is gone.
  ~TDataItemEx() override;

  // The item's wrapper; null only while it is being built.
  [[nodiscard]] TQVDataItem* Wrapper() const noexcept { return FWrapper; }

 private:
  friend class TQVDataItem;
  TQVDataItem* FWrapper = nullptr;  // not owned
};

class TQVDataItem final : public TQVObject {
 public:
  static constexpr TQVFamily kFamily = TQVFamily::DataItem;

  // A wrapper with a new item of no list, which the wrapper owns.
  TQVDataItem();
  // Removes the item from its list (which frees it), or frees an item of no
  // list.
  ~TQVDataItem() override;

  // The item; null once it has been destroyed.
  [[nodiscard]] TDataItemEx* Item() const noexcept { return FItem; }
  // Appends the wrapper's own item (of no list) to list, which takes it over.
  void AddTo(TDataItemList& list);

 private:
  friend class TDataItemEx;

  TDataItemEx* FItem = nullptr;             // the viewed item
  std::unique_ptr<TDataItemEx> FOwnedItem;  // set while the item belongs to no list
};

// The item of a data-item handle; fails (TExportFailure) for a handle that is
// no live data-item wrapper and for a wrapper whose item is gone.
[[nodiscard]] TDataItemEx& DataItemOf(const void* handle);

}  // namespace surpio::runtime
