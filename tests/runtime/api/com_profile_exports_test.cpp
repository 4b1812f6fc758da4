// The communication profile exports: every property through its codes, the
// clamped selection indexes, the configuration texts with their ok number,
// and views that have no profile or whose profile has gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/api/qv_com_profile.h"
#include "runtime/model/com_profile.h"
#include "shared/qv_api/qv_exports.h"
#include "tests/runtime/api/api_handles.h"
#include "tests/runtime/api/api_text.h"

namespace surpio::runtime::test {
namespace {

// The same text serves as the second driver's initial config and as the text loaded at index 0,
// and its size less the terminating NUL is the length the save export reports.
constexpr char kDriverConfig[] = "<serial_driver_configuration><port>/dev/ttyUSB0</port></serial_driver_configuration>";

// A view of the single default profile of a project of no group, with two
// driver and two protocol configurations.
class Profile : public ::testing::Test {
 protected:
  Profile() {
    // The reset leaves the project with one default profile, so GetCurrentProfile names that
    // profile.
    Project().ComProfiles().ResetToDefault(nullptr, nullptr);
    Model = Project().GetCurrentProfile();
    // Two entries in each list give valid indexes 0 and 1, which the clamping and out-of-range
    // cases rely on.
    Model->Drivers().AddConfig("first", "_a_", "");
    Model->Drivers().AddConfig("second", "_b_", kDriverConfig);
    Model->Protocols().AddConfig("first", "_c_", "");
    Model->Protocols().AddConfig("second", "_d_", "");
    View = std::make_unique<TQVComProfile>(Project(), Model);
    H = View->Handle();
  }
  TProjectEx& Project() { return *Wrapper->Project(); }

