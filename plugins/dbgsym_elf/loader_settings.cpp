/*
 * Converts TLoaderSettings to and from the XML settings element, keeping each field as a byte.
 */
#include "plugins/dbgsym_elf/loader_settings.h"

#include "shared/base/error.h"
#include "shared/xml/xml.h"

namespace surpio::dbgsym {
namespace {

std::uint8_t ReadByte(const shared::TXmlNode& root, const char* name, std::uint8_t current) {
  // The cast keeps the low byte, so 300 becomes 44.
  return static_cast<std::uint8_t>(root.ReadInteger(name, current));
}

}  // namespace

bool LoadSettings(std::string_view xml, TLoaderSettings& settings) {
  shared::TXml document;
  try {
    document.SetText(xml);
  } catch (const shared::FormatError&) {
    return false;
  }
  const shared::TXmlNode* root = document.Nodes().NodeByName(kSettingsElement);
  if (root == nullptr) return false;
  // Values are gathered in a copy and written back together, and each read starts from the current
  // value.
  TLoaderSettings loaded = settings;
  loaded.show_empty_units = ReadByte(*root, kShowEmptyUnitsElement, loaded.show_empty_units);
  loaded.symbol_type = ReadByte(*root, kSymbolTypeElement, loaded.symbol_type);
  settings = loaded;
  return true;
}

std::string SaveSettings(const TLoaderSettings& settings) {
  shared::TXml document;
  shared::TXmlNode& root = document.Nodes().Add(kSettingsElement);
  root.Children().Add(kShowEmptyUnitsElement).SetAsInteger(settings.show_empty_units);
  root.Children().Add(kSymbolTypeElement).SetAsInteger(settings.symbol_type);
  return document.GetText();
}

}  // namespace surpio::dbgsym
