/*
 * Text access and lookup for page items. GetItemText takes every element's text, trims the spaces
 * around it and maps it to ASCII. SetItemText maps first and trims after, then stores.
 * IndexOfHandle scans a list for the item that a runtime update names.
 */
#include "desktop/pages/page_item.h"

#include "desktop/binding/value_forms.h"

namespace surpio::desk {
namespace {

// Only the space character counts as a blank; tabs stay.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string GetItemText(TPageItem& item) {
  const std::string text = item.GetAllValuesAsText();
  return Helpers::ToAsciiCodePage(TrimBlanks(text));
}

void SetItemText(TPageItem& item, std::string_view text) {
  const std::string ascii = Helpers::ToAsciiCodePage(text);
  item.SetAllValuesAsText(std::string(TrimBlanks(ascii)));
}

int IndexOfHandle(std::span<TPageItem* const> items, const void* handle) {
  if (handle == nullptr) return -1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] != nullptr && items[i]->Handle() == handle) return static_cast<int>(i);
  return -1;
}

}  // namespace surpio::desk
