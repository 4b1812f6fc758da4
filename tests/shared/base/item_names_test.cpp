/*
 * Tests the name tables for item usages, data types and formats: each value round-trips through
 * its XML name, and lookup ignores case. Unknown names give the zero value, and out-of-range
 * values clamp to the last name. The tests also pin display names, the range of formats each data
 * type allows and which types allow time formats.
 */
#include "shared/base/item_names.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(ItemNames, XmlNamesRoundTripAndIgnoreCase) {
  // Each value from 0 up to its kLast constant must come back from its own XML name.
  for (int v = 0; v <= kLastItemUsage; ++v) {
    const auto usage = static_cast<TItemUsage>(v);
    EXPECT_EQ(UsageFromXmlName(UsageToXmlName(usage)), usage);
  }
  for (int v = 0; v <= kLastItemDataType; ++v) {
    const auto type = static_cast<TItemDataType>(v);
    EXPECT_EQ(DataTypeFromXmlName(DataTypeToXmlName(type)), type);
  }
  for (int v = 0; v <= kLastItemFormat; ++v) {
    const auto format = static_cast<TItemFormat>(v);
    EXPECT_EQ(FormatFromXmlName(FormatToXmlName(format)), format);
    // For formats the display name is the XML name itself.
    EXPECT_EQ(FormatDisplayName(format), FormatToXmlName(format));
  }
  EXPECT_EQ(UsageFromXmlName("PARAMETER"), iuParam);
  EXPECT_EQ(DataTypeFromXmlName("4-Byte-Float"), idtF32);
  EXPECT_EQ(FormatFromXmlName("Date&Time"), ifDateTime);
}

TEST(ItemNames, UnknownNamesGiveZeroAndValuesClamp) {
  // iuCaption, idtI8 and ifDec are the zero values returned for names that match nothing.
  EXPECT_EQ(UsageFromXmlName("nothing"), iuCaption);
  EXPECT_EQ(DataTypeFromXmlName("2-byte"), idtI8);
  EXPECT_EQ(FormatFromXmlName(""), ifDec);
  EXPECT_EQ(DataTypeToXmlName(static_cast<TItemDataType>(13)), "void");
  EXPECT_EQ(DataTypeDisplayName(static_cast<TItemDataType>(200)), "void");
  EXPECT_EQ(UsageToXmlName(static_cast<TItemUsage>(9)), "value");
  EXPECT_EQ(FormatToXmlName(static_cast<TItemFormat>(99)), "toggle");
}

TEST(ItemNames, DisplayNames) {
  EXPECT_EQ(UsageDisplayName(iuCaption), "cap.");
  EXPECT_EQ(UsageDisplayName(iuParam), "par");
  EXPECT_EQ(DataTypeDisplayName(idtBitField), "bit field");
  EXPECT_EQ(DataTypeDisplayName(idtU16), "u16");
  EXPECT_EQ(DataTypeToXmlName(idtBitField), "bit");
  EXPECT_EQ(FormatToXmlName(ifHMS), "hours");
}

TEST(ItemNames, FormatRangesPerType) {
  struct Case {
    TItemDataType Type;
    TItemFormat First, Last;
    bool Time;
  };
  for (const Case c :
       {Case{idtI8, ifDec, ifAscii, false}, Case{idtU16, ifDec, ifAscii, false},
        Case{idtI32, ifDec, ifHMS, true}, Case{idtU64, ifDec, ifHMS, true},
        Case{idtF32, ifDec, ifDec, false}, Case{idtEnumeration, ifDec, ifDec, false},
        Case{idtBitField, ifEdit, ifToggle, false}, Case{idtOther, ifDec, ifOct, false}}) {
    EXPECT_EQ(FirstFormat(c.Type), c.First) << int(c.Type);
    EXPECT_EQ(LastFormat(c.Type), c.Last) << int(c.Type);
    EXPECT_EQ(SupportsTimeFormats(c.Type), c.Time) << int(c.Type);
  }
}

}  // namespace
}  // namespace surpio::shared
