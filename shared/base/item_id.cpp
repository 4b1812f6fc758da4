/*
 * Turns GUID text into item identifiers, and those into file-safe names by replacing any character
 * outside 0-9, a-z and "_".
 */
#include "shared/base/item_id.h"

#include "shared/base/ascii_case.h"
#include "shared/base/guid.h"

namespace surpio::shared {

std::string NewItemId() { return ToItemId(NewGuidText()); }

std::string ToItemId(std::string_view text) {
  if (text.empty()) return {};
  std::string id;
  id.reserve(text.size() + 2);
  for (const char c : text) {
    if (c == '{' || c == '}' || c == '-') {
      id += '_';
    } else {
      id += LowerAscii(c);
    }
  }
  // A braced GUID already starts and ends with "_", so nothing is added; "{1-2}" becomes "_1_2_".
  if (id.front() != '_') id.insert(id.begin(), '_');
  if (id.back() != '_') id += '_';
  return id;
}

std::string ToFileSafeItemId(std::string_view text) {
  std::string id = ToItemId(text);
  for (char& c : id) {
    const bool safe = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_';
    if (!safe) c = '_';
  }
  return id;
}

}  // namespace surpio::shared
