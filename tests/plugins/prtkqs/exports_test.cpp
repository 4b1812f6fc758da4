// The protocol plug-in as the runtime sees it: loaded by path, bound by name.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"
#include "tests/plugins/plugin_library.h"
#include "tests/plugins/ttydriver/pty_pair.h"
#include "tests/plugins/ttydriver/unprivileged.h"

namespace surpio::prtkqs {
namespace {

namespace sh = surpio::shared;

class ProtocolExports : public ::testing::Test {
 protected:
  // Binds the exports that more than one test uses, then opens the fixture's instance. The log
  // callback casts its target back to Logs, so the target is set to Logs before the callback is
  // installed.
  void SetUp() override {
    // dlerror gives the loader's reason when the library failed to load. A fatal failure in SetUp
    // skips the test body.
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
    // Captures nothing, so it converts to the plain function pointer the export takes. Each line
    // is stored as its level and the UTF-16 text converted to UTF-8.
    ASSERT_TRUE(SetLogCallback(Handle, [](void* t, std::uint8_t level, const char16_t* text) {
      static_cast<std::vector<std::pair<int, std::string>>*>(t)->emplace_back(
          level, sh::Utf16ToUtf8(text));
    }));
  }
  // Closes only the fixture's instance, and only if Open gave one; instances opened inside a test
  // are closed there.
  void TearDown() override {
    if (Handle != nullptr) {
      EXPECT_TRUE(Close(Handle));
    }
  }

  // SetDriver takes a UTF-16 path: "libttydriver.so" becomes SURPIO_BIN_DIR + "/libttydriver.so".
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
  // Level and UTF-8 text of each line the plug-in logs, in the order they arrive.
  std::vector<std::pair<int, std::string>> Logs;
};

// These exports describe the plug-in itself, so GetFlags and PropConfig are called with a null
// handle.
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

// Only handles that Open returned and Close has not yet taken are accepted. A pointer to a local
// int and null are both refused, and GetConnectionDescription answers them with an empty string,
// not an error.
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
  // A second instance, closed once here, shows that Close refuses a handle it has already closed.
  void* other = Open();
  ASSERT_TRUE(Close(other));
  EXPECT_FALSE(Close(other));  // closed once only
}

// Localization is global, so only the null handle is accepted and the fixture's live instance is
// refused.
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
  // Malformed XML is reported by a false return.
  EXPECT_FALSE(load(nullptr, "</broken>"));
}

TEST_F(ProtocolExports, PropertiesAndDefaultObject) {
  // The null handle addresses the default object. Property 2 reads the driver's reset delay, and
  // with no driver it is 0.
  EXPECT_EQ(PropGet(nullptr, 2), 0);
  EXPECT_TRUE(PropSet(Handle, 4, 0x1234));  // virtual addressing off: accepted, ignored
  // Property 2 can be read but not set, while property 1, the frame dump, is accepted.
  EXPECT_FALSE(PropSet(Handle, 2, 1));
  EXPECT_TRUE(PropSet(Handle, 1, 1));

  // Settings loaded into the default object reach instances opened later only.
  ASSERT_TRUE(PropLoad(
      nullptr,
      "<kestrova_protocol_settings><max_msg_size>100</max_msg_size></kestrova_protocol_settings>"));
  // Opened after the load, so it copies max_msg_size 100. Handle was opened before and keeps 256.
  void* later = Open();
  const char* text = nullptr;
  ASSERT_TRUE(PropSave(later, &text));
  EXPECT_NE(std::string(text).find("<max_msg_size>100</max_msg_size>"), std::string::npos);
  ASSERT_TRUE(PropSave(Handle, &text));
  EXPECT_NE(std::string(text).find("<max_msg_size>256</max_msg_size>"), std::string::npos);
  EXPECT_TRUE(Close(later));
  // Puts the default object's max_msg_size back to 256.
  ASSERT_TRUE(PropLoad(
      nullptr,
      "<kestrova_protocol_settings><max_msg_size>256</max_msg_size></kestrova_protocol_settings>"));
  // A wrong root and malformed XML are both refused for an instance.
  EXPECT_FALSE(PropLoad(Handle, "<other/>"));
  EXPECT_FALSE(PropLoad(Handle, "</kestrova_protocol_settings>"));
}

