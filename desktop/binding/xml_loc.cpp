/*
 * Finds a child of Section by the lower-cased name, so a key in any case matches the file's
 * lower-cased element names; GetText reads through Find.
 */
#include "desktop/binding/xml_loc.h"

#include "shared/base/ascii_case.h"

namespace surpio::desk {

shared::TXmlNode* TXmlLoc::Find(std::string_view name) const {
  if (Section == nullptr) return nullptr;
  return Section->Children().NodeByName(shared::LowerAsciiText(name));
}

bool TXmlLoc::GetText(std::string_view name, std::string& text) const {
  const shared::TXmlNode* node = Find(name);
  if (node == nullptr) return false;
  text = node->GetValue();
  return true;
}

}  // namespace surpio::desk
