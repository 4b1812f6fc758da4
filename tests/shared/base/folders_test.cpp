/*
 * Tests the folder helpers: the pure rule that builds the user config folder from XDG_CONFIG_HOME,
 * HOME and the executable path; creating nested folders with owner-only permissions; and the
 * process-level folders taken from the running executable and environment. On-disk tests work in a
 * per-process, per-test folder under the temp directory, which is removed before and after each
 * test.
 */
#include "shared/base/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shared/base/paths.h"

namespace surpio::shared {
namespace {

namespace fs = std::filesystem;

TEST(Folders, UserConfigFolderRule) {
  struct Case {
    std::string_view Xdg, Home, Exe, Folder;
  };
  // As the cases show, an absolute XDG value is used, otherwise HOME/.config. A relative XDG value
  // is ignored, and only the last extension of the executable name is dropped, except a leading
  // dot. An empty or relative HOME without a usable XDG value, or an empty executable path, gives
  // an empty string.
  for (const Case c :
       {Case{"/x/cfg", "/home/u", "/opt/app/surpiodesk", "/x/cfg/surpiodesk/"},
        Case{"/x/cfg/", "/home/u", "/opt/app/surpiodesk", "/x/cfg/surpiodesk/"},
        Case{"", "/home/u", "/opt/app/surpiodesk", "/home/u/.config/surpiodesk/"},
        Case{"relative/cfg", "/home/u/", "/a/tool.bin", "/home/u/.config/tool/"},
        Case{"", "/home/u", "/a/.hidden", "/home/u/.config/.hidden/"},
        Case{"", "/home/u", "/a/x.tar.gz", "/home/u/.config/x.tar/"}, Case{"", "", "/a/b", ""},
        Case{"", "home", "/a/b", ""}, Case{"/x", "/home/u", "", ""}}) {
    EXPECT_EQ(UserConfigFolderFor(c.Xdg, c.Home, c.Exe), c.Folder) << c.Xdg << " | " << c.Home;
  }
}

class FoldersOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep concurrent runs and separate tests from sharing one folder.
    FRoot = fs::temp_directory_path() /
            ("surpio_base_folders_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FRoot);
  }
  void TearDown() override { fs::remove_all(FRoot); }
  fs::path FRoot;
};

TEST_F(FoldersOnDisk, ForceFoldersCreatesParentsForTheOwnerOnly) {
  const std::string folder = (FRoot / "a" / "b" / "c").string() + "/";
  ASSERT_TRUE(ForceFolders(folder));
  EXPECT_TRUE(fs::is_directory(folder));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // Only the owner permission bits are set.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(ForceFolders(folder));  // existing is fine

  const fs::path file = FRoot / "file";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // A path under a regular file cannot be created, and an empty path fails too.
  EXPECT_FALSE(ForceFolders((file / "sub").string()));
  EXPECT_FALSE(ForceFolders(""));
}

TEST_F(FoldersOnDisk, ProcessFoldersFollowTheExecutableAndEnvironment) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(fs::exists(exe));
  EXPECT_EQ(AppFolder(), ExtractDir(exe));

  // The first call fixes the folder; nothing else in this process asks for it before.
  ASSERT_EQ(::setenv("XDG_CONFIG_HOME", FRoot.c_str(), 1), 0);
  // The expected folder is the XDG value, then the executable's stem, then a trailing slash,
  // matching the rule tested above.
  const std::string expected = FRoot.string() + "/" + fs::path(exe).stem().string() + "/";
  EXPECT_EQ(UserConfigFolder(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  // The runtime settings folder is the runtime subfolder of the config folder.
  EXPECT_EQ(RuntimeSettingsFolder(), expected + "runtime/");
}

}  // namespace
}  // namespace surpio::shared
