// Which firmware may be read and written, and when the update question is due.
#include "desktop/shell/device/firmware_checks.h"

#include <gtest/gtest.h>

#include <ostream>

#include "desktop/shell/items/legacy.h"

namespace surpio::desk {
namespace {

// One device's two version items, as the window hands them over.
struct TDevice {
  // The raw interface version value handed to CheckInterfaceVersion.
  std::uint32_t Interface;
  // Version text that TLegacy::FirmwareVersion parses before the check.
  const char* Text;
};

void Interface(TFirmwareChecks& checks, const TDevice& device, bool loadingFile = false,
               bool connected = true) {
  checks.CheckInterfaceVersion(device.Interface, loadingFile, connected);
}

// Parses the text and passes on only its Foreign and NewEnough flags. The ASSERT fails the test
// unless the text parses as a checked version, so the device tables must hold only such texts.
void Firmware(TFirmwareChecks& checks, const TDevice& device, bool loadingFile = false,
              bool connected = true) {
  const auto shown = TLegacy::FirmwareVersion(device.Text);
  ASSERT_TRUE(shown.has_value() && shown->Checked) << device.Text;
  checks.CheckFirmwareVersion(shown->Foreign, shown->NewEnough, loadingFile, connected);
}

struct TDeviceCase {
  TDevice Device;
  bool Allowed;
  bool Ask;
};

// Gives parameterised cases readable output: the interface value in hex, then the text.
void PrintTo(const TDeviceCase& c, std::ostream* out) {
  *out << "DKVersion 0x" << std::hex << c.Device.Interface << std::dec << ", " << c.Device.Text;
}

class DeviceVersions : public ::testing::TestWithParam<TDeviceCase> {};

// Reading and writing need both items' consent, whichever comes first; an
// outdated own firmware makes the update question due.
TEST_P(DeviceVersions, DecideTheSameInEitherOrder) {
  const TDeviceCase& c = GetParam();
  // Each order gets a fresh TFirmwareChecks, so the result cannot depend on which item the window
  // hands over first.
  for (const bool interfaceFirst : {true, false}) {
    SCOPED_TRACE(interfaceFirst ? "interface first" : "version text first");
    TFirmwareChecks checks;
    if (interfaceFirst) {
      Interface(checks, c.Device);
      Firmware(checks, c.Device);
    } else {
      Firmware(checks, c.Device);
      Interface(checks, c.Device);
    }
    // Read and write permission are expected to agree in every case.
    EXPECT_EQ(checks.FReadAllowed, c.Allowed);
    EXPECT_EQ(checks.FWriteAllowed, c.Allowed);
    EXPECT_EQ(checks.FAskFirmwareUpdate, c.Ask);
  }
}

// kOld parses as not new enough, kNew as new enough and kForeign as a foreign type, as the
// FirmwareVersion table below confirms.
constexpr const char* kOld = "STKEA01212";
constexpr const char* kNew = "STKEA30020B1";
constexpr const char* kForeign = "ABCDE01020";

// Outdated text withholds permission and asks in every row. Foreign text withholds permission and
// asks only with interface values 5 and 7. New text is allowed with 0, 6 and 0x00010006.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceVersions,
    ::testing::Values(
        TDeviceCase{{0, kNew}, true, false}, TDeviceCase{{6, kNew}, true, false},
        TDeviceCase{{0x00010006, kNew}, true, false}, TDeviceCase{{5, kNew}, false, true},
        TDeviceCase{{7, kNew}, false, true}, TDeviceCase{{0x10000006, kNew}, false, false},
        TDeviceCase{{0x80000005, kNew}, false, false}, TDeviceCase{{0, kOld}, false, true},
        TDeviceCase{{6, kOld}, false, true}, TDeviceCase{{5, kOld}, false, true},
        TDeviceCase{{7, kOld}, false, true}, TDeviceCase{{0x10000006, kOld}, false, true},
        TDeviceCase{{0, kForeign}, false, false}, TDeviceCase{{6, kForeign}, false, false},
        TDeviceCase{{5, kForeign}, false, true}, TDeviceCase{{7, kForeign}, false, true},
        TDeviceCase{{0x10000006, kForeign}, false, false}));

TEST(DeviceVersions, TheQuestionOnlyWhileConnected) {
  TFirmwareChecks checks;
  // Values that would ask while connected, but disconnected here: no question, and no permission.
  Interface(checks, {5, kOld}, false, false);
  Firmware(checks, {5, kOld}, false, false);
  EXPECT_FALSE(checks.FAskFirmwareUpdate);
  EXPECT_FALSE(checks.FReadAllowed);
}

// A loaded file's values are not the device's: they neither grant, nor
// withdraw, nor ask.
TEST(DeviceVersions, FileValuesChangeNothing) {
  TFirmwareChecks checks;
  Interface(checks, {6, kNew});
  Firmware(checks, {6, kNew});
  ASSERT_TRUE(checks.FReadAllowed);
  // File values that would withhold permission and ask leave the granted permissions as they were.
  Interface(checks, {5, kOld}, true);
  Firmware(checks, {5, kOld}, true);
  EXPECT_TRUE(checks.FReadAllowed);
  EXPECT_TRUE(checks.FWriteAllowed);
  EXPECT_FALSE(checks.FAskFirmwareUpdate);

  TFirmwareChecks fresh;
  // A fresh checker given only file values stays without permission: file values cannot grant it.
  Interface(fresh, {6, kNew}, true);
  Firmware(fresh, {6, kNew}, true);
  EXPECT_FALSE(fresh.FReadAllowed);
}

// After a reset both halves wait for the device again: one item alone
// grants nothing, and the question may come again only when cleared.
TEST(DeviceVersions, AResetWithholdsBothUntilBothReportAgain) {
  TFirmwareChecks checks;
  Interface(checks, {5, kNew});
  Firmware(checks, {5, kNew});
  // A later interface report replaces the earlier one, so 6 after 5 grants permission, while the
  // question raised by 5 stays due.
  Interface(checks, {6, kNew});
  ASSERT_TRUE(checks.FReadAllowed);
  checks.FFirmwareAsked = true;

  // Reset(false) withdraws both permissions but keeps the pending question and the asked flag.
  checks.Reset(false);
  EXPECT_FALSE(checks.FReadAllowed);
  EXPECT_FALSE(checks.FWriteAllowed);
  EXPECT_TRUE(checks.FAskFirmwareUpdate);
  EXPECT_TRUE(checks.FFirmwareAsked);
  Interface(checks, {6, kNew});
  EXPECT_FALSE(checks.FReadAllowed);
  Firmware(checks, {6, kNew});
  EXPECT_TRUE(checks.FReadAllowed);

  // This interface value marks the firmware as foreign; Reset(true) then clears that flag and both
  // question flags too.
  Interface(checks, {0x10000006, kNew});
  ASSERT_TRUE(checks.FForeignFirmware);
  checks.Reset(true);
  EXPECT_FALSE(checks.FForeignFirmware);
  EXPECT_FALSE(checks.FAskFirmwareUpdate);
  EXPECT_FALSE(checks.FFirmwareAsked);
  Firmware(checks, {6, kNew});
  // After the reset the firmware text alone grants nothing, because the interface half has not
  // reported again.
  EXPECT_FALSE(checks.FReadAllowed);
}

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
  // Foreign is expected exactly when the text was checked and its type is not STK.
  EXPECT_EQ(shown->Foreign, GetParam().Checked && std::string(GetParam().Type) != "STK");
}

