#include "desktop/pages/page_item_table.h"

namespace surpio::desk {
namespace {

// Replaces each "%d" of pattern by the next number; the patterns are this
// program's own.
std::string Fill(std::string_view pattern, std::int32_t first, std::int32_t second) {
  std::string text;
  int used = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
      text += std::to_string(used++ == 0 ? first : second);
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace

std::string PageItemTitle(const TPageItemDef& item, std::int32_t channel, std::int32_t row) {
  return Fill(item.Title, channel, row);
}

std::string PageItemSymbol(const TPageItemTable& table, const TPageItemDef& item,
                           std::int32_t channel, std::int32_t row) {
  return Fill(table.Prefix, channel, row) + std::string(item.Variable);
}

}  // namespace surpio::desk
