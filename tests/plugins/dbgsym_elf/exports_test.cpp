// The loader library through the plug-in host: its descriptive
// exports, handles, settings, loads and log callback.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "shared/plugin_host/plugin_debug_info.h"
#include "shared/plugin/utf16.h"

namespace surpio::dbgsym::test {
namespace {

using plugin_host::TPluginDebugInfo;

// Path to the built plug-in library; each test's host object loads it from here, and SetUp stops
// the test with the host's load error when that fails.
const std::string kLibrary = std::string(SURPIO_BIN_DIR) + "/libdbgsym_elf.so";
const std::string kFixture = std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/meter_dwarf4.elf";

// Writes a short text file with no ELF magic into the test temp directory, so loads and Test get a
// file that exists but must be refused as a format error; every call rewrites the same path.
std::string TextFile() {
  const std::string path = ::testing::TempDir() + "/dbgsym_not_elf.txt";
  std::ofstream(path) << "no ELF here\n";
  return path;
}

// Gives each test a fresh host object over the library and records every handle from Open, so
// TearDown can close them even when an assertion ends the test early.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FPlugin.Loaded()) << FPlugin.LoadError(); }
  void TearDown() override {
    // Results are ignored because a test may already have closed a recorded handle, and a second
    // Close returns false.
    for (void* handle : FHandles) (void)FPlugin.Close(handle);
    // The default object is the library's: put it back for the next test.
    EXPECT_TRUE(FPlugin.PropLoad(nullptr, Settings(0, 0)));
  }
  // Records the handle for TearDown before returning it, so a test never closes the handles it
  // opens this way.
  void* Open() {
    void* handle = nullptr;
    EXPECT_TRUE(FPlugin.Open(handle));
    FHandles.push_back(handle);
    return handle;
  }
  // Builds settings XML under the root element the library accepts, with both keys; Settings(1, 2)
  // gives show_empty_units 1 and symbol_type 2.
  static std::string Settings(int showEmptyUnits, int symbolType) {
    return "<elf_dwarf_debug_info_settings><show_empty_units>" + std::to_string(showEmptyUnits) +
           "</show_empty_units><symbol_type>" + std::to_string(symbolType) +
           "</symbol_type></elf_dwarf_debug_info_settings>";
  }
  // A null handle saves the library's default settings object instead of a handle's copy.
  std::string Saved(void* handle) {
    std::string xml;
    EXPECT_TRUE(FPlugin.PropSave(handle, xml));
    return xml;
  }
  // The Load export takes a UTF-16 path, so the UTF-8 test path is converted first; the export's
  // result code is returned unchanged.
  std::uint32_t Load(void* handle, const std::string& file) {
    const std::u16string name = shared::Utf8ToUtf16(file);
    return FPlugin.DebugInfoEntries().Load(handle, name.c_str());
  }

  TPluginDebugInfo FPlugin{kLibrary};
  std::vector<void*> FHandles;
};

// The host reports the cached description, id and flags and interface version 1, and sees each
// optional common entry as a null pointer because the library does not export it.
TEST_F(Exports, DescribeALoaderWithoutOptionalExports) {
  EXPECT_EQ(FPlugin.GetCachedDescription(), "ELF (DWARF 4)");
  EXPECT_EQ(FPlugin.GetCachedId(), "_899DB029_F6F7_4D1B_8AD1_45B32BC10A92_");
  EXPECT_EQ(FPlugin.Flags(), 0x10004u);
  const auto& entries = FPlugin.CommonEntries();
  ASSERT_NE(entries.GetIntfVersion, nullptr);
  EXPECT_EQ(entries.GetIntfVersion(), 1);
  EXPECT_EQ(entries.LocalizationLoad, nullptr);
  EXPECT_EQ(entries.LocalizationSave, nullptr);
  EXPECT_EQ(entries.PropGet, nullptr);
  EXPECT_EQ(entries.PropSet, nullptr);
  EXPECT_EQ(entries.SetProgressCallback, nullptr);
  // The flags offer a configuration call that always declines.
  EXPECT_FALSE(FPlugin.PropConfig(nullptr, 0));
  EXPECT_FALSE(FPlugin.PropConfig(Open(), 0));
}

// A pointer that Open did not return is refused by every handle-taking call, and a real handle
// closes exactly once, after which Get returns null for it; this handle is not in FHandles, so
// TearDown does not close it again.
TEST_F(Exports, HandlesAreCheckedAndClosedOnce) {
  void* handle = nullptr;
  ASSERT_TRUE(FPlugin.Open(handle));
  int notAHandle = 0;
  EXPECT_FALSE(FPlugin.Close(&notAHandle));
  EXPECT_FALSE(FPlugin.SetCallbackTarget(&notAHandle, nullptr));
  EXPECT_EQ(Load(&notAHandle, kFixture), shared::kDebugInfoLoadBadHandle);
  EXPECT_EQ(FPlugin.DebugInfoEntries().Get(&notAHandle), nullptr);
  EXPECT_TRUE(FPlugin.Close(handle));
  EXPECT_FALSE(FPlugin.Close(handle));
  EXPECT_EQ(FPlugin.DebugInfoEntries().Get(handle), nullptr);
}

// PropLoad on the null handle changes the defaults that later Open calls start from, while handles
// opened earlier keep their own settings.
TEST_F(Exports, DefaultSettingsReachHandlesOpenedLater) {
  void* before = Open();
  EXPECT_EQ(Saved(before), Saved(nullptr));
  EXPECT_NE(Saved(before).find("<show_empty_units>0</show_empty_units>"), std::string::npos);
  EXPECT_NE(Saved(before).find("<symbol_type>0</symbol_type>"), std::string::npos);

  EXPECT_TRUE(FPlugin.PropLoad(nullptr, Settings(1, 2)));
  void* after = Open();
  EXPECT_NE(Saved(after).find("<symbol_type>2</symbol_type>"), std::string::npos);
  EXPECT_NE(Saved(after).find("<show_empty_units>1</show_empty_units>"), std::string::npos);
  // The earlier handle still has symbol_type 0, so the new defaults reach only handles opened
  // after them.
  EXPECT_NE(Saved(before).find("<symbol_type>0</symbol_type>"), std::string::npos);

  // A wrong root element or text that is not XML is refused and leaves the handle's settings as
  // they were.
  EXPECT_FALSE(FPlugin.PropLoad(before, "<other><symbol_type>1</symbol_type></other>"));
  EXPECT_FALSE(FPlugin.PropLoad(before, "no xml"));
  EXPECT_NE(Saved(before).find("<symbol_type>0</symbol_type>"), std::string::npos);
}

// Get stays null after each failed load and returns tables only once a load succeeds; the fixture
// gives tables of version 2 with two units.
TEST_F(Exports, LoadResultsAndTables) {
  void* handle = Open();
  // The file "x" does not exist, yet the result is a bad handle rather than a missing file, so the
  // handle is checked first.
  EXPECT_EQ(FPlugin.DebugInfoEntries().Load(nullptr, u"x"), shared::kDebugInfoLoadBadHandle);
  EXPECT_EQ(Load(handle, "/nonexistent/firmware.elf"), shared::kDebugInfoLoadFileMissing);
  EXPECT_EQ(Load(handle, TextFile()), shared::kDebugInfoLoadFormatError);
  EXPECT_EQ(FPlugin.Get(handle), nullptr);

  ASSERT_EQ(Load(handle, kFixture), shared::kDebugInfoLoadOk);
  shared::TDebugInfoTables* tables = FPlugin.Get(handle);
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->Version, 2u);
  EXPECT_EQ(tables->UnitCount, 2u);

