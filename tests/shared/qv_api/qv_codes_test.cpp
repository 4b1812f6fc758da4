/*
 * Checks the conversions between the interface's integer codes and the shared enums and values:
 * booleans, item data types and formats, item usage, read and target modes, connection status,
 * message levels, progress states and command results. Each test passes valid codes and codes
 * outside their table, and checks the fallback for the latter.
 */
#include "shared/qv_api/qv_codes.h"

#include <gtest/gtest.h>

namespace surpio::shared::qv {
namespace {

TEST(QvCodes, BooleansAreTrueOnlyForOne) {
  EXPECT_TRUE(BooleanFromCode(1));
  // Any code other than 1 is false, including negatives and values above a byte.
  for (const std::int32_t code : {0, 2, -1, 256}) EXPECT_FALSE(BooleanFromCode(code)) << code;
  EXPECT_EQ(BooleanToCode(true), 1);
  EXPECT_EQ(BooleanToCode(false), 0);
}

TEST(QvCodes, CodesOutsideTheirTableTakeTheFallback) {
  struct Case {
    std::int32_t Code;
    TItemDataType DataType;
    TItemFormat Format;
  };
  // In-range codes map straight to their enum value, while 12, 13 and -1 all fall back to idtOther
  // and ifDec.
  for (const Case c :
       {Case{0, idtI8, ifDec}, Case{4, idtI32, ifAscii}, Case{10, idtBitField, ifToggle},
        Case{11, idtEnumeration, ifDec}, Case{12, idtOther, ifDec}, Case{13, idtOther, ifDec},
        Case{-1, idtOther, ifDec}}) {
    EXPECT_EQ(DataTypeFromCode(c.Code), c.DataType) << c.Code;
    EXPECT_EQ(FormatFromCode(c.Code), c.Format) << c.Code;
  }
  EXPECT_EQ(DataTypeToCode(idtF64), 9);
  EXPECT_EQ(FormatToCode(ifHMS), 8);
}

TEST(QvCodes, UsageHasTwoCodes) {
  EXPECT_EQ(UsageToCode(iuParam), 1);
  EXPECT_EQ(UsageToCode(iuValue), 0);
  EXPECT_EQ(UsageToCode(iuCaption), 0);
  EXPECT_EQ(UsageFromCode(1), iuParam);
  for (const std::int32_t code : {0, 2, -1}) EXPECT_EQ(UsageFromCode(code), iuValue) << code;
}

TEST(QvCodes, ModesStatusAndEventCodes) {
  EXPECT_EQ(ReadModeToCode(1), 1);
  EXPECT_EQ(ReadModeToCode(7), 0);
  EXPECT_EQ(ReadModeFromCode(1), 1);
  EXPECT_EQ(ReadModeFromCode(2), 0);

  EXPECT_EQ(TargetModeToCode(2), 2);
  EXPECT_EQ(TargetModeToCode(3), 0);
  EXPECT_EQ(TargetModeFromCode(1), 1);
  EXPECT_EQ(TargetModeFromCode(3), 0);
  EXPECT_EQ(TargetModeFromCode(-2), 0);

  // Codes 0 to 7 pass through unchanged, and anything else, such as 8 or -1, becomes 6.
  for (std::int32_t s = 0; s <= 7; ++s) EXPECT_EQ(ConnectionStatusToCode(s), s);
  EXPECT_EQ(ConnectionStatusToCode(8), 6);
  EXPECT_EQ(ConnectionStatusToCode(-1), 6);

  struct LevelCase {
    std::int32_t Level, Kind;
  };
  // Levels 1 to 3 give kinds 0 to 2, levels 4 and 5 both give kind 3, and levels outside 1 to 5
  // give kind 0.
  for (const LevelCase c : {LevelCase{1, 0}, LevelCase{2, 1}, LevelCase{3, 2}, LevelCase{4, 3},
                            LevelCase{5, 3}, LevelCase{0, 0}, LevelCase{6, 0}}) {
    EXPECT_EQ(MessageKindFromLevel(c.Level), c.Kind) << c.Level;
  }
  EXPECT_EQ(ProgressStateToCode(0), 0);
  EXPECT_EQ(ProgressStateToCode(1), 1);
  // 0 and 1 pass through, while 3 and -1 both become 2.
  EXPECT_EQ(ProgressStateToCode(3), 2);
  EXPECT_EQ(ProgressStateToCode(-1), 2);
  EXPECT_EQ(CommandResultCode(true), 0);
  EXPECT_EQ(CommandResultCode(false), 1);
}

}  // namespace
}  // namespace surpio::shared::qv
