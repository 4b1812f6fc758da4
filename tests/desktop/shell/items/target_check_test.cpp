/*
 * Checks JudgeTarget, which sorts a target by its valid flag, its logged-on flag and its name into
 * Tesk, Bootloader or Incompatible. It also checks TLegacy::ShowBootloaderVersion, which gives a
 * type and version text only for bootloader names.
 */
#include "desktop/shell/items/target_check.h"

#include <gtest/gtest.h>

#include "desktop/shell/items/legacy.h"

namespace surpio::desk {
namespace {

struct TJudgeCase {
  const char* Name;
  std::int32_t Valid;
  std::int32_t LoggedOn;
  const char* Target;
  TTargetKind Kind;
};

class TargetCheck : public ::testing::TestWithParam<TJudgeCase> {};

TEST_P(TargetCheck, Judges) {
  const TJudgeCase& c = GetParam();
  EXPECT_EQ(JudgeTarget(c.Valid, c.LoggedOn, c.Target), c.Kind);
}

// By these cases a Tesk name only has to start with "Surpio Tesk", with the exact case and nothing
// before it. A bootloader name must match whole, in either capital of its second word. Both flags
// must be exactly 1, so 2 is refused like 0.
INSTANTIATE_TEST_SUITE_P(
    Names, TargetCheck,
    ::testing::Values(TJudgeCase{"Tesk", 1, 1, "Surpio Tesk 3", TTargetKind::Tesk},
                      TJudgeCase{"TeskBare", 1, 1, "Surpio Tesk", TTargetKind::Tesk},
                      TJudgeCase{"BootLower", 1, 1, "STK bootloader", TTargetKind::Bootloader},
                      TJudgeCase{"BootUpper", 1, 1, "STK Bootloader", TTargetKind::Bootloader},
                      TJudgeCase{"BootLonger", 1, 1, "STK Bootloader 2", TTargetKind::Incompatible},
                      TJudgeCase{"NameLater", 1, 1, "x Surpio Tesk", TTargetKind::Incompatible},
                      TJudgeCase{"CaseDiffers", 1, 1, "surpio tesk 3", TTargetKind::Incompatible},
                      TJudgeCase{"Empty", 1, 1, "", TTargetKind::Incompatible},
                      TJudgeCase{"NotValid", 0, 1, "Surpio Tesk 3", TTargetKind::Incompatible},
                      TJudgeCase{"NotLoggedOn", 1, 0, "STK Bootloader", TTargetKind::Incompatible},
                      TJudgeCase{"FlagNotOne", 2, 1, "Surpio Tesk 3", TTargetKind::Incompatible}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BootloaderVersion, BothSpellingsShowBootAndTheVersion) {
  for (const char* name : {"STK bootloader", "STK Bootloader"}) {
    // Major 2 and minor 11 come out as "2.11", with the minor number printed as it stands.
    const auto shown = TLegacy::ShowBootloaderVersion(name, 2, 11);
    ASSERT_TRUE(shown) << name;
    EXPECT_EQ(shown->Type, "BOOT");
    EXPECT_EQ(shown->Version, "2.11");
  }
  // A name that is not a bootloader gives an empty result, so the caller shows no version.
  EXPECT_FALSE(TLegacy::ShowBootloaderVersion("Surpio Tesk 3", 2, 11));
}

}  // namespace
}  // namespace surpio::desk
