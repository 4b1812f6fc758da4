// The protocol plug-in as the runtime sees it: loaded by path, bound by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"
#include "tests/plugins/plugin_library.h"

namespace surpio::prtkqs {
namespace {

namespace sh = surpio::shared;

class ProtocolExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Lib.Loaded()) << dlerror();
    Open = Lib.Bind<sh::TOpenFn>("Open");
    Close = Lib.Bind<sh::TCloseFn>("Close");
    SetDriver = Lib.Bind<sh::TSetDriverFn>("SetDriver");
    Connect = Lib.Bind<sh::TConnectFn>("Connect");
    SetLogCallback = Lib.Bind<sh::TSetLogCallbackFn>("SetLogCallback");
    SetCallbackTarget = Lib.Bind<sh::TSetCallbackTargetFn>("SetCallbackTarget");
    PropSet = Lib.Bind<sh::TPropSetFn>("PropSet");
    PropGet = Lib.Bind<sh::TPropGetFn>("PropGet");
    PropLoad = Lib.Bind<sh::TPropLoadFn>("PropLoad");
    PropSave = Lib.Bind<sh::TPropSaveFn>("PropSave");
    Handle = Open();
    ASSERT_NE(Handle, nullptr);
    ASSERT_TRUE(SetCallbackTarget(Handle, &Logs));
    ASSERT_TRUE(SetLogCallback(Handle, [](void* t, std::uint8_t level, const char16_t* text) {
      static_cast<std::vector<std::pair<int, std::string>>*>(t)->emplace_back(
          level, sh::Utf16ToUtf8(text));
    }));
  }
  void TearDown() override {
    if (Handle != nullptr) {
      EXPECT_TRUE(Close(Handle));
    }
  }

  std::u16string BinPath(const std::string& name) const {
    return sh::Utf8ToUtf16(std::string(SURPIO_BIN_DIR) + "/" + name);
  }

  testing::TPluginLibrary Lib{"libprtkqs.so"};
  sh::TOpenFn* Open = nullptr;
  sh::TCloseFn* Close = nullptr;
  sh::TSetDriverFn* SetDriver = nullptr;
  sh::TConnectFn* Connect = nullptr;
  sh::TSetLogCallbackFn* SetLogCallback = nullptr;
  sh::TSetCallbackTargetFn* SetCallbackTarget = nullptr;
  sh::TPropSetFn* PropSet = nullptr;
  sh::TPropGetFn* PropGet = nullptr;
  sh::TPropLoadFn* PropLoad = nullptr;
  sh::TPropSaveFn* PropSave = nullptr;
  void* Handle = nullptr;
  std::vector<std::pair<int, std::string>> Logs;
};

TEST_F(ProtocolExports, DescriptiveExports) {
  std::uint32_t flags = 0;
  ASSERT_TRUE(Lib.Bind<sh::TGetFlagsFn>("GetFlags")(nullptr, &flags));
  EXPECT_EQ(flags, 0x10002u);
  EXPECT_EQ(sh::Utf16ToUtf8(Lib.Bind<sh::TGetDescriptionFn>("GetDescription")()), "Kestrova");
  EXPECT_EQ(sh::Utf16ToUtf8(Lib.Bind<sh::TGetIDFn>("GetID")()),
            "_58A8584F_D66C_45BE_91B6_CFB185C53EA4_");
  EXPECT_EQ(Lib.Bind<sh::TGetIntfVersionFn>("GetIntfVersion")(), 1);
  EXPECT_FALSE(Lib.Bind<sh::TPropConfigFn>("PropConfig")(nullptr, 0));
}

TEST_F(ProtocolExports, HandlesThatAreNotLiveInstancesFail) {
  int notAnInstance = 0;
  std::uint8_t buffer[4];
  EXPECT_FALSE(Connect(&notAnInstance));
  EXPECT_FALSE(Connect(nullptr));
  EXPECT_FALSE(Lib.Bind<sh::TDataReadFn>("DataRead")(&notAnInstance, 0, 0, buffer, 4));
  EXPECT_FALSE(SetLogCallback(&notAnInstance, nullptr));
  EXPECT_EQ(sh::Utf16ToUtf8(Lib.Bind<sh::TGetConnectionDescriptionFn>("GetConnectionDescription")(
                &notAnInstance)),
            "");
  EXPECT_FALSE(PropSet(&notAnInstance, 1, 1));
  EXPECT_FALSE(Close(&notAnInstance));
  void* other = Open();
  ASSERT_TRUE(Close(other));
  EXPECT_FALSE(Close(other));  // closed once only
}

