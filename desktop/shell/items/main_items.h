#pragma once
// The main window's own data items: made through the item factory of the
// main list in the order of MainItems(), kept by title, with the families in
// arrays. The list owns the items; these are references, valid until the
// list is freed (Clear then). GUI thread only.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/shell/items/main_items_table.h"

namespace surpio::desk {

class TDataItemList;
class TQVDataItem;

class TMainItems {
 public:
  // Every row of MainItems() through list.AddDataItem, in the table's order.
  // A refused item stops here with the binding's error; the items made
  // before it stay defined.
  void Define(TDataItemList& list);
  // Forgets every reference.
  void Clear();

  // The item of that title, null when it is not defined.
  [[nodiscard]] TQVDataItem* Find(std::string_view title) const;
  // The same, throwing shared::InvalidArgument when it is not defined.
  [[nodiscard]] TQVDataItem& Get(std::string_view title) const;

  std::array<TQVDataItem*, kInputCheckInputs> InputCheck{};
  std::array<TQVDataItem*, kErrorLogEntries> ErrorLogDates{};
  std::array<TQVDataItem*, kErrorLogEntries> ErrorLogCodes{};
  // Phase * kStatKinds + kind (consumption, surplus, production).
  std::array<TQVDataItem*, kStatPhases * kStatKinds> StatConfig{};

 private:
  std::vector<std::pair<std::string, TQVDataItem*>> FByTitle;
};

}  // namespace surpio::desk
