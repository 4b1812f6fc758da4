/*
 * Checks the name tables for window item kinds, edit modes and pack formats, and the fallback each
 * lookup returns for a value or name it does not know.
 */
#include "shared/base/window_item_names.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(WindowItemNames, KindNamesAndFolders) {
  // Kinds 0 to 10 except 7 have names that map back; a failed lookup would return the fallback 99.
  for (std::uint8_t kind = 0; kind <= 10; ++kind) {
    if (kind == 7) continue;
    EXPECT_EQ(WindowKindFromName(WindowKindToName(kind), 99), kind);
  }
  EXPECT_EQ(WindowKindToName(7), "");
  EXPECT_EQ(WindowKindToName(11), "");
  EXPECT_EQ(WindowKindToName(3), "target_info");
  EXPECT_EQ(WindowKindFromName("", 42), 42);       // kind 7's missing name matches nothing
  EXPECT_EQ(WindowKindFromName("Chart", 42), 42);  // letter case counts
  // Only some kinds have a folder; kind 8 and values outside the table give an empty name.
  EXPECT_EQ(WindowKindFolderName(4), "tables");
  EXPECT_EQ(WindowKindFolderName(5), "charts");
  EXPECT_EQ(WindowKindFolderName(6), "desktops");
  EXPECT_EQ(WindowKindFolderName(9), "scripts");
  EXPECT_EQ(WindowKindFolderName(8), "");
  EXPECT_EQ(WindowKindFolderName(200), "");
}

TEST(WindowItemNames, EditModesAndPackFormatsFallBack) {
  EXPECT_EQ(EditModeToName(0), "no_edit");
  EXPECT_EQ(EditModeToName(1), "edit_value");
  EXPECT_EQ(EditModeToName(7), "edit_all");
  EXPECT_EQ(EditModeFromName("no_edit"), 0);
  EXPECT_EQ(EditModeFromName("edit_value"), 1);
  // Unknown and wrong-case edit mode names fall back to mode 2, while unknown pack format names
  // give 0.
  EXPECT_EQ(EditModeFromName("whatever"), 2);
  EXPECT_EQ(EditModeFromName("NO_EDIT"), 2);
  EXPECT_EQ(PackFormatToName(1), "lzo");
  EXPECT_EQ(PackFormatToName(2), "zlib");
  EXPECT_EQ(PackFormatToName(3), "none");
  EXPECT_EQ(PackFormatFromName("zlib"), 2);
  EXPECT_EQ(PackFormatFromName("lzo"), 1);
  EXPECT_EQ(PackFormatFromName("ZLIB"), 0);
}

}  // namespace
}  // namespace surpio::shared
