// The widest value text of a data item, for the host's columns.

#include <algorithm>
#include <string_view>

#include "runtime/model/data_item.h"

namespace surpio::runtime {

namespace {

// Characters (UTF-8 code points) of a text.
std::int32_t CharCount(std::string_view text) {
  // Counts each byte that is not a UTF-8 continuation byte (bit pattern 10xxxxxx), so each
  // multi-byte character counts once; for example, "°C" is three bytes (C2 B0 43) and gives 2.
  std::int32_t n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

std::int32_t TDataItem::GetTextWidth() const {
  // One column is the fallback for any format the switch below does not recognise.
  std::int32_t width = 1;
  bool sign = false;
  if (FDataType == shared::idtF32) {
    width = 14;
  } else if (FDataType == shared::idtF64) {
    width = 22;
  } else if (FDataType == shared::idtEnumeration) {
    width = 12;
    // An enumeration is at least 12 columns wide, widened to its longest alias text measured in
    // characters.
    for (const TValueAlias& alias : FAliases) width = std::max(width, CharCount(alias.Text()));
  } else {
    // Rows: 0 8-bit, 1 16-bit, 2 32-bit, 3 64-bit.
    int row = 0;
    switch (FDataType) {
      case shared::idtI8:
      case shared::idtU8:
        row = 0;
        break;
      case shared::idtI16:
      case shared::idtU16:
        row = 1;
        break;
      case shared::idtI64:
      case shared::idtU64:
        row = 3;
        break;
      case shared::idtBitField:
        // A bit field's row follows its base type: idtU16 gives the 16-bit row, idtU32 the 32-bit
        // row, and anything else the 8-bit row.
        row = FBaseType == shared::idtU16 ? 1 : (FBaseType == shared::idtU32 ? 2 : 0);
        break;
      default:
        // The 32-bit row is also taken by idtI32, idtU32 and idtOther.
        row = 2;
    }
    static constexpr std::int32_t kDec[] = {3, 5, 10, 20};
    static constexpr std::int32_t kDecScaled[] = {14, 14, 14, 24};
    static constexpr std::int32_t kHex[] = {4, 6, 10, 18};
    static constexpr std::int32_t kBin[] = {9, 17, 33, 65};
    static constexpr std::int32_t kOct[] = {4, 7, 12, 24};
    static constexpr std::int32_t kAscii[] = {1, 2, 4, 8};
    // Date and time formats get their widths only in the 32-bit row; in any other row they are one
    // column.
    const bool time = row == 2;
    switch (FFormat) {
      case shared::ifDec:
        width = GetIsScaled() ? kDecScaled[row] : kDec[row];
        break;
      case shared::ifHex:
        // A hex element in an array is two columns narrower than a single one; for example, a
        // 32-bit hex value is 10 alone and 8 in an array.
        width = kHex[row] - (FCount > 1 ? 2 : 0);
        break;
      case shared::ifBin:
        width = kBin[row];
        break;
      case shared::ifOct:
        width = kOct[row];
        break;
      case shared::ifAscii:
        width = kAscii[row];
        break;
      case shared::ifDate:
        width = time ? 10 : 1;
        break;
      case shared::ifTime:
        width = time ? 8 : 1;
        break;
      case shared::ifDateTime:
        width = time ? 19 : 1;
        break;
      case shared::ifHMS:
        width = time ? 12 : 1;
        break;
      default:
        width = 1;
    }
    const bool signedInteger = FDataType == shared::idtI8 || FDataType == shared::idtI16 ||
                               FDataType == shared::idtI32 || FDataType == shared::idtI64;
    sign = signedInteger && FFormat != shared::ifHex && FFormat != shared::ifBin &&
           FFormat != shared::ifAscii;
  }
  if (sign) ++width;
  // Units add their character count plus one separator. For example, idtI16 in decimal with units
  // "mV" gives 5 + 1 sign + 3 = 9.
  if (!FUnits.empty()) width += CharCount(FUnits) + 1;
  return width;
}

}  // namespace surpio::runtime