  // This member is declared first, so the project exists before the constructor body calls
  // Project(). It is also destroyed after View, so the view never outlives the project during
  // teardown.
  std::unique_ptr<TQVProject> Wrapper = LoneProject();
  TComProfile* Model = nullptr;
  std::unique_ptr<TQVComProfile> View;
  void* H = nullptr;
};

// In is passed to the setter and Out is what the getter must then report; the two differ where the
// export clamps or maps the code.
struct PropertyCase {
  const char* Name;
  bool (*Set)(void*, std::int32_t) noexcept;
  bool (*Get)(void*, std::int32_t*) noexcept;
  std::int32_t In;
  std::int32_t Out;
};

class ProfileProperties : public Profile, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(ProfileProperties, ReachTheProfile) {
  const PropertyCase& c = GetParam();
  EXPECT_TRUE(c.Set(H, c.In));
  // value starts at -99, so a getter that leaves its output untouched fails the comparison.
  std::int32_t value = -99;
  EXPECT_TRUE(c.Get(H, &value));
  EXPECT_EQ(value, c.Out);
}

// gtest names each instance after Name, so every Name must be unique and use only letters, digits
// and underscores. Of the flag values 1, 2 and -1, only 1 reads back as true, target mode 3 reads
// 0, driver index 7 clamps to 1 (the last of two configs) and -5 clamps to -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileProperties,
    ::testing::Values(
        PropertyCase{"fill_in", QVComProfileSetIQVComProfileDataFillIn, QVComProfileGetIQVComProfileDataFillIn, 64, 64},
        PropertyCase{"max_size", QVComProfileSetIQVComProfileMaxCollectionSize, QVComProfileGetIQVComProfileMaxCollectionSize, 512, 512},
        PropertyCase{"read_retries", QVComProfileSetIQVComProfileReadRetryCount, QVComProfileGetIQVComProfileReadRetryCount, 7, 7},
        PropertyCase{"write_retries", QVComProfileSetIQVComProfileWriteRetryCount, QVComProfileGetIQVComProfileWriteRetryCount, -3, -3},
        PropertyCase{"reconnect", QVComProfileSetIQVComProfileReconnectCount, QVComProfileGetIQVComProfileReconnectCount, 0, 0},
        PropertyCase{"slow_down", QVComProfileSetIQVComProfileThreadSlowDown, QVComProfileGetIQVComProfileThreadSlowDown, 15, 15},
        PropertyCase{"target_info_2_false", QVComProfileSetIQVComProfileReadTargetInfo, QVComProfileGetIQVComProfileReadTargetInfo, 2, 0},
        PropertyCase{"auto_switch", QVComProfileSetIQVComProfileAutoSwitchTargetMode, QVComProfileGetIQVComProfileAutoSwitchTargetMode, 1, 1},
        PropertyCase{"log", QVComProfileSetIQVComProfileLogCommunication, QVComProfileGetIQVComProfileLogCommunication, 1, 1},
        PropertyCase{"sort_minus1_false", QVComProfileSetIQVComProfileSortAppSegments, QVComProfileGetIQVComProfileSortAppSegments, -1, 0},
        PropertyCase{"mode_boot", QVComProfileSetIQVComProfileTargetMode, QVComProfileGetIQVComProfileTargetMode, 2, 2},
        PropertyCase{"mode_3_none", QVComProfileSetIQVComProfileTargetMode, QVComProfileGetIQVComProfileTargetMode, 3, 0},
        PropertyCase{"driver_clamped_up", QVComProfileSetIQVComProfileDriverIndex, QVComProfileGetIQVComProfileDriverIndex, 7, 1},
        PropertyCase{"driver_clamped_down", QVComProfileSetIQVComProfileDriverIndex, QVComProfileGetIQVComProfileDriverIndex, -5, -1},
        PropertyCase{"protocol", QVComProfileSetIQVComProfileProtocolIndex, QVComProfileGetIQVComProfileProtocolIndex, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Profile, ExpectedTargetNameIsAText) {
  ASSERT_TRUE(QVComProfileSetIQVComProfileExpectedTargetName(H, "Surpio Tesk"));
  EXPECT_EQ(Model->ExpectedTargetName(), "Surpio Tesk");
  // ReadText returns a marker text instead of the name if either call fails, the length changes
  // between the calls, or bytes are written past the text.
  EXPECT_EQ(ReadText([&](char* b, std::int32_t* l) {
              return QVComProfileGetIQVComProfileExpectedTargetName(H, b, l);
            }),
            "Surpio Tesk");
}

TEST_F(Profile, ConfigurationTextsByIndex) {
  std::int32_t ok = -1;
  EXPECT_TRUE(QVComProfileIQVComProfileLoadDriverConfig(H, 0, kDriverConfig, &ok));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(Model->Drivers()[0].Config(), kDriverConfig);
  // Index 2 lies past the two protocol configs, so the export still returns true but reports ok 0.
  EXPECT_TRUE(QVComProfileIQVComProfileLoadProtocolConfig(H, 2, kDriverConfig, &ok));
  EXPECT_EQ(ok, 0);  // outside the list: nothing changed
  EXPECT_EQ(Model->Protocols()[1].Config(), "");
  // This text is refused outright: the export returns false and the second driver keeps the text
  // it was created with.
  EXPECT_FALSE(QVComProfileIQVComProfileLoadDriverConfig(H, 1, "no element", &ok));
  EXPECT_EQ(Model->Drivers()[1].Config(), kDriverConfig);

  // First call: length and ok; the second repeats ok whatever index it names.
  std::int32_t length = 0;
  ASSERT_TRUE(QVComProfileIQVComProfileSaveDriverConfig(H, 1, nullptr, &length, &ok));
  EXPECT_EQ(length, static_cast<std::int32_t>(sizeof kDriverConfig - 1));
  EXPECT_EQ(ok, 1);
  // Eight '#' bytes against an asked length of 5 show that the export copies exactly five bytes,
  // "<seri", with no terminator.
  std::string buffer(8, '#');
  std::int32_t shorter = 5;
  ok = -1;
  ASSERT_TRUE(QVComProfileIQVComProfileSaveDriverConfig(H, 99, buffer.data(), &shorter, &ok));
  EXPECT_EQ(buffer, "<seri###");
  EXPECT_EQ(shorter, 5);
  EXPECT_EQ(ok, 1);
  // An index past the protocol list reports length 0 and ok 0 instead of failing.
  ASSERT_TRUE(QVComProfileIQVComProfileSaveProtocolConfig(H, 5, nullptr, &length, &ok));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(ok, 0);
}

TEST_F(Profile, AViewOfNoProfileReadsDefaultsAndChangesNothing) {
  void* none = nullptr;
  // Create gives a view bound to no profile. Its getters then report defaults, such as -1 for the
  // driver index and 0 for the collection size, and its setter succeeds while changing nothing.
  ASSERT_TRUE(QVComProfileCreate(&none));
  std::int32_t value = 99;
  EXPECT_TRUE(QVComProfileGetIQVComProfileDriverIndex(none, &value));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(QVComProfileGetIQVComProfileMaxCollectionSize(none, &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(QVComProfileSetIQVComProfileMaxCollectionSize(none, 5));
  std::int32_t ok = -1;
  // Config loads and saves need a profile, so both fail and leave ok at its sentinel -1.
  EXPECT_FALSE(QVComProfileIQVComProfileLoadDriverConfig(none, 0, "", &ok));
  EXPECT_EQ(ok, -1);
  std::int32_t length = -1;
  EXPECT_FALSE(QVComProfileIQVComProfileSaveDriverConfig(none, 0, nullptr, &length, &ok));
  EXPECT_EQ(ReadText([&](char* b, std::int32_t* l) {
              return QVComProfileGetIQVComProfileExpectedTargetName(none, b, l);
            }),
            "");
  EXPECT_TRUE(QVComProfileDestroy(none));
}

TEST_F(Profile, DestroyingAViewKeepsTheProfile) {
  ASSERT_TRUE(QVComProfileSetIQVComProfileReadRetryCount(H, 9));
  // release() hands the wrapper to the export, which frees it, so the fixture's unique_ptr must
  // not free it a second time.
  ASSERT_TRUE(QVComProfileDestroy(View.release()->Handle()));
  // The profile, and the value set through the view, stay with the project after the view is gone.
  EXPECT_EQ(Project().GetCurrentProfile(), Model);
  EXPECT_EQ(Model->ReadRetryCount(), 9);
}

TEST_F(Profile, AViewWhoseProfileHasGoneFails) {
  // Clearing the profile list leaves the view's pointer with no profile behind it.
  Project().ComProfiles().Clear();
  std::int32_t value = -1;
  EXPECT_FALSE(QVComProfileGetIQVComProfileReadRetryCount(H, &value));
  EXPECT_FALSE(QVComProfileSetIQVComProfileReadRetryCount(H, 1));
  // value keeps its sentinel, showing that the gone profile is detected rather than read.
  EXPECT_EQ(value, -1);
  // Destroying the wrapper still succeeds, using release() for the same reason as before.
  EXPECT_TRUE(QVComProfileDestroy(View.release()->Handle()));
}

}  // namespace
}  // namespace surpio::runtime::test
