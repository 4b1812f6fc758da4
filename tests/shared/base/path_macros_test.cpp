/*
 * Checks ExpandPathMacros. It replaces ${PROJ_DIR}, ${PROJ_GROUP_DIR} and ${TOOLSET_DIR} by the
 * given folders, dropping one trailing slash or backslash from the folder. Names are case
 * sensitive. Unknown or unclosed macros and lone dollars vanish, and $$ yields one dollar.
 */
#include "shared/base/path_macros.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

struct MacroCase {
  std::string_view Name;
  std::string_view Path;
  std::string_view Expanded;
};

class ExpandPathMacrosTest : public ::testing::TestWithParam<MacroCase> {};

TEST_P(ExpandPathMacrosTest, Expands) {
  const auto& c = GetParam();
  // Arguments after the path are the group, project and toolset folders, in that order.
  EXPECT_EQ(ExpandPathMacros(c.Path, "/g/", "/p/", "/t\\"), c.Expanded);
}

// Each case's Name becomes its test name through the lambda below.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandPathMacrosTest,
    ::testing::Values(MacroCase{"ProjectDir", "${PROJ_DIR}/x", "/p/x"},
                      MacroCase{"GroupDir", "${PROJ_GROUP_DIR}/a.so", "/g/a.so"},
                      MacroCase{"ToolsetBackslash", "${TOOLSET_DIR}/libx.so", "/t/libx.so"},
                      MacroCase{"NameCaseCounts", "${proj_dir}/x", "/x"},
                      MacroCase{"UnknownName", "${HOME}/x", "/x"},
                      MacroCase{"LoneDollarVanishes", "a$b", "ab"},
                      MacroCase{"DoubleDollar", "a$$b", "a$b"},
                      MacroCase{"DoubleDollarThenMacro", "$${PROJ_DIR}", "$/p"},
                      MacroCase{"UnclosedAtEnd", "/a/${PROJ_DIR", "/a/"},
                      MacroCase{"PlainBraces", "{x}", "{x}"},
                      MacroCase{"DollarInsideMacro", "${PROJ$_DIR}/x", "$/p/x"},
                      MacroCase{"TwoMacros", "${PROJ_DIR}${PROJ_GROUP_DIR}", "/p/g"},
                      MacroCase{"NoMacros", "/usr/lib/libz.so", "/usr/lib/libz.so"}),
    [](const auto& info) { return std::string{info.param.Name}; });

TEST(ExpandPathMacros, EmptyFolderMakesTheMacroVanish) {
  EXPECT_EQ(ExpandPathMacros("${PROJ_DIR}/x", "", "", ""), "/x");
  // Only the last separator character of the folder is dropped, so "/" leaves nothing while "//"
  // still leaves one slash.
  EXPECT_EQ(ExpandPathMacros("${PROJ_DIR}x", "", "/", ""), "x");  // only one separator removed
  EXPECT_EQ(ExpandPathMacros("${PROJ_DIR}x", "", "//", ""), "/x");
}

}  // namespace
}  // namespace surpio::shared
