// The edge helper at a real C edge: a library built with it, loaded through
// the plug-in host, keeps a bad handle and a body that threw apart.

#include "shared/plugin/guarded.h"

#include <gtest/gtest.h>

#include "shared/plugin_host/plugin_debug_info.h"

namespace surpio::shared {
namespace {

class GuardedEdge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FPlugin.Loaded()) << FPlugin.LoadError();
    ASSERT_TRUE(FPlugin.Open(FHandle));
  }
  void TearDown() override { EXPECT_TRUE(FPlugin.Close(FHandle)); }

  [[nodiscard]] std::uint32_t Load(void* handle, const char16_t* name) const {
    return FPlugin.DebugInfoEntries().Load(handle, name);
  }

  plugin_host::TPluginDebugInfo FPlugin{SURPIO_GUARDED_FIXTURE};
  void* FHandle = nullptr;
};

TEST_F(GuardedEdge, AThrowingBodyIsAnExceptionNotABadHandle) {
  EXPECT_EQ(Load(FHandle, u"firmware.elf"), kDebugInfoLoadOk);
  EXPECT_EQ(Load(FHandle, u"throw.elf"), kDebugInfoLoadException);
  int foreign = 0;
  EXPECT_EQ(Load(&foreign, u"firmware.elf"), kDebugInfoLoadBadHandle);
  EXPECT_EQ(Load(nullptr, u"firmware.elf"), kDebugInfoLoadBadHandle);
  // The instance is still live and works after its body threw.
  EXPECT_EQ(Load(FHandle, u"firmware.elf"), kDebugInfoLoadOk);
  EXPECT_NE(FPlugin.Get(FHandle), nullptr);
}

TEST_F(GuardedEdge, ABooleanExportGivesFalseForBoth) {
  EXPECT_TRUE(FPlugin.PropLoad(nullptr, "<x/>"));
  EXPECT_FALSE(FPlugin.PropLoad(nullptr, "throw"));
  int foreign = 0;
  EXPECT_FALSE(FPlugin.PropLoad(&foreign, "<x/>"));
  EXPECT_TRUE(FPlugin.PropLoad(FHandle, "<x/>"));
}

}  // namespace
}  // namespace surpio::shared
