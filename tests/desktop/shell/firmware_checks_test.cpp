// Which firmware may be read and written, and when the update question is due.
#include "desktop/shell/firmware_checks.h"

#include <gtest/gtest.h>

#include "desktop/shell/legacy.h"

namespace surpio::desk {
namespace {

// One version value and the expected outcome: whether both read and write are allowed, and whether
// the update question is raised.
struct TInterfaceCase {
  std::uint32_t Value;
  bool Allowed;
  bool Ask;
};

class InterfaceVersion : public ::testing::TestWithParam<TInterfaceCase> {};

TEST_P(InterfaceVersion, DecidesReadWriteAndTheQuestion) {
  TFirmwareChecks checks;
  // The flags false, true are the combination under which the question can be asked, as the next
  // test shows.
  checks.CheckInterfaceVersion(GetParam().Value, false, true);
  EXPECT_EQ(checks.FReadAllowed, GetParam().Allowed);
  EXPECT_EQ(checks.FWriteAllowed, GetParam().Allowed);
  EXPECT_EQ(checks.FAskFirmwareUpdate, GetParam().Ask);
}

// 6, 0 and 0x00010006 allow both read and write. 5 and 7 refuse both and ask. Values with the top
// byte set refuse both without asking.
INSTANTIATE_TEST_SUITE_P(Values, InterfaceVersion,
                         ::testing::Values(TInterfaceCase{6, true, false},
                                           TInterfaceCase{0, true, false},
                                           TInterfaceCase{0x00010006, true, false},
                                           TInterfaceCase{5, false, true},
                                           TInterfaceCase{7, false, true},
                                           TInterfaceCase{0x10000006, false, false},
                                           TInterfaceCase{0x80000005, false, false}));

TEST(InterfaceVersion, AsksOnlyWhileConnectedAndNoFileIsLoaded) {
  TFirmwareChecks checks;
  // Version 5 would ask, but neither flag combination here asks; reading stays refused.
  checks.CheckInterfaceVersion(5, true, true);
  EXPECT_FALSE(checks.FAskFirmwareUpdate);
  checks.CheckInterfaceVersion(5, false, false);
  EXPECT_FALSE(checks.FAskFirmwareUpdate);
  EXPECT_FALSE(checks.FReadAllowed);
}

// The firmware text and the expected type, version, whether it was checked and whether it is new
// enough.
struct TVersionCase {
  const char* Text;
  const char* Type;
  const char* Version;
  bool Checked;
  bool NewEnough;
};

class FirmwareVersion : public ::testing::TestWithParam<TVersionCase> {};

TEST_P(FirmwareVersion, ShowsTypeAndVersion) {
  const auto shown = TLegacy::FirmwareVersion(GetParam().Text);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Type, GetParam().Type);
  EXPECT_EQ(shown->Version, GetParam().Version);
  EXPECT_EQ(shown->Checked, GetParam().Checked);
  EXPECT_EQ(shown->NewEnough, GetParam().NewEnough);
  // Foreign is never stated per case: it holds only for a checked text whose type is not "STK".
  EXPECT_EQ(shown->Foreign, GetParam().Checked && std::string(GetParam().Type) != "STK");
}

// Traced cases: "STKEA01212" shows "1.2" and is too old, while "STKEA00170" shows "7.0" and is new
// enough. "ABCDE01020" gives type "ABCD" and so is foreign. The three short texts are unchecked.
INSTANTIATE_TEST_SUITE_P(Texts, FirmwareVersion,
                         ::testing::Values(TVersionCase{"STKEA30020B1", "STK", "2.0.3 B1", true, true},
                                           TVersionCase{"STKEA01212", "STK", "1.2", true, false},
                                           TVersionCase{"STKEA00107", "STK", "0.7", true, false},
                                           TVersionCase{"STKEA00170", "STK", "7.0", true, true},
                                           TVersionCase{"ABCDE01020", "ABCD", "2.0", true, true},
                                           TVersionCase{"ABCD", "ABCD", "1.0", false, false},
                                           TVersionCase{"STKEA12", "STK", "1.0", false, false},
                                           TVersionCase{"STKEA123", "STK", "1.2", false, false}));

TEST(FirmwareVersion, ShowsNothingBelowFourCharactersAndChecksOnTheCurrentLayout) {
  // Fewer than four characters yield no value at all.
  EXPECT_FALSE(TLegacy::FirmwareVersion("STK").has_value());
  TFirmwareChecks checks;
  // With a false first flag reading is allowed. A true first flag refuses reading without asking,
  // while false in the first two places refuses writing and asks.
  checks.CheckFirmwareVersion(false, true, false, true);
  EXPECT_TRUE(checks.FReadAllowed);
  checks.CheckFirmwareVersion(true, true, false, true);
  EXPECT_FALSE(checks.FReadAllowed);
  EXPECT_FALSE(checks.FAskFirmwareUpdate);
  checks.CheckFirmwareVersion(false, false, false, true);
  EXPECT_FALSE(checks.FWriteAllowed);
  EXPECT_TRUE(checks.FAskFirmwareUpdate);
}

TEST(Legacy, NamesTheMeasuringInputs) {
  // Inputs 1 to 3 are "IL<n>" and 4 is "FB"; 5 has no name. The power names agree on 4 and name 6
  // "M2".
  EXPECT_EQ(TLegacy::InputName(1), "IL1");
  EXPECT_EQ(TLegacy::InputName(3), "IL3");
  EXPECT_EQ(TLegacy::InputName(4), "FB");
  EXPECT_EQ(TLegacy::InputName(5), "");
  EXPECT_EQ(TLegacy::PowerInputName(4), "FB");
  EXPECT_EQ(TLegacy::PowerInputName(6), "M2");
}

}  // namespace
}  // namespace surpio::desk