// The last three texts are too short for a full version: they still yield a type and version, but
// are neither checked nor new enough.
INSTANTIATE_TEST_SUITE_P(Texts, FirmwareVersion,
                         ::testing::Values(TVersionCase{"STKEA30020B1", "STK", "2.0.3 B1", true, true},
                                           TVersionCase{"STKEA01212", "STK", "1.2", true, false},
                                           TVersionCase{"STKEA00107", "STK", "0.7", true, false},
                                           TVersionCase{"STKEA00170", "STK", "7.0", true, true},
                                           TVersionCase{"ABCDE01020", "ABCD", "2.0", true, true},
                                           TVersionCase{"ABCD", "ABCD", "1.0", false, false},
                                           TVersionCase{"STKEA12", "STK", "1.0", false, false},
                                           TVersionCase{"STKEA123", "STK", "1.2", false, false}));

TEST(FirmwareVersion, ShowsNothingBelowFourCharacters) {
  // Below four characters there is no result at all, while four characters give an unchecked one.
  EXPECT_FALSE(TLegacy::FirmwareVersion("STK").has_value());
}

TEST(Legacy, NamesTheMeasuringInputs) {
  EXPECT_EQ(TLegacy::InputName(1), "IL1");
  EXPECT_EQ(TLegacy::InputName(3), "IL3");
  EXPECT_EQ(TLegacy::InputName(4), "FB");
  // InputName gives an empty name for 5, while PowerInputName also names 6.
  EXPECT_EQ(TLegacy::InputName(5), "");
  EXPECT_EQ(TLegacy::PowerInputName(4), "FB");
  EXPECT_EQ(TLegacy::PowerInputName(6), "M2");
}

}  // namespace
}  // namespace surpio::desk
