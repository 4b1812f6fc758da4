/*
 * Holds older device and file conventions: names and images of inputs, outputs and memories by
 * number, reading of a firmware version text, and conversion of configuration XML for older files.
 * Saving and opening scale the day-statistics elements by 3600 in opposite directions.
 * WriteOlderKeys fills the older keys from items a finder returns. ReadOlderKeys turns those keys
 * into a plan of item assignments for the caller and sets no item itself.
 */
#include "desktop/shell/items/legacy.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/value_forms.h"
#include "desktop/shell/items/target_check.h"
#include "desktop/shell/language/message_table.h"
#include "shared/base/error.h"
#include "shared/text/pascal_format.h"
#include "shared/xml/xml.h"

namespace surpio::desk {

namespace {

int DigitOrZero(char c) noexcept { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

std::string TLegacy::InputName(std::int32_t number) {
  // Traces: 2 gives "IL2", 0 gives "IL0", 4 gives "FB", and 5 or more give an empty name.
  if (number <= 3) return shared::PascalFormat("%s%d", "IL", number);
  return number == 4 ? "FB" : "";
}

// "M", "RO", "RP", "SSR" and "Relay" are message-table texts, read at each
// call so that names follow the loaded language; the other letters are fixed.
std::string TLegacy::PowerInputName(std::int32_t number) {
  // Numbers 1 to 4 reuse the input names; 5 gives the M prefix followed by 1.
  if (number <= 4) return InputName(number);
  return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixM), number - 4);
}

std::string TLegacy::BinaryInputName(std::int32_t number) {
  // Numbers up to 1 give "LT", 2 gives "FB", and from 3 on the count restarts at 1 behind the M
  // prefix.
  if (number <= 1) return "LT";
  if (number == 2) return "FB";
  return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixM), number - 2);
}

std::string TLegacy::TemperatureName(std::int32_t number) {
  // Zero and negative numbers keep their value behind "D/Q", as in "D/Q0"; positive numbers go
  // unchanged behind the M prefix.
  if (number <= 0) return shared::PascalFormat("%s%d", "D/Q", number);
  return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixM), number);
}

std::string TLegacy::MemoryName(std::int32_t number) {
  // Up to 0 the name is M with the number as is, 1 to 6 give RO1 to RO6, and from 7 on the names
  // are RP counted from 1.
  if (number <= 0) return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixM), number);
  if (number <= 6) return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixRO), number);
  return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixRP), number - 6);
}

std::string TLegacy::OutputName(std::int32_t number) {
  // SSR and relay names put a blank before the number and the prefixes do not: 3 gives "SSR 3", 5
  // and 6 give relay 1 and 2, 7 to 12 give RO1 to RO6, and 13 gives M1.
  if (number <= 4) return shared::PascalFormat("%s %d", Message(TMsg::OSsr), number);
  if (number <= 6) return shared::PascalFormat("%s %d", Message(TMsg::ORelay), number - 4);
  if (number <= 12) return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixRO), number - 6);
  return shared::PascalFormat("%s%d", Message(TMsg::NamePrefixM), number - 12);
}

const char* TLegacy::OutputImage(std::int32_t number) {
  // Uses the same bounds as OutputName's first two ranges: 4 and below give the SSR image, 5 and 6
  // the relay image, and the rest the external one.
  if (number <= 4) return "OUT_SSR";
  return number <= 6 ? "OUT_RELAY" : "OUT_EXT";
}

std::int32_t TLegacy::DefaultOutputType(std::int32_t number) {
  // Outputs 1 to 4 default to type 1 and all others to 0; the default function follows the same
  // numbers.
  return number >= 1 && number <= 4 ? 1 : 0;
}

std::int32_t TLegacy::DefaultOutputFunction(std::int32_t number) {
  return DefaultOutputType(number);
}