  // A failed load drops the tables of the one before.
  EXPECT_EQ(Load(handle, TextFile()), shared::kDebugInfoLoadFormatError);
  EXPECT_EQ(FPlugin.Get(handle), nullptr);

  // symbol_type 2 lists only constants.
  EXPECT_TRUE(FPlugin.PropLoad(handle,
                               "<elf_dwarf_debug_info_settings><symbol_type>2</symbol_type>"
                               "</elf_dwarf_debug_info_settings>"));
  ASSERT_EQ(Load(handle, kFixture), shared::kDebugInfoLoadOk);
  tables = FPlugin.Get(handle);
  // Counts symbols across every unit; with symbol_type 2 the fixture holds four, and each must be
  // flagged Constant.
  std::uint32_t listed = 0;
  for (std::uint32_t u = 0; u < tables->UnitCount; ++u) {
    const shared::TDebugInfoUnit unit = tables->Units[u];
    for (std::uint32_t s = 0; s < unit.SymbolCount; ++s, ++listed)
      EXPECT_EQ(unit.Symbols[s].Constant, 1u);
  }
  EXPECT_EQ(listed, 4u);
}

TEST_F(Exports, TestNeedsALiveHandleAndTheElfMagic) {
  // Converts the path to UTF-16 as the Test export needs and passes the handle unchanged, so a
  // null handle can be tried.
  const auto test = [&](void* handle, const std::string& file) {
    const std::u16string name = shared::Utf8ToUtf16(file);
    return FPlugin.CommonEntries().Test(handle, name.c_str());
  };
  void* handle = Open();
  // A good file is still refused when the handle is null.
  EXPECT_FALSE(test(nullptr, kFixture));
  EXPECT_TRUE(test(handle, kFixture));
  EXPECT_FALSE(test(handle, TextFile()));
  EXPECT_FALSE(test(handle, "/nonexistent/firmware.elf"));
}

// The lambda captures nothing; it reaches the local TLog only through the target pointer given to
// SetCallbackTarget, which the library passes back as the first argument.
TEST_F(Exports, LogMessagesReachTheCallbackWithItsTarget) {
  struct TLog {
    std::vector<std::pair<int, std::string>> Lines;
  } log;
  void* handle = Open();
  ASSERT_TRUE(FPlugin.SetCallbackTarget(handle, &log));
  ASSERT_TRUE(
      FPlugin.SetLogCallback(handle, [](void* target, std::uint8_t level, const char16_t* text) {
        static_cast<TLog*>(target)->Lines.emplace_back(level, shared::Utf16ToUtf8(text));
      }));
  // The DWARF 5 build fails with a format error and sends exactly one line, at level 1, that names
  // the version.
  EXPECT_EQ(Load(handle, std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/meter_dwarf5.elf"),
            shared::kDebugInfoLoadFormatError);
  ASSERT_EQ(log.Lines.size(), 1u);
  EXPECT_EQ(log.Lines[0].first, 1);
  EXPECT_NE(log.Lines[0].second.find("DWARF version 5"), std::string::npos);

  ASSERT_TRUE(FPlugin.SetLogCallback(handle, nullptr));  // logging off
  EXPECT_EQ(Load(handle, std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/meter_dwarf5.elf"),
            shared::kDebugInfoLoadFormatError);
  // With the callback cleared, the same failing load adds no line.
  EXPECT_EQ(log.Lines.size(), 1u);
}

}  // namespace
}  // namespace surpio::dbgsym::test