TEST_F(ProtocolExports, LocalizationTakesTheNullHandleOnly) {
  auto save = Lib.Bind<sh::TLocalizationSaveFn>("LocalizationSave");
  auto load = Lib.Bind<sh::TLocalizationLoadFn>("LocalizationLoad");
  const char* text = nullptr;
  EXPECT_FALSE(save(Handle, &text));
  ASSERT_TRUE(save(nullptr, &text));
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text).find("<prt_logintoolong>"), std::string::npos);
  EXPECT_FALSE(load(Handle, "<prtkqs_localization/>"));
  EXPECT_TRUE(load(nullptr, "<prtkqs_localization/>"));
  EXPECT_FALSE(load(nullptr, "</broken>"));
}

TEST_F(ProtocolExports, PropertiesAndDefaultObject) {
  EXPECT_EQ(PropGet(nullptr, 2), 0);
  EXPECT_TRUE(PropSet(Handle, 4, 0x1234));  // virtual addressing off: accepted, ignored
  EXPECT_FALSE(PropSet(Handle, 2, 1));
  EXPECT_TRUE(PropSet(Handle, 1, 1));

  // Settings loaded into the default object reach instances opened later only.
  ASSERT_TRUE(PropLoad(
      nullptr,
      "<kestrova_protocol_settings><max_msg_size>100</max_msg_size></kestrova_protocol_settings>"));
  void* later = Open();
  const char* text = nullptr;
  ASSERT_TRUE(PropSave(later, &text));
  EXPECT_NE(std::string(text).find("<max_msg_size>100</max_msg_size>"), std::string::npos);
  ASSERT_TRUE(PropSave(Handle, &text));
  EXPECT_NE(std::string(text).find("<max_msg_size>256</max_msg_size>"), std::string::npos);
  EXPECT_TRUE(Close(later));
  ASSERT_TRUE(PropLoad(
      nullptr,
      "<kestrova_protocol_settings><max_msg_size>256</max_msg_size></kestrova_protocol_settings>"));
  EXPECT_FALSE(PropLoad(Handle, "<other/>"));
  EXPECT_FALSE(PropLoad(Handle, "</kestrova_protocol_settings>"));
}

TEST_F(ProtocolExports, DriverBinding) {
  EXPECT_FALSE(Connect(Handle));
  ASSERT_EQ(Logs.size(), 1u);
  EXPECT_EQ(Logs[0],
            (std::pair<int, std::string>{1, "Protocol error: No device driver assigned!"}));

  EXPECT_FALSE(SetDriver(Handle, u""));
  EXPECT_FALSE(SetDriver(Handle, BinPath("libnothere.so").c_str()));
  EXPECT_FALSE(SetDriver(Handle, BinPath("libprtkqs.so").c_str()));  // a protocol, not a driver
  const char* saved = nullptr;
  EXPECT_FALSE(Lib.Bind<sh::TDriverPropSaveFn>("DriverPropSave")(Handle, &saved));

  ASSERT_TRUE(SetDriver(Handle, BinPath("libttydriver.so").c_str()));
  EXPECT_EQ(sh::Utf16ToUtf8(Lib.Bind<sh::TDriverIDFn>("DriverID")(Handle)),
            "_336719E1_478E_40BC_8532_56AA52DDF55B_");
  ASSERT_TRUE(Lib.Bind<sh::TOpenDriverFn>("OpenDriver")(Handle, 0));
  ASSERT_TRUE(Lib.Bind<sh::TDriverPropSaveFn>("DriverPropSave")(Handle, &saved));
  EXPECT_NE(std::string(saved).find("<serial_driver_configuration>"), std::string::npos);

  // A port that is no terminal is refused, and the message names it.
  ASSERT_TRUE(Lib.Bind<sh::TDriverPropLoadFn>("DriverPropLoad")(
      Handle, "<serial_driver_configuration><port>/dev/null</port></serial_driver_configuration>"));
  Logs.clear();
  EXPECT_FALSE(Connect(Handle));
  ASSERT_EQ(Logs.size(), 1u);
  EXPECT_EQ(Logs[0].second, "Protocol error: Cannot connect to device /dev/null (38400,8N1)!");
  EXPECT_FALSE(Lib.Bind<sh::TGetConnectionStatusFn>("GetConnectionStatus")(Handle));
}

}  // namespace
}  // namespace surpio::prtkqs
