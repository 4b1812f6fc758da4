/*
 * Maps the item usage, data type and format enums to their XML and display names through tables
 * indexed by enum value, and gives each data type the range of formats it accepts. Lookups by
 * value clamp to the last table entry; lookups by name ignore ASCII case and fall back to index 0.
 */
#include "shared/base/item_names.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "shared/base/ascii_case.h"

namespace surpio::shared {

namespace {

struct TNames {
  std::string_view Xml;
  std::string_view Display;
};

// Entries must stay in enum order, because the enum value is the index; each table has kLast... +
// 1 slots.
constexpr std::array<TNames, kLastItemUsage + 1> kUsageNames{{
    {"caption", "cap."},
    {"parameter", "par"},
    {"value", "val"},
}};

constexpr std::array<TNames, kLastItemDataType + 1> kDataTypeNames{{
    {"1-byte-signed", "i8"},
    {"1-byte-unsigned", "u8"},
    {"2-byte-signed", "i16"},
    {"2-byte-unsigned", "u16"},
    {"4-byte-signed", "i32"},
    {"4-byte-unsigned", "u32"},
    {"8-byte-signed", "i64"},
    {"8-byte-unsigned", "u64"},
    {"4-byte-float", "f32"},
    {"8-byte-float", "f64"},
    {"bit", "bit field"},
    {"enumeration", "enumeration"},
    {"void", "void"},
}};

constexpr std::array<std::string_view, kLastItemFormat + 1> kFormatNames{
    "dec", "hex", "bin", "oct", "ascii", "date", "time", "date&time", "hours", "edit", "toggle"};

struct TFormatRange {
  TItemFormat First;
  TItemFormat Last;
};

// For each data type, the first and last format it accepts, in enum order; floats and enumerations
// take only ifDec, and bit fields take ifEdit..ifToggle.
constexpr std::array<TFormatRange, kLastItemDataType + 1> kFormatRanges{{
    {ifDec, ifAscii},    // idtI8
    {ifDec, ifAscii},    // idtU8
    {ifDec, ifAscii},    // idtI16
    {ifDec, ifAscii},    // idtU16
    {ifDec, ifHMS},      // idtI32
    {ifDec, ifHMS},      // idtU32
    {ifDec, ifHMS},      // idtI64
    {ifDec, ifHMS},      // idtU64
    {ifDec, ifDec},      // idtF32
    {ifDec, ifDec},      // idtF64
    {ifEdit, ifToggle},  // idtBitField
    {ifDec, ifDec},      // idtEnumeration
    {ifDec, ifOct},      // idtOther
}};

template <typename Table, typename Get>
std::size_t IndexOfName(const Table& table, std::string_view name, Get get) noexcept {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (SameTextIgnoreAsciiCase(get(table[i]), name)) return i;
  }
  // No match gives index 0, so an unknown or empty name reads as "caption", "1-byte-signed" or
  // "dec" instead of failing.
  return 0;
}

template <typename Table>
const auto& Clamped(const Table& table, std::size_t value) noexcept {
  // A value beyond the table reads as its last entry; the tables are non-empty, so size() - 1
  // cannot wrap.
  return table[std::min(value, table.size() - 1)];
}

}  // namespace

std::string UsageToXmlName(TItemUsage usage) {
  return std::string{Clamped(kUsageNames, usage).Xml};
}

TItemUsage UsageFromXmlName(std::string_view name) noexcept {
  return static_cast<TItemUsage>(
      IndexOfName(kUsageNames, name, [](const TNames& n) { return n.Xml; }));
}

std::string UsageDisplayName(TItemUsage usage) {
  return std::string{Clamped(kUsageNames, usage).Display};
}

std::string DataTypeToXmlName(TItemDataType dataType) {
  return std::string{Clamped(kDataTypeNames, dataType).Xml};
}

TItemDataType DataTypeFromXmlName(std::string_view name) noexcept {
  return static_cast<TItemDataType>(
      IndexOfName(kDataTypeNames, name, [](const TNames& n) { return n.Xml; }));
}

std::string DataTypeDisplayName(TItemDataType dataType) {
  return std::string{Clamped(kDataTypeNames, dataType).Display};
}

std::string FormatToXmlName(TItemFormat format) {
  return std::string{Clamped(kFormatNames, format)};
}

TItemFormat FormatFromXmlName(std::string_view name) noexcept {
  return static_cast<TItemFormat>(
      IndexOfName(kFormatNames, name, [](std::string_view n) { return n; }));
}

// Formats have only one name each, so the display name is the XML name.
std::string FormatDisplayName(TItemFormat format) { return FormatToXmlName(format); }

TItemFormat FirstFormat(TItemDataType dataType) noexcept {
  return Clamped(kFormatRanges, dataType).First;
}

TItemFormat LastFormat(TItemDataType dataType) noexcept {
  return Clamped(kFormatRanges, dataType).Last;
}

// These are the four types whose format range in kFormatRanges ends at ifHMS.
bool SupportsTimeFormats(TItemDataType dataType) noexcept {
  return dataType == idtI32 || dataType == idtU32 || dataType == idtI64 || dataType == idtU64;
}

}  // namespace surpio::shared
