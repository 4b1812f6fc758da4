#pragma once
// The main window's own data items: the title, full symbol and display
// settings of every device variable that the window shows or writes, in the
// order the window defines them. Plain data, no Qt: the window hands each row
// to the item factory, and a test resolves every symbol against the firmware.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/item_names.h"

namespace surpio::desk {

// Usage codes the item factory takes.
inline constexpr std::int32_t kUsageValue = 0;  // a shown value
inline constexpr std::int32_t kUsageParam = 1;  // a parameter, written with the configuration

// The data type every main item is defined with; the type its symbol
// resolves to replaces it.
inline constexpr shared::TItemDataType kMainItemDataType = shared::idtI32;

struct TMainItemDef {
  std::string Title;
  std::string Symbol;  // unit file name, "@", variable path
  std::int32_t Usage = kUsageValue;
  std::int32_t Digits = 1;
  shared::TItemFormat Format = shared::ifDec;
  double Multiplier = 1;
  std::int32_t Count = 1;
};

// The item families.
inline constexpr int kInputCheckInputs = 4;
inline constexpr int kInputCheckSamples = 60;
inline constexpr int kErrorLogEntries = 20;
inline constexpr int kStatPhases = 3;
inline constexpr int kStatKinds = 3;  // consumption, surplus, production

// Family titles: "InputCheck" i, "ErrorLogDates" i, "ErrorLogCodes" i, and
// "StatConfig" phase kind with kind "Cons", "Surp" or "Prod".
[[nodiscard]] std::string InputCheckTitle(int input);
[[nodiscard]] std::string ErrorLogDatesTitle(int entry);
[[nodiscard]] std::string ErrorLogCodesTitle(int entry);
[[nodiscard]] std::string StatConfigTitle(int phase, int kind);

// All main items in definition order: the single items, with the input
// check right after "Longitude", the error log (date and code of each entry
// in turn) right after "Reset", and the statistics assignment (phase by
// phase, kinds in the order above) last. Built once; valid for the
// program's lifetime.
[[nodiscard]] const std::vector<TMainItemDef>& MainItems();

}  // namespace surpio::desk
