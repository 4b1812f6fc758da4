// The loader's settings text.

#include "plugins/dbgsym_elf/loader_settings.h"

#include <gtest/gtest.h>

namespace surpio::dbgsym {
namespace {

// A key with an integer replaces its field and a missing key keeps its old value; text that is not
// an integer is ignored.
TEST(LoaderSettings, LoadsPresentKeysAndKeepsTheRest) {
  TLoaderSettings settings{1, 0};
  EXPECT_TRUE(LoadSettings(
      "<elf_dwarf_debug_info_settings><symbol_type>2</symbol_type></elf_dwarf_debug_info_settings>",
      settings));
  EXPECT_EQ(settings.show_empty_units, 1);
  EXPECT_EQ(settings.symbol_type, 2);

  EXPECT_TRUE(LoadSettings(
      "<elf_dwarf_debug_info_settings><symbol_type>x</symbol_type></elf_dwarf_debug_info_settings>",
      settings));
  EXPECT_EQ(settings.symbol_type, 2);  // no integer: kept
  EXPECT_TRUE(
      LoadSettings("<elf_dwarf_debug_info_settings><symbol_type>258</symbol_type></"
                   "elf_dwarf_debug_info_settings>",
                   settings));
  // 258 is 256 + 2, so keeping only the low byte stores 2.
  EXPECT_EQ(settings.symbol_type, 2);  // the low byte of 258
}

// A wrong root element or text that is not XML returns false and changes neither field.
TEST(LoaderSettings, RefusesOtherRootsAndNonXml) {
  TLoaderSettings settings{1, 1};
  EXPECT_FALSE(
      LoadSettings("<other_settings><symbol_type>2</symbol_type></other_settings>", settings));
  EXPECT_FALSE(LoadSettings("plain text", settings));
  EXPECT_EQ(settings.show_empty_units, 1);
  EXPECT_EQ(settings.symbol_type, 1);
}

// The saved text holds the root element and both keys, and loading it into {9, 9} restores both
// fields.
TEST(LoaderSettings, SavesBothKeysAndReadsThemBack) {
  const std::string text = SaveSettings(TLoaderSettings{0, 0});
  EXPECT_NE(text.find("<elf_dwarf_debug_info_settings>"), std::string::npos);
  EXPECT_NE(text.find("<show_empty_units>0</show_empty_units>"), std::string::npos);
  EXPECT_NE(text.find("<symbol_type>0</symbol_type>"), std::string::npos);
  TLoaderSettings read{9, 9};
  EXPECT_TRUE(LoadSettings(SaveSettings(TLoaderSettings{1, 2}), read));
  EXPECT_EQ(read.show_empty_units, 1);
  EXPECT_EQ(read.symbol_type, 2);
}

}  // namespace
}  // namespace surpio::dbgsym
