// The plug-in list exports over a list of test plug-ins: loading, finding by
// identifier, configuration and localization texts with their result
// numbers, the configuration call, and the choice of plug-in, for a view of
// the group's list alone and for a project's views with configurations.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/api/qv_plugin_list.h"
#include "runtime/kernel/plugin_list.h"
#include "runtime/model/com_profile.h"
#include "runtime/model/plugin_config.h"
#include "shared/plugin_host/plugin_driver.h"
#include "shared/qv_api/qv_exports.h"
#include "tests/runtime/api/api_handles.h"
#include "tests/runtime/api/api_text.h"
#include "tests/shared/plugin_host/plugins/fixture.h"

namespace surpio::runtime::test {
namespace {

// Paths of the fixture libraries, built from the directory the build passes in as
// SURPIO_PLUGIN_FIXTURE_DIR; kSameId is a second library whose plug-in reports kDriver's
// identifier, and kProtocol is a plug-in that a driver list refuses.
const std::string kDriver = std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_driver.so";
const std::string kSameId = std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_driver_same_id.so";
const std::string kProtocol = std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_protocol.so";

// Three views over one driver list: Group sees only the list, ProjectDrivers keeps configurations
// in the current profile's driver entries, and Single is bound to one project configuration.
// Drivers and Wrapper are declared before the views, so they are built first and destroyed after
// them.
class Plugins : public ::testing::Test {
 protected:
  Plugins() {
    // The views below take the current profile and the codec configuration from the project, so
    // the profiles are reset before any view binds to them.
    Project().ComProfiles().ResetToDefault(nullptr, nullptr);
    // A view of the list alone: configuration and localization calls go to the plug-in itself.
    Group = std::make_unique<TQVPluginList>(&Drivers);
    // A view whose configurations live in the current profile's driver entries; adding a plug-in
    // through it adds an entry there.
    ProjectDrivers = std::make_unique<TQVPluginList>(
        &Drivers, Project(), Project().GetCurrentProfile(), TQVPluginList::TProfileConfigs::Drivers);
    // A view bound to the project's single application codec configuration.
    Single = std::make_unique<TQVPluginList>(&Drivers, Project(), Project().GetApplicationCodecConfig());
  }
  TProjectEx& Project() { return *Wrapper->Project(); }
  TPluginConfigs& DriverConfigs() { return Project().GetCurrentProfile()->Drivers(); }

  // Returns the index the export wrote; it starts at -9 so a call that writes nothing shows, and
  // -1 means the library was not taken. The call itself is expected to succeed even when the load
  // fails.
  std::int32_t Add(TQVPluginList& view, const std::string& path) {
    std::int32_t index = -9;
    EXPECT_TRUE(QVPluginListIQVPluginListAdd(view.Handle(), path.c_str(), &index));
    return index;
  }
  // The driver fixture's count of export calls.
  std::intptr_t Calls() { return Drivers[0].Plugin()->PropGet(nullptr, testplugin::kCallCountIndex); }

