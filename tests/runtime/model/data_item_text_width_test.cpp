// The widest value text of a data item.

#include "runtime/model/data_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "data_item_fakes.h"

namespace surpio::runtime {
namespace {

using namespace shared;

// Checks the width in characters of an item's widest value text, which GetTextWidth derives from
// data type, format, element count, multiplier and units. Each table row sets those five
// properties on a fresh item and compares the result with the expected width. A separate test
// shows that an enumeration's width follows its longest alias, and that a bit field in edit format
// is one character wide.
struct WidthCase {
  TItemDataType Type;
  TItemFormat Format;
  int Count;
  double Multiplier;
  const char* Units;
  std::int32_t Width;
};

class DataItemTextWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DataItemTextWidth, FromTypeFormatSignAndUnits) {
  const auto& c = GetParam();
  TDataItem item;
  item.SetDataType(c.Type);
  item.SetFormat(c.Format);
  item.SetCount(c.Count);
  item.SetMultiplier(c.Multiplier);
  item.SetUnits(c.Units);
  EXPECT_EQ(item.GetTextWidth(), c.Width);
}

// Neighbouring rows differ in one property: signed 8-bit adds one to unsigned (3 to 4), a
// multiplier of 0.5 lifts the same byte to 14, and a second 16-bit hex element lowers the width
// from 6 to 4.
INSTANTIATE_TEST_SUITE_P(
    Table, DataItemTextWidth,
    ::testing::Values(
        WidthCase{idtU8, ifDec, 1, 1.0, "", 3}, WidthCase{idtI8, ifDec, 1, 1.0, "", 4},
        WidthCase{idtU8, ifDec, 1, 0.5, "", 14}, WidthCase{idtI16, ifHex, 1, 1.0, "", 6},
        WidthCase{idtI16, ifHex, 2, 1.0, "", 4}, WidthCase{idtU16, ifBin, 1, 1.0, "", 17},
        WidthCase{idtU32, ifDateTime, 1, 1.0, "", 19}, WidthCase{idtI32, ifHMS, 1, 1.0, "", 13},
        WidthCase{idtI64, ifDate, 1, 1.0, "", 2}, WidthCase{idtI64, ifDec, 1, 2.0, "", 25},
        WidthCase{idtU64, ifOct, 1, 1.0, "", 24}, WidthCase{idtF32, ifDec, 1, 1.0, "kWh", 18},
        WidthCase{idtF64, ifDec, 1, 1.0, "", 22},
        WidthCase{idtOther, ifOct, 1, 1.0,
                  "\xc2\xb0"
                  "C",
                  15}));

TEST(DataItem, TextWidthOfEnumerationsAndBitFields) {
  TDataItem item;
  item.SetDataType(idtEnumeration);
  EXPECT_EQ(item.GetTextWidth(), 12);
  TValueAliases aliases;
  aliases.Add(std::make_unique<TValueAlias>(0, "a rather long alias name"));
  item.SetAliases(aliases);
  // The alias "a rather long alias name" has 24 characters and replaces the width of 12 that the
  // item has with no aliases.
  EXPECT_EQ(item.GetTextWidth(), 24);
  item.SetDataType(idtBitField);
  item.SetFormat(ifEdit);
  EXPECT_EQ(item.GetTextWidth(), 1);
}

}  // namespace
}  // namespace surpio::runtime
