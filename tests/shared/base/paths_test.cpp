/*
 * Checks the path helpers. ExtractDir keeps everything up to the last slash or backslash. SamePath
 * treats the two separators alike but counts letter case and trailing separators. The metadata
 * helpers append fixed subfolders to a project folder.
 */
#include "shared/base/paths.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(Paths, ExtractDir) {
  EXPECT_EQ(ExtractDir("/usr/lib/libx.so"), "/usr/lib/");
  EXPECT_EQ(ExtractDir("C:\\a\\b.xml"), "C:\\a\\");
  EXPECT_EQ(ExtractDir("/a\\b/c"), "/a\\b/");
  EXPECT_EQ(ExtractDir("name.xml"), "");
  EXPECT_EQ(ExtractDir("/"), "/");
  EXPECT_EQ(ExtractDir(""), "");
}

TEST(Paths, SamePathNormalisesSeparatorsButNotCase) {
  EXPECT_TRUE(SamePath("/p/lib/a.so", "/p/lib/a.so"));
  EXPECT_TRUE(SamePath("/p\\lib/a.so", "\\p/lib\\a.so"));
  EXPECT_FALSE(SamePath("/p/A.so", "/p/a.so"));
  EXPECT_FALSE(SamePath("/p/a.so", "/p/a.so/"));
  EXPECT_FALSE(SamePath("/p/a", "/p/b"));
  EXPECT_TRUE(SamePath("", ""));
}

TEST(Paths, MetadataFolders) {
  EXPECT_EQ(DebugInfoFolder("/proj/"), "/proj/metadata/debug_info/");
  EXPECT_EQ(ResourcesFolder("/proj/"), "/proj/metadata/resources/");
  // The window item subfolder depends on the kind number: kind 5 maps to chart and kind 3 to
  // target_info.
  EXPECT_EQ(WindowItemFolder("/proj/", 5), "/proj/metadata/chart/");
  EXPECT_EQ(WindowItemFolder("/proj/", 3), "/proj/metadata/target_info/");
}

}  // namespace
}  // namespace surpio::shared
