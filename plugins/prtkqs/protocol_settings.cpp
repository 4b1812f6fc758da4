/*
 * Reads and writes the protocol settings as XML, one integer element per key under a fixed root.
 * Loading looks each key up by name, so element order does not matter, and an absent or
 * unconvertible key leaves the caller's current value. Several keys are clamped to a range before
 * narrowing, and saving writes all seven keys.
 */
#include "plugins/prtkqs/protocol_settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "shared/xml/xml.h"

namespace surpio::prtkqs {

namespace {

// The value of a present key that converts; nullopt keeps the current value.
std::optional<std::int32_t> Read(const shared::TXmlNode& top, std::string_view key) {
  const shared::TXmlNode* node = top.Children().NodeByName(key);
  if (node == nullptr) return std::nullopt;
  return shared::Xml::TextToInteger(node->GetValue());
}

template <typename T>
T Clamped(std::int32_t value, std::int32_t low, std::int32_t high) {
  // Clamping happens in int32 before the cast, so a narrow target never wraps: a crc_polynomial of
  // 70000 becomes 0xFFFF, and -5 becomes 0.
  return static_cast<T>(std::clamp(value, low, high));
}

}  // namespace

bool LoadProtocolSettings(std::string_view xmlText, TProtocolSettings& settings) {
  shared::TXml doc;
  doc.SetText(xmlText);
  const shared::TXmlNode* top = doc.Nodes().NodeByName(kSettingsRoot);
  if (top == nullptr) return false;
  if (const auto v = Read(*top, "address_range"))
    settings.AddressRange = Clamped<std::uint32_t>(*v, 1, 4);
  if (const auto v = Read(*top, "base_address"))
    settings.BaseAddress = static_cast<std::uint32_t>(*v);
  if (const auto v = Read(*top, "crc_polynomial"))
    settings.CrcPolynomial = Clamped<std::uint16_t>(*v, 0, 0xFFFF);
  if (const auto v = Read(*top, "crc_start"))
    settings.CrcStart = Clamped<std::uint16_t>(*v, 0, 0xFFFF);
  if (const auto v = Read(*top, "max_msg_size"))
    settings.MaxMsgSize = Clamped<std::uint32_t>(*v, 10, 2048);
  // A long delay would stall the communication thread after every failure.
  if (const auto v = Read(*top, "error_delay")) {
    settings.ErrorDelay =
        Clamped<std::uint32_t>(*v, 0, static_cast<std::int32_t>(kMaxErrorDelayMs));
  }
  if (const auto v = Read(*top, "virtual_addressing"))
    settings.VirtualAddressing = static_cast<std::uint8_t>(*v);
  // Also true when none of the keys was present.
  return true;
}

std::string SaveProtocolSettings(const TProtocolSettings& settings) {
  shared::TXml doc;
  shared::TXmlNode& top = doc.Nodes().Add(kSettingsRoot);
  const std::array<std::pair<std::string_view, std::uint32_t>, 7> fields = {{
      {"address_range", settings.AddressRange},
      {"base_address", settings.BaseAddress},
      {"crc_polynomial", settings.CrcPolynomial},
      {"crc_start", settings.CrcStart},
      {"error_delay", settings.ErrorDelay},
      {"max_msg_size", settings.MaxMsgSize},
      {"virtual_addressing", settings.VirtualAddressing},
  }};
  for (const auto& [key, value] : fields)
    top.Children().Add(key).SetAsInteger(static_cast<std::int32_t>(value));
  return doc.GetText();
}

}  // namespace surpio::prtkqs