  TPluginList Drivers{&plugin_host::CreatePlugin<plugin_host::TPluginDriver>, true};
  std::unique_ptr<TQVProject> Wrapper = LoneProject();
  std::unique_ptr<TQVPluginList> Group;
  std::unique_ptr<TQVPluginList> ProjectDrivers;
  std::unique_ptr<TQVPluginList> Single;
};

// An add that fails gives -1 and changes nothing; adding a library or an identifier already listed
// gives the existing index instead of a second entry.
TEST_F(Plugins, LoadingFindsEachLibraryOnce) {
  std::int32_t count = -1;
  EXPECT_EQ(Add(*Group, "/nonexistent/libttydriver.so"), -1);
  EXPECT_EQ(Add(*Group, kProtocol), -1);  // of another kind
  EXPECT_TRUE(QVPluginListGetIQVPluginListCount(Group->Handle(), &count));
  EXPECT_EQ(count, 0);

  // Adding through the project view fills the shared list and creates the profile's configuration
  // entry named by the plug-in.
  EXPECT_EQ(Add(*ProjectDrivers, kDriver), 0);
  EXPECT_EQ(DriverConfigs().Count(), 1);  // an entry for the new plug-in
  EXPECT_EQ(DriverConfigs()[0].Name(), "Loopback driver");
  EXPECT_EQ(Add(*ProjectDrivers, kDriver), 0);
  EXPECT_EQ(Add(*ProjectDrivers, kSameId), 0);  // the identifier is listed already
  EXPECT_EQ(DriverConfigs().Count(), 1);
  // Group reports the plug-in added through ProjectDrivers, since both views read the same Drivers
  // list.
  EXPECT_TRUE(QVPluginListGetIQVPluginListCount(Group->Handle(), &count));
  EXPECT_EQ(count, 1);

  std::int32_t index = -9;
  // Find ignores case: the lower-case text matches the identifier that id(0) reads back in upper
  // case.
  EXPECT_TRUE(QVPluginListIQVPluginListFind(Group->Handle(), "_0a1b2c3d_loop_driver_", &index));
  EXPECT_EQ(index, 0);
  // Only the whole identifier matches; a prefix of it gives -1.
  EXPECT_TRUE(QVPluginListIQVPluginListFind(Group->Handle(), "_0a1b2c3d_", &index));
  EXPECT_EQ(index, -1);
  const auto id = [&](std::int32_t at) {
    return ReadText([&](char* b, std::int32_t* l) { return QVPluginListGetIQVPluginListId(Group->Handle(), at, b, l); });
  };
  EXPECT_EQ(id(0), "_0A1B2C3D_LOOP_DRIVER_");
  // Index 1 is past the single entry and reads as empty text.
  EXPECT_EQ(id(1), "");
}

// Without project configurations, each call goes to the plug-in and its result number comes from
// it.
TEST_F(Plugins, TheGroupsViewTalksToThePluginsDefaults) {
  ASSERT_EQ(Add(*Group, kDriver), 0);
  std::int32_t result = -1;
  EXPECT_TRUE(QVPluginListIQVPluginListLoadConfig(Group->Handle(), 0, "<a>1</a>", &result));
  EXPECT_EQ(result, 1);
  std::int32_t length = 0;
  // The first save call passes no buffer and only asks for the length.
  ASSERT_TRUE(QVPluginListIQVPluginListSaveConfig(Group->Handle(), 0, nullptr, &length, &result));
  EXPECT_EQ(result, 1);
  std::string text(static_cast<std::size_t>(length), ' ');
  result = -1;
  // The second call passes index 7, past the list, and still gets the text the length call
  // prepared for index 0, so the two calls must come in this order.
  ASSERT_TRUE(QVPluginListIQVPluginListSaveConfig(Group->Handle(), 7, text.data(), &length, &result));
  EXPECT_EQ(text, "<a>1</a>");
  EXPECT_EQ(result, 1);  // the first call's number again
  // A view without configurations has nothing to make active, so Select gives 0.
  EXPECT_TRUE(QVPluginListIQVPluginListSelect(Group->Handle(), 0, &result));
  EXPECT_EQ(result, 0);  // no configurations to choose in

  EXPECT_TRUE(QVPluginListIQVPluginListLocalizationLoad(Group->Handle(), 0, "<texts>x</texts>", &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadText([&](char* b, std::int32_t* l) {
              return QVPluginListIQVPluginListLocalizationSave(Group->Handle(), 0, b, l, &result);
            }),
            "<texts>x</texts>");
  // Index 3 is past the list: empty text and result 0.
  EXPECT_EQ(ReadText([&](char* b, std::int32_t* l) {
              return QVPluginListIQVPluginListLocalizationSave(Group->Handle(), 3, b, l, &result);
            }),
            "");
  EXPECT_EQ(result, 0);
}

// With project configurations, load and save touch only the profile's entry; the plug-in's call
// count shows it was never asked.
TEST_F(Plugins, AProjectsConfigurationIsKeptWithoutAPluginCall) {
  ASSERT_EQ(Add(*ProjectDrivers, kDriver), 0);
  std::int32_t result = -1;
  const std::intptr_t before = Calls();
  EXPECT_TRUE(QVPluginListIQVPluginListLoadConfig(ProjectDrivers->Handle(), 0, "<port>x</port>", &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadText([&](char* b, std::int32_t* l) {
              return QVPluginListIQVPluginListSaveConfig(ProjectDrivers->Handle(), 0, b, l, &result);
            }),
            "<port>x</port>");
  EXPECT_EQ(Calls(), before);
  EXPECT_EQ(DriverConfigs()[0].Config(), "<port>x</port>");

  // Select makes entry 0 the profile's active driver configuration and answers 1.
  EXPECT_TRUE(QVPluginListIQVPluginListSelect(ProjectDrivers->Handle(), 0, &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(DriverConfigs().ActiveIndex(), 0);
}

TEST_F(Plugins, TheConfigurationCallStoresWhatThePluginSaves) {
  ASSERT_EQ(Add(*ProjectDrivers, kDriver), 0);
  std::int32_t result = -1;
  ASSERT_TRUE(QVPluginListIQVPluginListLoadConfig(ProjectDrivers->Handle(), 0, "<b>2</b>", &result));
  // The fixture plug-in refuses 41.
  EXPECT_TRUE(QVPluginListIQVPluginListConfigure(ProjectDrivers->Handle(), 0, 41, &result));
  EXPECT_EQ(result, 0);  // the plug-in refused
  // Only the low 32 bits reach the plug-in.
  EXPECT_TRUE(QVPluginListIQVPluginListConfigure(ProjectDrivers->Handle(), 0,
                                                 (std::int64_t{1} << 32) + 42, &result));
  // (1 << 32) + 42 is 4294967338; cut to 32 bits it is 42, which the fixture accepts.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(DriverConfigs()[0].Config(), "<b>2</b>");  // loaded first, saved back
  // Index 5 is past the list: the call succeeds with result 0.
  EXPECT_TRUE(QVPluginListIQVPluginListConfigure(ProjectDrivers->Handle(), 5, 42, &result));
  EXPECT_EQ(result, 0);
}

// Single keeps the identifier in lower case, and the upper-case identifier the list reports still
// matches it, so the load is stored in the project instead of reaching the plug-in.
TEST_F(Plugins, ASingleConfigurationMatchesTheIdentifierInAnyCase) {
  ASSERT_EQ(Add(*Single, kDriver), 0);
  const TPluginConfig& config = Project().GetApplicationCodecConfig();
  EXPECT_EQ(config.Id(), "_0a1b2c3d_loop_driver_");  // kept in lower case
  std::int32_t result = -1;
  const std::intptr_t before = Calls();
  EXPECT_TRUE(QVPluginListIQVPluginListLoadConfig(Single->Handle(), 0, "<c>3</c>", &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Calls(), before);  // the project's configuration took it
}

// A handle made by QVPluginListCreate has no list behind it; each call still succeeds and answers
// as for an empty list.
TEST_F(Plugins, AViewWithoutListAnswersNothing) {
  void* none = nullptr;
  ASSERT_TRUE(QVPluginListCreate(&none));
  std::int32_t index = 0;
  EXPECT_TRUE(QVPluginListIQVPluginListAdd(none, kDriver.c_str(), &index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(QVPluginListIQVPluginListFind(none, "x", &index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(QVPluginListGetIQVPluginListCount(none, &index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(QVPluginListIQVPluginListSelect(none, 0, &index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(QVPluginListDestroy(none));
}

}  // namespace
}  // namespace surpio::runtime::test
