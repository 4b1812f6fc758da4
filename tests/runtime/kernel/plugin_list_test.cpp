/*
 * Tests TPluginList, which loads shared libraries of one plug-in kind through the factory it is
 * given and keeps them as entries. Add expands the ${TOOLSET_DIR} macro. A path already listed,
 * matched with case and either slash, or an identifier already listed, matched without case, gives
 * the existing entry. Other kinds, libraries without an identifier and missing files are refused,
 * left unloaded and described in LastAddError. Delete, Extract and destruction notify a handler
 * while the plug-in still exists; a list without ownership hands plug-ins back.
 */
#include "runtime/kernel/plugin_list.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/plugin_host/plugin_debug_info.h"
#include "shared/plugin_host/plugin_driver.h"
#include "shared/plugin_host/plugin_protocol.h"
#include "shared/base/folders.h"

namespace surpio::runtime {
namespace {

using plugin_host::CreatePlugin;
using plugin_host::TPlugin;
using plugin_host::TPluginAppCodec;
using plugin_host::TPluginClass;
using plugin_host::TPluginDebugInfo;
using plugin_host::TPluginDriver;
using plugin_host::TPluginProtocol;

std::string FixturePath(std::string_view name) {
  return std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_" + std::string(name) + ".so";
}

// Whether the process has the library loaded right now (loads nothing).
bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD returns a handle only for a library already in the process; the reference it adds
  // is dropped again straight away.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

// Each kind's list takes its own kind and refuses every other library, and
// keeps why (with the path) for its caller's message.
struct AddCase {
  std::string_view Name;
  TPluginClass Class;
  std::string_view Fixture;
  int Index;
  std::string_view Reason = {};
};

class PluginListAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(PluginListAdd, GivesIndexOrMinusOne) {
  const auto& c = GetParam();
  TPluginList list(c.Class, true);
  EXPECT_EQ(list.Add(FixturePath(c.Fixture)), c.Index);
  // Count is Index + 1: one entry on success, none when refused.
  EXPECT_EQ(list.Count(), c.Index + 1);
  // The first successful add selects entry 0; a refused add into an empty list leaves -1.
  EXPECT_EQ(list.ItemIndex(), c.Index < 0 ? -1 : 0);
  if (c.Index < 0) {
    // A refused library does not stay loaded.
    EXPECT_FALSE(IsLoaded(FixturePath(c.Fixture)));
    EXPECT_NE(list.LastAddError().find(c.Reason), std::string::npos) << list.LastAddError();
    EXPECT_NE(list.LastAddError().find(FixturePath(c.Fixture)), std::string::npos);
  } else {
    EXPECT_EQ(list.LastAddError(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PluginListAdd,
    ::testing::Values(AddCase{"driver", &CreatePlugin<TPluginDriver>, "driver", 0},
                      AddCase{"protocol", &CreatePlugin<TPluginProtocol>, "protocol", 0},
                      AddCase{"codec", &CreatePlugin<TPluginAppCodec>, "codec", 0},
                      AddCase{"loader", &CreatePlugin<TPluginDebugInfo>, "loader", 0},
                      AddCase{"protocolInDriverList", &CreatePlugin<TPluginDriver>, "protocol", -1,
                              "plug-in kind 2 does not belong"},
                      AddCase{"loaderInCodecList", &CreatePlugin<TPluginAppCodec>, "loader", -1,
                              "plug-in kind 4 does not belong"},
                      AddCase{"oddKind", &CreatePlugin<TPluginProtocol>, "wrong_kind", -1,
                              "plug-in kind 9 does not belong"},
                      AddCase{"noFlags", &CreatePlugin<TPluginDriver>, "no_flags", -1,
                              "plug-in kind 0 does not belong"},
                      AddCase{"noId", &CreatePlugin<TPluginDriver>, "driver_no_id", -1,
                              "without identifier"},
                      AddCase{"missingFile", &CreatePlugin<TPluginDriver>, "does_not_exist", -1,
                              "No such file"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PluginList, SameFileTwiceLoadsNothing) {
  TPluginList list(&CreatePlugin<TPluginDriver>, true);
  const std::string path = FixturePath("driver");
  ASSERT_EQ(list.Add(path), 0);
  TPlugin* const first = list[0].Plugin();
  // Re-adding the same path returns the existing index without loading again.
  EXPECT_EQ(list.Add(path), 0);
  std::string backslashed = path;
  for (auto& ch : backslashed) {
    if (ch == '/') ch = '\\';
  }
  EXPECT_EQ(list.Add(backslashed), 0);
  EXPECT_EQ(list.Count(), 1);
  // The backslashed path matched too, and the same plug-in object is kept.
  EXPECT_EQ(list[0].Plugin(), first);
}

TEST(PluginList, PathsCompareWithLetterCase) {
  TPluginList list(&CreatePlugin<TPluginDriver>, true);
  const std::string path = FixturePath("driver");
  ASSERT_EQ(list.Add(path), 0);
  std::string upper = path;
  upper.replace(upper.rfind("driver"), 6, "DRIVER");
  EXPECT_EQ(list.IndexOfFileName(upper), -1);
  // Only the file name's case differs, so it counts as another path; no such file exists, so the
  // add fails.
  EXPECT_EQ(list.Add(upper), -1);  // another file, and none exists
  EXPECT_EQ(list.Count(), 1);
}

TEST(PluginList, SameIdentifierKeepsTheFirstLibrary) {
  TPluginList list(&CreatePlugin<TPluginDriver>, true);
  ASSERT_EQ(list.Add(FixturePath("driver")), 0);
  // Another file whose identifier is already listed returns the existing index, and the new
  // library is unloaded.
  EXPECT_EQ(list.Add(FixturePath("driver_same_id")), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].FileName(), FixturePath("driver"));
  EXPECT_EQ(list[0].Plugin()->GetCachedDescription(), "Loopback driver");
  EXPECT_FALSE(IsLoaded(FixturePath("driver_same_id")));
}

TEST(PluginList, FailedAddLeavesListAndItemIndex) {
  TPluginList list(&CreatePlugin<TPluginProtocol>, true);
  EXPECT_EQ(list.Add(FixturePath("does_not_exist")), -1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ItemIndex(), -1);

  ASSERT_EQ(list.Add(FixturePath("protocol")), 0);
  EXPECT_EQ(list.ItemIndex(), 0);
  list.SetItemIndex(-1);
  // Even a failing add selects the first entry of a non-empty list.
  EXPECT_EQ(list.Add(FixturePath("driver")), -1);
  EXPECT_EQ(list.ItemIndex(), 0);
}

TEST(PluginList, LaterAddsKeepItemIndex) {
  TPluginList list(&CreatePlugin<TPluginDriver>, true);
  ASSERT_EQ(list.Add(FixturePath("driver")), 0);
  list.SetItemIndex(3);  // any index the owner chose stays
  EXPECT_EQ(list.Add(FixturePath("driver")), 0);
  EXPECT_EQ(list.Add(FixturePath("driver_same_id")), 0);
  // Adds, refused or not, leave an index the owner set alone once the list has entries.
  EXPECT_EQ(list.Add(FixturePath("driver_no_id")), -1);
  EXPECT_EQ(list.ItemIndex(), 3);
}

TEST(PluginList, ToolsetMacroLoadsFromProgramFolder) {
  // The test program lives in the build's tests/ folder, the fixtures in
  // tests/plugins/ beside it.
  ASSERT_EQ(shared::AppFolder() + "plugins", std::string(SURPIO_PLUGIN_FIXTURE_DIR));
  TPluginList list(&CreatePlugin<TPluginDriver>, true);
  const std::string macroPath = "${TOOLSET_DIR}/plugins/libplugin_fixture_driver.so";
  ASSERT_EQ(list.Add(macroPath), 0);
  EXPECT_EQ(list[0].FileName(), macroPath);
  // The entry keeps the path as written, macro included, while the plug-in holds the expanded
  // path.
  EXPECT_EQ(list[0].Plugin()->FileName(), FixturePath("driver"));
  EXPECT_EQ(list.IndexOfFileName(macroPath), 0);
  // Lookup by file name matches only the written form, not the expanded one.
  EXPECT_EQ(list.IndexOfFileName(FixturePath("driver")), -1);
  // The project macros expand to nothing here.
  EXPECT_EQ(list.Add("${PROJ_DIR}" + FixturePath("protocol")), -1);
  EXPECT_EQ(list.Add("${PROJ_DIR}" + FixturePath("driver_same_id")), 0);
}

TEST(PluginList, IdentifiersCompareWithoutLetterCase) {
  TPluginList list(&CreatePlugin<TPluginDriver>, true);
  ASSERT_EQ(list.Add(FixturePath("driver")), 0);
  EXPECT_EQ(list.IndexOfId("_0a1b2c3d_loop_driver_"), 0);
  EXPECT_EQ(list.FindById("_0A1B2C3D_Loop_Driver_"), list[0].Plugin());
  // Identifier lookup ignores case but needs the whole identifier; a missing trailing underscore
  // finds nothing.
  EXPECT_EQ(list.IndexOfId("_0A1B2C3D_LOOP_DRIVER"), -1);
  EXPECT_EQ(list.FindById(""), nullptr);
}

struct Notification {
  TListAction Action;
  std::string FileName;
  bool PluginAlive;
};

class PluginListNotify : public ::testing::Test {
 protected:
  void Watch(TPluginList& list) {
    // PluginAlive records whether the library is still loaded while the handler runs.
    list.SetOnNotify([this](TPluginList&, TPluginEntry& entry, TListAction action) {
      FSeen.push_back(
          {action, entry.FileName(), entry.Plugin() != nullptr && entry.Plugin()->LibraryLoaded()});
    });
  }
  std::vector<Notification> FSeen;
};

TEST_F(PluginListNotify, AddRemoveAndExtract) {
  TPluginList list(&CreatePlugin<TPluginDriver>, true);
  Watch(list);
  ASSERT_EQ(list.Add(FixturePath("driver")), 0);
  ASSERT_EQ(list.Add(FixturePath("driver")), 0);  // listed already: no notification
  ASSERT_EQ(list.Add(FixturePath("does_not_exist")), -1);
  // Only the successful first add notified; a repeated or failed add sends nothing.
  ASSERT_EQ(FSeen.size(), 1u);
  EXPECT_EQ(FSeen[0].Action, TListAction::kAdded);

  // Removal: the handler still sees the plug-in, then it is freed.
  EXPECT_EQ(list.Delete(0), nullptr);
  ASSERT_EQ(FSeen.size(), 2u);
  EXPECT_EQ(FSeen[1].Action, TListAction::kRemoved);
  EXPECT_TRUE(FSeen[1].PluginAlive);
  EXPECT_FALSE(IsLoaded(FixturePath("driver")));

  ASSERT_EQ(list.Add(FixturePath("driver")), 0);
  // Extract removes the entry and returns it with the plug-in still loaded, notifying kExtracted.
  std::unique_ptr<TPluginEntry> taken = list.Extract(&list[0]);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(FSeen.back().Action, TListAction::kExtracted);
  EXPECT_TRUE(taken->Plugin()->Loaded());
  // An entry no longer in the list cannot be extracted, and deleting from the empty list throws.
  EXPECT_EQ(list.Extract(taken.get()), nullptr);
  EXPECT_THROW(static_cast<void>(list.Delete(0)), shared::InvalidArgument);
}

TEST_F(PluginListNotify, DestructionRemovesEveryEntry) {
  {
    TPluginList list(&CreatePlugin<TPluginDriver>, true);
    ASSERT_EQ(list.Add(FixturePath("driver")), 0);
    TPluginList protocols(&CreatePlugin<TPluginProtocol>, true);
    ASSERT_EQ(protocols.Add(FixturePath("protocol")), 0);
    Watch(list);
    Watch(protocols);
  }
  ASSERT_EQ(FSeen.size(), 2u);
  // Locals are destroyed in reverse order, so the protocol list removes its entry first, then the
  // driver list.
  EXPECT_EQ(FSeen[0].Action, TListAction::kRemoved);
  EXPECT_EQ(FSeen[0].FileName, FixturePath("protocol"));
  EXPECT_EQ(FSeen[1].FileName, FixturePath("driver"));
  EXPECT_FALSE(IsLoaded(FixturePath("driver")));
  EXPECT_FALSE(IsLoaded(FixturePath("protocol")));
}

TEST(PluginList, ListWithoutOwnershipHandsPluginsBack) {
  TPluginList list(&CreatePlugin<TPluginAppCodec>, false);
  ASSERT_EQ(list.Add(FixturePath("codec")), 0);
  // Without ownership, Delete returns the plug-in and it stays loaded until the caller releases
  // it.
  std::unique_ptr<TPlugin> plugin = list.Delete(0);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(plugin->Loaded());
  EXPECT_TRUE(IsLoaded(FixturePath("codec")));
  plugin.reset();
  EXPECT_FALSE(IsLoaded(FixturePath("codec")));
}

}  // namespace
}  // namespace surpio::runtime