// The version depends on the text's length. Under 4 characters there is none, 4 to 7 give "1.0",
// and 8 or 9 join the characters at 5 and 6. With 10 or more, the characters at 8 and 9 are joined
// and Checked and Foreign are set, Foreign for a type other than STK.
std::optional<TFirmwareVersion> TLegacy::FirmwareVersion(std::string_view text) {
  if (text.size() < 4) return std::nullopt;
  TFirmwareVersion shown;
  shown.Type = text.starts_with("STK") ? "STK" : std::string(text.substr(0, 4));
  if (text.size() < 8) {
    shown.Version = "1.0";
  } else if (text.size() < 10) {
    shown.Version = std::string{text[5], '.', text[6]};
  } else {
    shown.Version = std::string{text[8], '.', text[9]};
    // For "STKEA01717100A" the sum is 1 * 100 + 7 = 107, so NewEnough holds; text[5] is '0' and
    // adds no third part, and the tail makes the version "1.7 100A".
    shown.NewEnough = DigitOrZero(text[8]) * 100 + DigitOrZero(text[9]) >= 107;
    if (shown.NewEnough) {
      if (text[5] != '0') shown.Version += std::string{'.', text[5]};
      if (text.size() > 10) {
        shown.Version += ' ';
        shown.Version.append(text.data() + 10, text.size() - 10);
      }
    }
    shown.Checked = true;
    shown.Foreign = shown.Type != "STK";
  }
  return shown;
}

std::optional<TFirmwareVersion> TLegacy::ShowBootloaderVersion(std::string_view targetName,
                                                               std::int32_t major,
                                                               std::int32_t minor) {
  // Only a bootloader target yields a version: major 2 and minor 5 give type "BOOT" and version
  // "2.5".
  if (!IsBootloaderName(targetName)) return std::nullopt;
  TFirmwareVersion shown;
  shown.Type = "BOOT";
  shown.Version = shared::PascalFormat("%d.%d", major, minor);
  return shown;
}

