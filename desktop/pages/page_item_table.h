#pragma once
// A page module's item table: per device variable the title pattern, usage
// and display settings, and the symbol prefix of the channel. Plain data,
// no Qt: the page registers its items from it, and a test resolves every
// symbol against the firmware.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace surpio::desk {

struct TPageItemDef {
  std::string_view Variable;  // member of the channel's record
  std::string_view Title;     // with %d for the channel (and %d for a row)
  std::int32_t Usage = 0;     // 1 parameter, 0 value
  std::int32_t Digits = 1;
  std::int32_t Format = 0;  // 0 decimal, 4 text
  double Multiplier = 1;
  std::int32_t Count = 1;
  std::int32_t DataType = 4;
};

struct TPageItemTable {
  std::string_view Prefix;  // unit, "@", record, with %d per index, ending in "."
  std::span<const TPageItemDef> Items;
  std::int32_t Indices = 1;  // 2 for a channel's rows
};

// The item's title and full symbol for channel (and row).
[[nodiscard]] std::string PageItemTitle(const TPageItemDef& item, std::int32_t channel,
                                        std::int32_t row = 0);
[[nodiscard]] std::string PageItemSymbol(const TPageItemTable& table, const TPageItemDef& item,
                                         std::int32_t channel, std::int32_t row = 0);

}  // namespace surpio::desk
