// The two-call text protocol, one text export per family that has one, as a
// table: a buffer shorter than the text gets exactly what the length says,
// a length of 0 gets nothing, a null length fails, and the second call
// copies what the latest first call of that export kept, whichever handle.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/api/qv_project.h"
#include "runtime/api/qv_project_group.h"
#include "runtime/api/qv_target_system.h"
#include "shared/qv_api/qv_exports.h"
#include "tests/runtime/api/api_handles.h"

namespace surpio::runtime::test {
namespace {

using TTextCall = std::function<bool(void* handle, char* buffer, int32_t* length)>;

struct TTextExport {
  const char* Name;
  void* First;   // handle with a text of at least 4 bytes
  void* Second;  // handle of the same family with another text
  TTextCall Call;
};

class TextProtocol : public ::testing::Test {
 protected:
  TextProtocol() {
    TProjectEx& project = *Handles.Project->Project();
    project.TargetSystem().Name = "Surpio Tesk EA3";
    Other = LoneProject();
    Other->Project()->TargetSystem().Name = "STK Bootloader";
    OtherTarget = std::make_unique<TQVTargetSystem>(*Other->Project());
    EXPECT_TRUE(
        QVDataItemSetIQVDataItemSymbol(Handles.Live(TQVFamily::DataItem), "sCtrl.lPowerOffset"));
    EXPECT_TRUE(QVDataItemCreate(&OtherItem));
    EXPECT_TRUE(QVDataItemSetIQVDataItemSymbol(OtherItem, "lFRC"));
    const std::string fixture =
        std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_driver.so";
    int32_t index = -1;
    EXPECT_TRUE(
        QVPluginListIQVPluginListAdd(Handles.Live(TQVFamily::PluginList), fixture.c_str(), &index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(QVProjectGroupIQVProjectGroupAddProject(Handles.Live(TQVFamily::ProjectGroup),
                                                        &GroupProject));
  }
  ~TextProtocol() override {
    EXPECT_TRUE(QVDataItemDestroy(OtherItem));
    EXPECT_TRUE(QVProjectDestroy(GroupProject));
  }

  std::vector<TTextExport> Exports() {
    return {
        {"LocalizationSave", Handles.Live(TQVFamily::ProjectGroup), nullptr,
         [](void* h, char* b, int32_t* l) {
           return QVProjectGroupIQVProjectGroupLocalizationSave(h, b, l);
         }},
        {"Directory", GroupProject, nullptr,
         [](void* h, char* b, int32_t* l) { return QVProjectGetIQVProjectDirectory(h, b, l); }},
        {"Symbol", Handles.Live(TQVFamily::DataItem), OtherItem,
         [](void* h, char* b, int32_t* l) { return QVDataItemGetIQVDataItemSymbol(h, b, l); }},
        {"Id", Handles.Live(TQVFamily::PluginList), nullptr,
         [](void* h, char* b, int32_t* l) { return QVPluginListGetIQVPluginListId(h, 0, b, l); }},
        {"Name", Handles.Live(TQVFamily::TargetSystem), OtherTarget->Handle(),
         [](void* h, char* b, int32_t* l) {
           return QVTargetSystemGetIQVTargetSystemName(h, b, l);
         }},
    };
  }

  THandleSet Handles;
  std::unique_ptr<TQVProject> Other;
  std::unique_ptr<TQVTargetSystem> OtherTarget;
  void* OtherItem = nullptr;
  void* GroupProject = nullptr;
};

// The whole text of the latest first call.
std::string Kept(const TTextCall& call, void* handle, int32_t length) {
  std::string text(static_cast<std::size_t>(length), '\0');
  int32_t asked = length;
  EXPECT_TRUE(call(handle, text.data(), &asked));
  return text;
}

TEST_F(TextProtocol, ShortBuffersZeroLengthsAndNullLengths) {
  for (const TTextExport& e : Exports()) {
    int32_t length = -1;
    ASSERT_TRUE(e.Call(e.First, nullptr, &length)) << e.Name;
    ASSERT_GE(length, 4) << e.Name;
    const std::string whole = Kept(e.Call, e.First, length);

    std::string buffer(static_cast<std::size_t>(length), '#');
    int32_t shorter = length - 3;
    EXPECT_TRUE(e.Call(e.First, buffer.data(), &shorter)) << e.Name;
    EXPECT_EQ(shorter, length - 3) << e.Name;
    EXPECT_EQ(buffer, whole.substr(0, static_cast<std::size_t>(length - 3)) + "###") << e.Name;

    for (const int32_t nothing : {0, -5}) {
      std::string untouched(4, '#');
      int32_t asked = nothing;
      EXPECT_TRUE(e.Call(e.First, untouched.data(), &asked)) << e.Name;
      EXPECT_EQ(untouched, "####") << e.Name;
    }
    EXPECT_FALSE(e.Call(e.First, nullptr, nullptr)) << e.Name;
    EXPECT_FALSE(e.Call(e.First, buffer.data(), nullptr)) << e.Name;
  }
}

TEST_F(TextProtocol, TheSecondCallCopiesWhatTheLatestFirstCallKept) {
  for (const TTextExport& e : Exports()) {
    if (e.Second == nullptr) continue;
    int32_t first = -1;
    int32_t second = -1;
    ASSERT_TRUE(e.Call(e.First, nullptr, &first));
    ASSERT_TRUE(e.Call(e.Second, nullptr, &second));
    // Asked through the first handle, the second handle's text comes.
    const std::string copied = Kept(e.Call, e.First, second);
    ASSERT_TRUE(e.Call(e.Second, nullptr, &second));
    EXPECT_EQ(copied, Kept(e.Call, e.Second, second)) << e.Name;
  }
}

}  // namespace
}  // namespace surpio::runtime::test