// ---- Configuration files -----------------------------------------------------

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsDayStat(std::string_view lowerName) {
  return StartsWith(lowerName, "statdayprod") || StartsWith(lowerName, "statdayinput");
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Every byte up to the space, control characters included, counts as a blank.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// A whole decimal integer, else 0.
std::int64_t IntegerOrZero(std::string_view text) {
  text = Trim(text);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must parse, so "12x", "1.5" and an out-of-range number give 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A number with "." as decimal point in hundredths, halves to even;
// nullopt for anything else or a value beyond 64 bits.
std::optional<std::int64_t> Hundredths(std::string_view text) {
  text = Trim(text);
  double value = 0;
  // std::from_chars takes only '.' as the decimal point and no leading '+', and a text with a unit
  // fails.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  const double scaled = std::nearbyint(value * 100.0);
  // Rejecting magnitudes from 9e18 up keeps the cast within the int64 range.
  if (std::fabs(scaled) >= 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(scaled);
}

// Hundredths with two decimals, "." as decimal point.
std::string TwoDecimals(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // The negation is done in unsigned arithmetic so the int64 minimum stays valid; -5 gives "-0.05"
  // and 1234 gives "12.34".
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                           : static_cast<std::uint64_t>(hundredths);
  const std::uint64_t fraction = magnitude % 100;
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / 100);
  out += '.';
  out += static_cast<char>('0' + fraction / 10);
  out += static_cast<char>('0' + fraction % 10);
  return out;
}

std::string ItemValueText(const TItemFinder& find, std::string_view title) {
  TQVDataItem* item = find(title);
  return item != nullptr ? item->GetValueAsText() : std::string();
}

std::int64_t ItemInt(const TItemFinder& find, std::string_view title) {
  TQVDataItem* item = find(title);
  return item != nullptr ? item->GetValueAsInt() : 0;
}

// The error word's bits and their items.
constexpr std::array<std::pair<const char*, int>, 6> kErrorBits = {{{"ErrorImpulsesL1", 0},
                                                                    {"ErrorDCOverload", 2},
                                                                    {"InfLowTarif", 16},
                                                                    {"InfDuomix", 17},
                                                                    {"InfTestActive", 18},
                                                                    {"InfIsDST", 19}}};

}  // namespace

// An older file is recognized only by the root having no "dkversion" child.
bool TLegacy::IsOlderFile(const shared::TXmlNode& root) {
  return root.Children().NodeByName("dkversion") == nullptr;
}

std::optional<std::string> TLegacy::DayStatToFile(std::string_view itemText) {
  // From item text to file text: "36.00" is 3600 hundredths, which divided by 3600 and rounded
  // gives 1, written as "0.01".
  const std::optional<std::int64_t> hundredths = Hundredths(itemText);
  if (!hundredths) return std::nullopt;
  return TwoDecimals(
      static_cast<std::int64_t>(std::nearbyint(static_cast<double>(*hundredths) / 3600.0)));
}

std::optional<std::string> TLegacy::DayStatFromFile(std::string_view fileText) {
  const std::optional<std::int64_t> hundredths = Hundredths(fileText);
  // The bound keeps the multiplication by 3600 within 64 bits; "0.01" becomes 3600 hundredths,
  // written as "36.00".
  if (!hundredths || std::llabs(*hundredths) > INT64_MAX / 3600) return std::nullopt;
  return TwoDecimals(*hundredths * 3600);
}

namespace {

void ScaleDayStats(shared::TXmlNode& root,
                   std::optional<std::string> (*convert)(std::string_view)) {
  for (shared::TXmlNode& child : root.Children()) {
    // Only children whose lowered name starts with statdayprod or statdayinput are converted. The
    // first one that fails throws shared::Error naming it and its value, and children converted
    // before it keep their new text.
    if (!IsDayStat(Lower(child.Name()))) continue;
    const std::optional<std::string> text = convert(child.GetValue());
    if (!text)
      throw shared::Error(
          shared::PascalFormat("%s: \"%s\" is no number", child.Name(), child.GetValue()));
    child.SetValue(*text);
  }
}

}  // namespace

void TLegacy::ScaleDayStatsForSave(shared::TXmlNode& root) { ScaleDayStats(root, &DayStatToFile); }

void TLegacy::ScaleDayStatsForOpen(shared::TXmlNode& root) {
  ScaleDayStats(root, &DayStatFromFile);
}

void TLegacy::WriteOlderKeys(shared::TXmlNode& root, const TItemFinder& find) {
  shared::TXmlNodeList& keys = root.Children();
  TQVDataItem* version = find("FWVersionString");
  const std::string text = version != nullptr ? Helpers::GetItemText(*version) : std::string();
  // From "STKEA01717", FWType takes the character at 3, "E", and FWVersion takes the two at 6,
  // "17"; shorter texts give empty keys.
  keys.Add("FWType").SetRawValue(text.size() > 3 ? text.substr(3, 1) : std::string());
  keys.Add("FWVersion").SetRawValue(text.size() > 6 ? text.substr(6, 2) : std::string());
  std::int64_t errors = 0;
  // Each item's integer is shifted to its bit and added: ErrorDCOverload and InfIsDST at 1 give 4
  // + 524288 = 524292.
  for (const auto& [title, bit] : kErrorBits) errors += ItemInt(find, title) << bit;
  keys.Add("Errors").SetRawValue(std::to_string(errors));
  for (int i = 1; i <= 3; ++i)
    keys.Add("IDir" + std::to_string(i))
        .SetRawValue(ItemValueText(find, "I" + std::to_string(i - 1) + "IDir"));
  keys.Add("RegSetup").SetRawValue(ItemValueText(find, "RegMode"));
  // PhaseOrder is written only when I0Phase is 0: "0" for I1Phase 1, else "1". Reading maps 1 back
  // to I1Phase 2 and I2Phase 1.
  if (ItemInt(find, "I0Phase") == 0)
    keys.Add("PhaseOrder").SetRawValue(ItemInt(find, "I1Phase") == 1 ? "0" : "1");
  // Only I0Mul and I0Div are written; reading copies each key to the items of all three inputs.
  keys.Add("IMul").SetRawValue(ItemValueText(find, "I0Mul"));
  keys.Add("IDiv").SetRawValue(ItemValueText(find, "I0Div"));
  keys.Add("FB0Origin").SetRawValue(ItemValueText(find, "I3Offset"));
  keys.Add("FB0Impulses").SetRawValue(ItemValueText(find, "I3Impulses"));
  keys.Add("FB0Power").SetRawValue(ItemValueText(find, "ANDI1Power3"));
  keys.Add("FB0Energy").SetRawValue(ItemValueText(find, "ANDI1Energy3"));
}

void TLegacy::ReadOlderKeys(const shared::TXmlNode& root, const TItemFinder& find,
                            std::vector<TItemAssign>& plan) {
  const shared::TXmlNodeList& keys = root.Children();
  // Each plan entry records the item, the element it came from, how to apply it, and the text or
  // number; titles the finder does not know are skipped.
  const auto add = [&](std::string_view title, std::string_view element, TItemAssign::TKind kind,
                       std::string text, std::int64_t value) {
    TQVDataItem* item = find(title);
    if (item != nullptr) plan.push_back({item, std::string(element), kind, std::move(text), value});
  };
  const auto valueText = [&](std::string_view key, std::string_view title) {
    if (const shared::TXmlNode* node = keys.NodeByName(key))
      add(title, key, TItemAssign::TKind::ValueText, node->GetValue(), 0);
  };
  const auto integer = [&](std::string_view title, std::string_view element, std::int64_t value) {
    add(title, element, TItemAssign::TKind::Int, {}, value);
  };

  const shared::TXmlNode* type = keys.NodeByName("fwtype");
  const shared::TXmlNode* version = keys.NodeByName("fwversion");
  if (type != nullptr && version != nullptr) {
    const std::string digits = version->GetValue();
    if (digits.size() == 2) {
      // Fwversion "17" gives "STKEA01717", with "100A" appended for type "M", which
      // FirmwareVersion reads as 1.7 or 1.7 100A; other lengths add nothing.
      const std::string text = "STKEA0" + digits + digits + (type->GetValue() == "M" ? "100A" : "");
      add("FWVersionString", "fwversion", TItemAssign::TKind::Text, text, 0);
    }
  }
  if (const shared::TXmlNode* node = keys.NodeByName("sn"); node != nullptr) {
    const std::string serial = node->GetValue();
    // A serial number is taken only when it has exactly 10 characters.
    if (serial.size() == 10) add("SerialNumber", "sn", TItemAssign::TKind::ValueText, serial, 0);
  }
  if (const shared::TXmlNode* node = keys.NodeByName("errors"); node != nullptr) {
    const std::int64_t errors = IntegerOrZero(node->GetValue());
    // Each bit becomes a 0 or 1 for its item: 524292 gives 1 to ErrorDCOverload and InfIsDST and 0
    // to the other four.
    for (const auto& [title, bit] : kErrorBits) integer(title, "errors", (errors >> bit) & 1);
  }
  for (int i = 1; i <= 3; ++i)
    valueText("idir" + std::to_string(i), "I" + std::to_string(i - 1) + "IDir");
  valueText("regsetup", "RegMode");
  if (const shared::TXmlNode* node = keys.NodeByName("phaseorder"); node != nullptr) {
    // A value that is not a whole number reads as 0, meaning not swapped; I0Phase is set to 0
    // either way.
    const bool swapped = IntegerOrZero(node->GetValue()) >= 1;
    integer("I0Phase", "phaseorder", 0);
    integer("I1Phase", "phaseorder", swapped ? 2 : 1);
    integer("I2Phase", "phaseorder", swapped ? 1 : 2);
  }
  if (const shared::TXmlNode* node = keys.NodeByName("imul"); node != nullptr) {
    // imul is parsed to an integer (0 when it is none), while idiv is passed on as value text.
    const std::int64_t value = IntegerOrZero(node->GetValue());
    for (const char* title : {"I0Mul", "I1Mul", "I2Mul"}) integer(title, "imul", value);
  }
  if (const shared::TXmlNode* node = keys.NodeByName("idiv"); node != nullptr)
    for (const char* title : {"I0Div", "I1Div", "I2Div"})
      add(title, "idiv", TItemAssign::TKind::ValueText, node->GetValue(), 0);
  valueText("fb0origin", "I3Offset");
  valueText("fb0impulses", "I3Impulses");
  valueText("fb0power", "ANDI1Power3");
  valueText("fb0energy", "ANDI1Energy3");
}

}  // namespace surpio::desk
