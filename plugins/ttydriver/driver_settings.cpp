/*
 * Maps the stored setting indexes to line parameters and a readable description, and reads and
 * writes the settings as XML under a fixed root. Every index is read through its low 8 bits, and
 * unknown values fall back to a default, so any int32 gives a usable line. Loading keeps the
 * current value for each absent or unconvertible key.
 */
#include "plugins/ttydriver/driver_settings.h"

#include <array>

#include "shared/xml/xml.h"

namespace surpio::ttydriver {

std::uint32_t BaudOfIndex(std::int32_t index) noexcept {
  static constexpr std::array<std::uint32_t, 13> kBauds = {
      110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
  // Only the low byte counts: index 265 gives 9 and so 38400, while 13, or -1 read as 255, gives
  // 9600.
  const auto low = static_cast<std::uint8_t>(index);
  return low < kBauds.size() ? kBauds[low] : 9600;
}

char ParityLetter(std::int32_t index) noexcept {
  switch (static_cast<std::uint8_t>(index)) {
    case 1:
      return 'O';
    case 2:
      return 'E';
    case 3:
      return 'M';
    case 4:
      return 'S';
    default:
      return 'N';
  }
}

int DataBitsOf(std::int32_t index) noexcept {
  // Index 256 also has a low byte of 0 and gives seven bits.
  return static_cast<std::uint8_t>(index) == 0 ? 7 : 8;
}

int StopBitsOf(std::int32_t index) noexcept {
  return static_cast<std::uint8_t>(index) == 1 ? 2 : 1;
}

TLineSettings LineOf(const TSettings& settings) noexcept {
  return TLineSettings{BaudOfIndex(settings.BaudRate), DataBitsOf(settings.DataBits),
                       ParityLetter(settings.Parity), StopBitsOf(settings.StopBits)};
}

std::string DescriptionOf(const TSettings& settings) {
  const TLineSettings line = LineOf(settings);
  // Data bits, parity letter and stop bits run together, so DataBits 0, Parity 2 and StopBits 1
  // give "7E2".
  return settings.Port + " (" + std::to_string(line.BaudRate) + "," +
         std::to_string(line.DataBits) + std::string(1, line.Parity) +
         std::to_string(line.StopBits) + ")";
}

namespace {

// The driver's own keys in the order they are written.
constexpr std::array<std::string_view, 9> kKeys = {
    "port",         "baud_rate",          "data_bits",   "stop_bits", "parity",
    "read_timeout", "inter_byte_timeout", "reset_delay", "check_echo"};

void ReadInt(const shared::TXmlNode& top, std::string_view key, std::int32_t& value) {
  if (const shared::TXmlNode* node = top.Children().NodeByName(key)) {
    if (const auto number = shared::Xml::TextToInteger(node->GetValue())) value = *number;
  }
}

}  // namespace

bool LoadSettings(std::string_view xmlText, TSettings& settings) {
  shared::TXml doc(shared::TXmlVariant::Driver);
  doc.SetText(xmlText);
  const shared::TXmlNode* top = doc.Nodes().NodeByName(kSettingsRoot);
  if (top == nullptr) return false;
  if (const shared::TXmlNode* port = top->Children().NodeByName("port"))
    settings.Port = port->GetValue();
  ReadInt(*top, "baud_rate", settings.BaudRate);
  ReadInt(*top, "data_bits", settings.DataBits);
  ReadInt(*top, "stop_bits", settings.StopBits);
  ReadInt(*top, "parity", settings.Parity);
  ReadInt(*top, "read_timeout", settings.ReadTimeout);
  ReadInt(*top, "inter_byte_timeout", settings.InterByteTimeout);
  ReadInt(*top, "reset_delay", settings.ResetDelay);
  // Starting from the current flag keeps it when the key is absent. Only the low byte is tested,
  // so 256 reads as false.
  std::int32_t echo = settings.CheckEcho ? 1 : 0;
  ReadInt(*top, "check_echo", echo);
  settings.CheckEcho = static_cast<std::uint8_t>(echo) != 0;
  return true;
}

std::string SaveSettings(const TSettings& settings) {
  shared::TXml doc(shared::TXmlVariant::Driver);
  shared::TXmlNode& top = doc.Nodes().Add(kSettingsRoot);
  const std::array<std::int32_t, 8> numbers = {settings.BaudRate,    settings.DataBits,
                                               settings.StopBits,    settings.Parity,
                                               settings.ReadTimeout, settings.InterByteTimeout,
                                               settings.ResetDelay,  settings.CheckEcho ? 1 : 0};
  // The port goes first as text, then numbers[i] pairs with kKeys[i + 1], so both arrays must keep
  // the same order.
  top.Children().Add(kKeys[0]).SetValue(settings.Port);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    top.Children().Add(kKeys[i + 1]).SetAsInteger(numbers[i]);
  return doc.GetText();
}

}  // namespace surpio::ttydriver
