// One session through the wrappers, run against the good stub and, when the
// environment names it (SURPIO_QV_RUNTIME), against the real runtime library:
// create the group, a project and lists, define items, set and read back
// values and texts, destroy everything in the owner's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_com_profile.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/qv_target_system.h"
#include "desktop/binding/runtime_library.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {
namespace {

using namespace shared::qv;

// The library named by SURPIO_QV_RUNTIME, or the good stub when that variable is unset or empty.
std::string LibraryUnderTest() {
  const char* path = std::getenv("SURPIO_QV_RUNTIME");
  return path != nullptr && *path != '\0' ? path : SURPIO_STUB_GOOD;
}

// Paths are compared as text, so a variable naming the stub's own path counts as the stub.
bool RealRuntime() { return LibraryUnderTest() != SURPIO_STUB_GOOD; }

class RuntimeSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test binds the library anew and unloads it in TearDown.
    ASSERT_TRUE(LoadRuntimeLibrary(LibraryUnderTest())) << LibraryUnderTest();
  }
  void TearDown() override { UnloadRuntimeLibrary(); }
};

TEST_F(RuntimeSuite, SessionThroughTheWrappers) {
  {
    // The main window's set-up, in its order.
    auto group = std::make_unique<TQVProjectGroup>(kNewRuntimeObject);
    ASSERT_NE(group->Handle(), nullptr);
    std::vector<std::string> errors;
    // Errors the runtime raises during the session are collected, and at the end there must be
    // none.
    group->Events().OnError = [&](std::int32_t kind, const std::string& text) {
      errors.push_back(std::to_string(kind) + " " + text);
    };
    // The project wraps a handle from the group, and each view below wraps a handle obtained from
    // the project.
    auto project = std::make_unique<TQVProject>(group->AddProject());
    auto drivers = std::make_unique<TQVPluginList>(project->GetDrivers());
    auto protocols = std::make_unique<TQVPluginList>(project->GetProtocols());
    auto codecs = std::make_unique<TQVPluginList>(project->GetApplicationCodecs());
    auto loaders = std::make_unique<TQVPluginList>(project->GetDebugInfoLoaders());
    auto profile = std::make_unique<TQVComProfile>(project->GetCurrentProfile());
    auto target = std::make_unique<TQVTargetSystem>(project->GetTargetSystem());
    profile->SetMaxCollectionSize(512);
    profile->SetDataFillIn(64);
    profile->SetReadTargetInfo(1);
    project->SetDebugInfoFromTarget(1);
    EXPECT_EQ(drivers->GetCount(), 0);
    EXPECT_EQ(target->GetName(), "");
    EXPECT_EQ(target->GetTargetInfoRead(), 0);

    // TDataItemList takes over the runtime list wrapper and creates its items inside it.
    auto list =
        std::make_unique<TDataItemList>(std::make_unique<TQVDataItemList>(project->AddDataItems()));
    TQVDataItem& power = list->AddDataItem("PowerL1", "../src/main.c@power", kUsageValue, 2,
                                           kFormatDec, 1.0, 1, kDataTypeF64);
    TQVDataItem& energy = list->AddDataItem("EnergyL1", "../src/main.c@energy", kUsageValue, 0,
                                            kFormatDec, 1.0, 1, kDataTypeI64);
    TQVDataItem& address = list->AddDataItem("IPAddress", "../src/main.c@ip", kUsageParam, 0,
                                             kFormatDec, 1.0, 4, kDataTypeI32);
    TQVDataItem& offset = list->AddDataItem("Offset", "../src/main.c@offset", kUsageValue, 0,
                                            kFormatDec, 1.0, 1, kDataTypeI32);
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->IndexOfHandle(address.Handle()), 2);

    power.SetValue(12.5);
    EXPECT_EQ(power.GetValue(), 12.5);
    // A value beyond 32 bits, so the 64-bit path must keep every digit.
    energy.SetValueAsInt(5'000'000'123);
    EXPECT_EQ(energy.GetValueAsInt(), 5'000'000'123);
    // Element 2 of the four-element address item.
    address.SetValuesAsInt(2, 168);
    EXPECT_EQ(address.GetValuesAsInt(2), 168);
    // The text form, sign included, goes in and comes back unchanged.
    offset.SetValueAsText("-7");
    EXPECT_EQ(offset.GetValueAsText(), "-7");
    EXPECT_EQ(energy.GetTitle(), "EnergyL1");
    energy.SetTitle("Energie \xC3\xBA\xC4\x8Dinn\xC3\xA1");  // UTF-8 passes byte for byte
    EXPECT_EQ(energy.GetTitle(), "Energie \xC3\xBA\xC4\x8Dinn\xC3\xA1");
    if (RealRuntime()) {
      // These checks run only against a library named in the environment.
      EXPECT_EQ(address.GetCount(), 4);
      EXPECT_EQ(address.GetDataType(), kDataTypeI32);
      EXPECT_EQ(list->RuntimeList().GetCount(), 4);
      EXPECT_LT(drivers->Add("/nonexistent/libttydriver.so"), 0);
    }

    // The owner's order at shut-down: lists and views, then the group.
    list.reset();
    // After the item list, every view goes before the project, and the project goes before
    // Finalize and the group.
    target.reset();
    profile.reset();
    loaders.reset();
    codecs.reset();
    protocols.reset();
    drivers.reset();
    project.reset();
    group->Finalize();
    group.reset();
    // gtest evaluates the streamed message only on failure, so front() is read only when errors is
    // not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

}  // namespace
}  // namespace surpio::desk
