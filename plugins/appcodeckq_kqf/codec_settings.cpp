/*
 * Converts TSettings to and from XML through TXml. Loading reads into a copy and assigns it only
 * at the end, and saving writes both child elements every time.
 */
#include "plugins/appcodeckq_kqf/codec_settings.h"

#include "shared/base/error.h"
#include "shared/xml/xml.h"

namespace surpio::codec {

bool LoadSettings(std::string_view xml, TSettings& settings) {
  shared::TXml document;
  try {
    // A text TXml cannot parse throws FormatError, which is reported as false.
    document.SetText(xml);
  } catch (const shared::FormatError&) {
    return false;
  }
  const shared::TXmlNode* root = document.Nodes().NodeByName(kSettingsElement);
  if (root == nullptr) return false;
  TSettings loaded = settings;
  loaded.segment_size = root->ReadInteger(kSegmentSizeElement, loaded.segment_size);
  loaded.expected_firmware_code =
      root->ReadString(kExpectedFirmwareCodeElement, loaded.expected_firmware_code);
  settings = std::move(loaded);
  return true;
}

std::string SaveSettings(const TSettings& settings) {
  shared::TXml document;
  shared::TXmlNode& root = document.Nodes().Add(kSettingsElement);
  root.Children().Add(kSegmentSizeElement).SetAsInteger(settings.segment_size);
  root.Children().Add(kExpectedFirmwareCodeElement).SetValue(settings.expected_firmware_code);
  return document.GetText();
}

}  // namespace surpio::codec
