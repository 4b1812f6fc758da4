#pragma once
// TDataItemList: the desktop's owning list of TQVDataItem wrappers over one
// runtime data-item list, with the item factory every page uses. Not the
// runtime's class of the same name. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"

namespace surpio::desk {

class TDataItemList {
 public:
  // Takes over the wrapper of the runtime list in which the factory creates
  // items (not null).
  explicit TDataItemList(std::unique_ptr<TQVDataItemList> runtimeList);
  TDataItemList(const TDataItemList&) = delete;
  TDataItemList& operator=(const TDataItemList&) = delete;
  // Frees the runtime list wrapper first, then every item wrapper.
  ~TDataItemList();

  [[nodiscard]] std::int32_t Count() const noexcept {
    return static_cast<std::int32_t>(FItems.size());
  }
  // 0 <= index < Count().
  [[nodiscard]] TQVDataItem& Item(std::int32_t index) const { return *FItems.at(index); }
  [[nodiscard]] TQVDataItemList& RuntimeList() const noexcept { return *FRuntimeList; }

  // Index of the first wrapper holding handle, -1 when none.
  [[nodiscard]] std::int32_t IndexOfHandle(const void* handle) const noexcept;
  // Appends a wrapper (not null); the list owns it from then on.
  void AppendItem(std::unique_ptr<TQVDataItem> item);
  // Removes and frees the wrapper, giving its handle back to the runtime;
  // does nothing for one that is not in the list.
  void RemoveItem(const TQVDataItem* item);

  // Creates one item in the runtime list and sets, in this order: data type
  // (idtI8 for the text format ifAscii, whatever dataType says), count,
  // digits, full symbol, format, MinMaxCheck off, multiplier, title, usage;
  // then appends it. Codes are the interface's (shared/qv_api/qv_codes.h).
  // A refused setter destroys the new item (in the runtime too) and throws
  // the call error; nothing half-made stays in either list.
  TQVDataItem& AddDataItem(const std::string& title, const std::string& symbol, std::int32_t usage,
                           std::int32_t digits, std::int32_t format, double multiplier,
                           std::int32_t count, std::int32_t dataType);

 private:
  std::unique_ptr<TQVDataItemList> FRuntimeList;
  std::vector<std::unique_ptr<TQVDataItem>> FItems;
};

}  // namespace surpio::desk
