#pragma once
// Usage, data type and format of a data item: their XML names, their display
// names and the formats each data type allows.
//
// XML-name lookups ignore ASCII letter case and give value 0 for an unknown
// name; value-to-name calls clamp the value into the table first.

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::shared {

enum TItemUsage : std::uint8_t { iuCaption = 0, iuParam = 1, iuValue = 2 };

enum TItemDataType : std::uint8_t {
  idtI8 = 0,
  idtU8 = 1,
  idtI16 = 2,
  idtU16 = 3,
  idtI32 = 4,
  idtU32 = 5,
  idtI64 = 6,
  idtU64 = 7,
  idtF32 = 8,
  idtF64 = 9,
  idtBitField = 10,
  idtEnumeration = 11,
  idtOther = 12
};

enum TItemFormat : std::uint8_t {
  ifDec = 0,
  ifHex = 1,
  ifBin = 2,
  ifOct = 3,
  ifAscii = 4,
  ifDate = 5,
  ifTime = 6,
  ifDateTime = 7,
  ifHMS = 8,
  ifEdit = 9,
  ifToggle = 10
};

inline constexpr TItemUsage kLastItemUsage = iuValue;
inline constexpr TItemDataType kLastItemDataType = idtOther;
inline constexpr TItemFormat kLastItemFormat = ifToggle;

// A number as usage or data type, clamped into the enumeration.
[[nodiscard]] constexpr TItemUsage ClampUsage(int value) noexcept {
  return static_cast<TItemUsage>(value < 0 ? 0 : (value > kLastItemUsage ? kLastItemUsage : value));
}
[[nodiscard]] constexpr TItemDataType ClampDataType(int value) noexcept {
  return static_cast<TItemDataType>(
      value < 0 ? 0 : (value > kLastItemDataType ? kLastItemDataType : value));
}

[[nodiscard]] std::string UsageToXmlName(TItemUsage usage);
[[nodiscard]] TItemUsage UsageFromXmlName(std::string_view name) noexcept;
[[nodiscard]] std::string UsageDisplayName(TItemUsage usage);

[[nodiscard]] std::string DataTypeToXmlName(TItemDataType dataType);
[[nodiscard]] TItemDataType DataTypeFromXmlName(std::string_view name) noexcept;
[[nodiscard]] std::string DataTypeDisplayName(TItemDataType dataType);

// XML and display names of a format are the same text.
[[nodiscard]] std::string FormatToXmlName(TItemFormat format);
[[nodiscard]] TItemFormat FormatFromXmlName(std::string_view name) noexcept;
[[nodiscard]] std::string FormatDisplayName(TItemFormat format);

// The contiguous range of formats a data type allows.
[[nodiscard]] TItemFormat FirstFormat(TItemDataType dataType) noexcept;
[[nodiscard]] TItemFormat LastFormat(TItemDataType dataType) noexcept;
// Date and time formats apply only to the 32- and 64-bit integer types.
[[nodiscard]] bool SupportsTimeFormats(TItemDataType dataType) noexcept;

}  // namespace surpio::shared
