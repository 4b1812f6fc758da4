// The failure paths that every export shares, as one table over the whole
// manifest: a handle that is null, of another family or of an object that
// has gone fails and writes nothing; a null out pointer fails.

#include <gtest/gtest.h>

#include <string>

#include "tests/runtime/api/api_handles.h"
#include "tests/runtime/api/export_table.h"

namespace surpio::runtime::test {
namespace {

constexpr TQVFamily kFamilies[] = {TQVFamily::ProjectGroup, TQVFamily::Project, TQVFamily::DataItemList,
                                   TQVFamily::DataItem,    TQVFamily::ComProfile,
                                   TQVFamily::PluginList,  TQVFamily::TargetSystem};

class ExportFailures : public ::testing::Test {
 protected:
  THandleSet Handles;
};

TEST_F(ExportFailures, NullAndForeignHandlesFailAndWriteNothing) {
  for (const TExportRow& row : ExportRows()) {
    if (!row.TakesHandle) continue;
    TSentinel sentinel;
    EXPECT_FALSE(row.Call(nullptr, sentinel, TOuts::Sentinel)) << row.Name << " with null";
    int foreign = 0;
    for (const TQVFamily family : kFamilies) {
      if (family == row.Family) continue;
      EXPECT_FALSE(row.Call(Handles.Live(family), sentinel, TOuts::Sentinel))
          << row.Name << " with a handle of family " << static_cast<int>(family);
      ++foreign;
    }
    // Any other pointer, also one into a live wrapper.
    int local = 0;
    EXPECT_FALSE(row.Call(&local, sentinel, TOuts::Sentinel)) << row.Name;
    EXPECT_FALSE(row.Call(static_cast<char*>(Handles.Live(TQVFamily::DataItem)) + 1, sentinel,
                          TOuts::Sentinel))
        << row.Name;
    EXPECT_TRUE(sentinel.Untouched()) << row.Name;
    EXPECT_GE(foreign, 6);
  }
  // Nothing was destroyed by a foreign Destroy.
  EXPECT_EQ(Handles.Project->Project()->DataItemListCount(), 1);
  EXPECT_EQ(Handles.List->List()->Count(), 1);
}

TEST_F(ExportFailures, HandlesWhoseObjectHasGoneFailAllButDestroy) {
  for (const TQVFamily family : kFamilies) {
    if (Handles.Gone(family) == nullptr) continue;
    for (const TExportRow& row : RowsOf(family)) {
      if (!row.TakesHandle || row.Name.ends_with("Destroy")) continue;
      TSentinel sentinel;
      EXPECT_FALSE(row.Call(Handles.Gone(family), sentinel, TOuts::Sentinel)) << row.Name;
      EXPECT_TRUE(sentinel.Untouched()) << row.Name;
    }
  }
  EXPECT_TRUE(QVDataItemDestroy(Handles.GoneItem.release()->Handle()));
  EXPECT_TRUE(QVDataItemListDestroy(Handles.GoneList.release()->Handle()));
  EXPECT_TRUE(QVComProfileDestroy(Handles.GoneProfile.release()->Handle()));
  EXPECT_TRUE(QVPluginListDestroy(Handles.GonePlugins.release()->Handle()));
  EXPECT_TRUE(QVTargetSystemDestroy(Handles.GoneTarget.release()->Handle()));
  EXPECT_TRUE(QVProjectDestroy(Handles.GoneProject.release()->Handle()));
}

TEST_F(ExportFailures, NullOutPointersFail) {
  for (const TQVFamily family : kFamilies) {
    for (const TExportRow& row : RowsOf(family)) {
      if (!row.HasOut) continue;
      TSentinel sentinel;
      EXPECT_FALSE(row.Call(Handles.Live(family), sentinel, TOuts::Null)) << row.Name;
    }
  }
  // The creating getters made nothing.
  EXPECT_EQ(Handles.Project->Project()->DataItemListCount(), 1);
  EXPECT_EQ(Handles.List->List()->Count(), 1);
}

}  // namespace
}  // namespace surpio::runtime::test
