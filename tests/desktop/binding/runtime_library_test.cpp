#include "desktop/binding/runtime_library.h"

#include <gtest/gtest.h>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "shared/base/error.h"
#include "tests/desktop/binding/stub_library.h"

namespace surpio::desk {
namespace {

using test::LoaderCalls;

// Whether the library at path is still mapped into the process.
bool StillOpen(const std::string& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

class RuntimeLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    UnloadRuntimeLibrary();
    LoaderCalls().Clear();
  }
  void TearDown() override { UnloadRuntimeLibrary(); }
};

struct LoadCase {
  const char* Name;
  const char* Path;
  bool Result;
  std::size_t Bound;         // entries holding an address afterwards
  std::size_t SymbolsAsked;  // dlsym calls, GetLibGUID included
};

class RuntimeLibraryLoad : public RuntimeLibrary, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(RuntimeLibraryLoad, BindsOnlyAMatchingCompleteLibrary) {
  const LoadCase& c = GetParam();
  EXPECT_EQ(LoadRuntimeLibrary(c.Path), c.Result);
  EXPECT_EQ(RuntimeLibraryComplete(), c.Result);
  EXPECT_EQ(BoundEntryCount(), c.Bound);
  ASSERT_EQ(LoaderCalls().Symbols.size(), c.SymbolsAsked);
  if (c.SymbolsAsked > 0) {
    EXPECT_EQ(LoaderCalls().Symbols[0], "GetLibGUID");
  }
  // Each export is asked for in manifest order, by its exact name.
  for (std::size_t i = 1; i < c.SymbolsAsked; ++i) {
    EXPECT_EQ(LoaderCalls().Symbols[i], shared::qv::kExportNames[i - 1]) << i;
  }
  // A library that was opened stays open after a failure, until unloaded.
  const bool opened = std::string(c.Name) != "missing_path";
  EXPECT_EQ(StillOpen(c.Path), opened);
  UnloadRuntimeLibrary();
  EXPECT_EQ(BoundEntryCount(), 0u);
  EXPECT_FALSE(StillOpen(c.Path));
}

INSTANTIATE_TEST_SUITE_P(
    Stubs, RuntimeLibraryLoad,
    ::testing::Values(LoadCase{"good", SURPIO_STUB_GOOD, true, 214, 215},
                      LoadCase{"tag_lower_case", SURPIO_STUB_TAG_LOWER, false, 0, 1},
                      LoadCase{"tag_in_braces", SURPIO_STUB_TAG_BRACES, false, 0, 1},
                      LoadCase{"tag_trailing_blank", SURPIO_STUB_TAG_BLANK, false, 0, 1},
                      LoadCase{"missing_last_export", SURPIO_STUB_MISSING_LAST, false, 213, 215},
                      LoadCase{"no_GetLibGUID", SURPIO_STUB_NO_GUID, false, 0, 1},
                      LoadCase{"missing_path", "/nonexistent/libqv_runtime.so", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RuntimeLibrary, GoodStubEntriesAreTheStubsFunctions) {
  ASSERT_TRUE(LoadRuntimeLibrary(SURPIO_STUB_GOOD));
  void* library = ::dlopen(SURPIO_STUB_GOOD, RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  for (std::size_t i = 0; i < kEntryCount; ++i) {
    const std::string name(shared::qv::kExportNames[i]);
    EXPECT_EQ(BoundEntry(static_cast<TExportId>(i)), ::dlsym(library, name.c_str())) << name;
  }
  ::dlclose(library);
}

TEST_F(RuntimeLibrary, SecondLoadKeepsTheOpenLibraryWhateverThePath) {
  ASSERT_TRUE(LoadRuntimeLibrary(SURPIO_STUB_GOOD));
  LoaderCalls().Clear();
  EXPECT_TRUE(LoadRuntimeLibrary("/nonexistent/libqv_runtime.so"));
  EXPECT_TRUE(LoaderCalls().Opened.empty());
  EXPECT_EQ(LoaderCalls().Symbols.size(), 215u);  // the tag and the exports again
  EXPECT_EQ(BoundEntryCount(), 214u);
}

TEST_F(RuntimeLibrary, UnloadWithoutLibraryOrTwiceIsHarmless) {
  UnloadRuntimeLibrary();
  ASSERT_TRUE(LoadRuntimeLibrary(SURPIO_STUB_GOOD));
  UnloadRuntimeLibrary();
  UnloadRuntimeLibrary();
  EXPECT_FALSE(RuntimeLibraryComplete());
  EXPECT_EQ(BoundEntryCount(), 0u);
  EXPECT_FALSE(StillOpen(SURPIO_STUB_GOOD));
}

// A library bound but for its last export is never called: every wrapper
// method gives its empty value, and the stub records no call.
TEST_F(RuntimeLibrary, PartlyBoundLibraryIsNeverCalled) {
  ASSERT_FALSE(LoadRuntimeLibrary(SURPIO_STUB_MISSING_LAST));
  ASSERT_EQ(BoundEntryCount(), 213u);
  test::TStubControl stub(SURPIO_STUB_MISSING_LAST);
  stub.Reset();
  {
    TQVProjectGroup group(kNewRuntimeObject);
    EXPECT_EQ(group.Handle(), nullptr);
    EXPECT_EQ(group.AddProject(), nullptr);
    EXPECT_NO_THROW(group.RunPeriodic());
    TQVDataItem item(kNewRuntimeObject);
    EXPECT_EQ(item.GetValue(), 0.0);
    EXPECT_EQ(item.GetValueAsInt(), 0);
    EXPECT_EQ(item.GetTitle(), "");
    EXPECT_NO_THROW(item.SetTitle("x"));
    // Wrapping the null handle a method gave is refused, never a silent Create.
    EXPECT_THROW(TQVProject project(group.AddProject()), shared::InvalidArgument);
  }
  EXPECT_TRUE(stub.Calls().empty());
}

}  // namespace
}  // namespace surpio::desk
