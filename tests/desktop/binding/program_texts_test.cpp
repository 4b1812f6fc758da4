/*
 * Checks the program's fixed texts and folder rules: title, version and legal texts, the
 * executable's folder and library paths, tab index mapping, and how the configuration folder is
 * chosen. The folder comes from XDG_CONFIG_HOME, the home folder and the program's name. StartUp
 * creates that folder and, on failure, returns a message naming it. The StartUp fixture points
 * XDG_CONFIG_HOME into a temporary folder and restores the variable afterwards.
 */
#include "desktop/binding/program_texts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace surpio::desk::Helpers {
namespace {

namespace fs = std::filesystem;

TEST(ProgramTexts, TitlesVersionAndLibraryPaths) {
  EXPECT_EQ(ProgramTitle(), "Surpiodesk Tesk");
  // A word in parentheses, followed by four dot-separated numbers.
  EXPECT_TRUE(
      std::regex_match(VersionText(), std::regex(R"(\([A-Za-z0-9_]+\) \d+\.\d+\.\d+\.\d+)")))
      << VersionText();
  EXPECT_EQ(LegalText(), "");
  ASSERT_FALSE(ProgramDir().empty());
  EXPECT_EQ(ProgramDir().back(), '/');
  EXPECT_TRUE(fs::exists(ProgramDir() + "desktop_test"));
  // A library file is the name with a lib prefix and a .so suffix, in the program's folder.
  EXPECT_EQ(LibraryPath("prtkqs"), ProgramDir() + "libprtkqs.so");
  EXPECT_EQ(MainTabIndex(-3), -3);
  EXPECT_EQ(StatTabIndex(4), 4);
  // Tab 5 maps to 1; the other indexes tested pass through unchanged.
  EXPECT_EQ(StatTabIndex(5), 1);
  EXPECT_EQ(StatTabIndex(-1), -1);
}

TEST(ProgramTexts, ConfigFolderRule) {
  struct Case {
    std::string_view Xdg, Home, Folder;
  };
  for (const Case c : {Case{"/x/cfg", "/home/u", "/x/cfg/surpiodesk/"},
                       Case{"/x/cfg/", "/home/u", "/x/cfg/surpiodesk/"},
                       Case{"", "/home/u", "/home/u/.config/surpiodesk/"}, Case{"", "", ""}}) {
    // XDG_CONFIG_HOME wins, with or without a trailing slash, and a single slash is kept. Without
    // it, the home folder's .config is used; with neither, the result is empty. The last folder is
    // named after the program path's file name, as the start-up tests show with the test
    // executable.
    EXPECT_EQ(ConfigDirFor(c.Xdg, c.Home, "/opt/surpio/surpiodesk"), c.Folder) << c.Xdg;
  }
}

class StartUpFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per process, so test processes running at the same time do not share it.
    FRoot = fs::temp_directory_path() / ("surpio_desk_startup_" + std::to_string(::getpid()));
    fs::remove_all(FRoot);
    fs::create_directories(FRoot);
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) FSavedXdg = xdg;
  }
  void TearDown() override {
    if (FSavedXdg) {
      ::setenv("XDG_CONFIG_HOME", FSavedXdg->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(FRoot);
  }
  fs::path FRoot;
  std::optional<std::string> FSavedXdg;
};

TEST_F(StartUpFolders, WholePathIsCreated) {
  const std::string xdg = (FRoot / "a" / "b").string();
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  EXPECT_EQ(StartUp(), std::nullopt);
  EXPECT_EQ(ConfigDir(), xdg + "/desktop_test/");
  EXPECT_EQ(WorkDir(), ConfigDir());
  EXPECT_EQ(SettingsFileName(), ConfigDir() + "surpiodesk.xml");
  EXPECT_TRUE(fs::is_directory(ConfigDir()));
}

TEST_F(StartUpFolders, FolderThatCannotBeMadeIsNamedInTheMessage) {
  // A plain file stands where a folder is needed, so no folder below it can be created.
  std::ofstream(FRoot / "file") << "x";
  const std::string xdg = (FRoot / "file" / "cfg").string();
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  const std::optional<std::string> error = StartUp();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(xdg + "/desktop_test/"), std::string::npos) << *error;
}

}  // namespace
}  // namespace surpio::desk::Helpers
