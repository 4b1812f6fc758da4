/*
 * Registers each row of the main item table with the given list and indexes the created items by
 * title. Define then fills the family arrays by looking up their generated titles. Find is a
 * linear scan over the title pairs, and Get wraps Find and throws for an undefined title.
 */
#include "desktop/shell/items/main_items.h"

#include "desktop/binding/data_item_list.h"
#include "shared/base/error.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {

void TMainItems::Define(TDataItemList& list) {
  // Clearing first means a repeated Define keeps no references into an earlier list.
  Clear();
  for (const TMainItemDef& row : MainItems()) {
    TQVDataItem& item = list.AddDataItem(row.Title, row.Symbol, row.Usage, row.Digits,
                                         shared::qv::FormatToCode(row.Format), row.Multiplier,
                                         row.Count, shared::qv::DataTypeToCode(kMainItemDataType));
    FByTitle.emplace_back(row.Title, &item);
  }
  // A family slot holds Find's null when its title was not added, so users must check each slot.
  for (int i = 0; i < kInputCheckInputs; ++i) InputCheck[i] = Find(InputCheckTitle(i));
  for (int i = 0; i < kErrorLogEntries; ++i) {
    ErrorLogDates[i] = Find(ErrorLogDatesTitle(i));
    ErrorLogCodes[i] = Find(ErrorLogCodesTitle(i));
  }
  for (int phase = 0; phase < kStatPhases; ++phase) {
    for (int kind = 0; kind < kStatKinds; ++kind) {
      StatConfig[phase * kStatKinds + kind] = Find(StatConfigTitle(phase, kind));
    }
  }
}

void TMainItems::Clear() {
  FByTitle.clear();
  InputCheck.fill(nullptr);
  ErrorLogDates.fill(nullptr);
  ErrorLogCodes.fill(nullptr);
  StatConfig.fill(nullptr);
}

TQVDataItem* TMainItems::Find(std::string_view title) const {
  for (const auto& [name, item] : FByTitle) {
    if (name == title) return item;
  }
  return nullptr;
}

TQVDataItem& TMainItems::Get(std::string_view title) const {
  if (TQVDataItem* item = Find(title)) return *item;
  throw shared::InvalidArgument("The main item " + std::string(title) + " is not defined");
}

}  // namespace surpio::desk