TEST_F(ProtocolExports, DriverBinding) {
  EXPECT_FALSE(Connect(Handle));
  ASSERT_EQ(Logs.size(), 1u);
  EXPECT_EQ(Logs[0],
            (std::pair<int, std::string>{1, "Protocol error: No device driver assigned!"}));

  // An empty path, a file that does not exist and a library that is not a driver are all refused,
  // so no driver is bound and DriverPropSave fails.
  EXPECT_FALSE(SetDriver(Handle, u""));
  EXPECT_FALSE(SetDriver(Handle, BinPath("libnothere.so").c_str()));
  EXPECT_FALSE(SetDriver(Handle, BinPath("libprtkqs.so").c_str()));  // a protocol, not a driver
  const char* saved = nullptr;
  EXPECT_FALSE(Lib.Bind<sh::TDriverPropSaveFn>("DriverPropSave")(Handle, &saved));

  ASSERT_TRUE(SetDriver(Handle, BinPath("libttydriver.so").c_str()));
  EXPECT_EQ(sh::Utf16ToUtf8(Lib.Bind<sh::TDriverIDFn>("DriverID")(Handle)),
            "_336719E1_478E_40BC_8532_56AA52DDF55B_");
  // The driver instance is opened here, and after that DriverPropSave returns the driver's
  // configuration.
  ASSERT_TRUE(Lib.Bind<sh::TOpenDriverFn>("OpenDriver")(Handle, 0));
  ASSERT_TRUE(Lib.Bind<sh::TDriverPropSaveFn>("DriverPropSave")(Handle, &saved));
  EXPECT_NE(std::string(saved).find("<serial_driver_configuration>"), std::string::npos);

  // A port that is no terminal is refused, and the message names it.
  ASSERT_TRUE(Lib.Bind<sh::TDriverPropLoadFn>("DriverPropLoad")(
      Handle, "<serial_driver_configuration><port>/dev/null</port></serial_driver_configuration>"));
  // Cleared so the one line checked comes from this Connect.
  Logs.clear();
  EXPECT_FALSE(Connect(Handle));
  ASSERT_EQ(Logs.size(), 1u);
  EXPECT_EQ(Logs[0].second,
            "Protocol error: Cannot connect to device /dev/null (38400,8N1): it is not a serial "
            "port!");
  EXPECT_FALSE(Lib.Bind<sh::TGetConnectionStatusFn>("GetConnectionStatus")(Handle));
}

// The driver's reason for a failed connect reaches the log callback. The real
// open runs as an ordinary user, for whom permissions and exclusive use hold.
TEST_F(ProtocolExports, ConnectFailuresSayWhy) {
  ASSERT_TRUE(SetDriver(Handle, BinPath("libttydriver.so").c_str()));
  auto driverPropLoad = Lib.Bind<sh::TDriverPropLoadFn>("DriverPropLoad");
  // A pseudo-terminal gives a real terminal device whose file mode and exclusive flag the test can
  // change.
  ttydriver::testing::TPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  struct stat device {};
  ASSERT_EQ(::stat(pty.SlavePath().c_str(), &device), 0);
  // The permission message names the group that owns the device file, so the expected text is
  // built from it.
  const group* owner = ::getgrgid(device.st_gid);
  ASSERT_NE(owner, nullptr);
  const std::string pts =
      "Protocol error: Cannot connect to device " + pty.SlavePath() + " (38400,8N1): ";
  struct Case {
    const char* Name;
    std::string Port;
    mode_t Mode;
    bool Exclusive;
    std::string Message;
  };
  // Mode 0 keeps an ordinary user from opening the pty. The last case opens it up again with 0666
  // and blocks it with exclusive use, so the cases must run in this order.
  const Case cases[] = {
      {"missing", "/dev/surpio-missing-ttyUSB7", 0, false,
       "Protocol error: Cannot connect to device /dev/surpio-missing-ttyUSB7 (38400,8N1): the "
       "port does not exist!"},
      {"no port configured", "", 0, false, "Protocol error: No serial port is configured!"},
      {"no permission", pty.SlavePath(), 0, false,
       pts +
           "permission denied! The user must be allowed to use serial ports, e.g. as a member "
           "of the group \"" +
           owner->gr_name + "\" that owns the device file."},
      {"held by another program", pty.SlavePath(), 0666, true,
       pts + "the port is in use by another program!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string config =
        "<serial_driver_configuration><port>" + c.Port + "</port></serial_driver_configuration>";
    ASSERT_TRUE(driverPropLoad(Handle, config.c_str()));
    // Applied in every case, even where the port is not the pty, so each case sets the mode it
    // needs.
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), c.Mode), 0);
    // TIOCEXCL on the slave the test holds makes later opens by other users fail. TIOCNXCL clears
    // it, so the earlier cases are not refused as busy.
    const int exclusive = c.Exclusive ? TIOCEXCL : TIOCNXCL;
    ASSERT_EQ(::ioctl(pty.Slave(), exclusive), 0);
    // The result is "connected" on success, then one "level text" line for each log entry. A
    // correct failure gives exactly "1 " + Message + "\n". nullopt means the code could not run as
    // an ordinary user.
    const std::optional<std::string> logged = ttydriver::testing::RunUnprivileged([&] {
      Logs.clear();
      std::string text = Connect(Handle) ? "connected" : "";
      for (const auto& [level, line] : Logs) text += std::to_string(level) + " " + line + "\n";
      return text;
    });
    if (!logged) {
      // Ends the whole test. Cases already checked keep their results.
      GTEST_SKIP() << "cannot run as an ordinary user here";
    }
    EXPECT_EQ(*logged, "1 " + c.Message + "\n");
  }
}

}  // namespace
}  // namespace surpio::prtkqs
