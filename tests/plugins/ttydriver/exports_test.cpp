// The driver plug-in as its hosts see it: loaded by path, bound by name.

#include <gtest/gtest.h>

#include <string>

#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"
#include "tests/plugins/plugin_library.h"
#include "tests/plugins/ttydriver/pty_pair.h"

namespace surpio::ttydriver {
namespace {

namespace sh = surpio::shared;

// Each test constructs the library wrapper anew and stops in SetUp if loading failed, so no test
// binds from a library that is not loaded.
class DriverExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Lib.Loaded()); }

  surpio::testing::TPluginLibrary Lib{"libttydriver.so"};
};

TEST_F(DriverExports, DescriptiveExports) {
  std::uint32_t flags = 0;
  // These values are read by hosts before any instance exists, so each one is pinned exactly.
  ASSERT_TRUE(Lib.Bind<sh::TGetFlagsFn>("GetFlags")(nullptr, &flags));
  EXPECT_EQ(flags, 0x50001u);
  EXPECT_EQ(sh::Utf16ToUtf8(Lib.Bind<sh::TGetDescriptionFn>("GetDescription")()),
            "Serial port (COM) driver");
  EXPECT_EQ(sh::Utf16ToUtf8(Lib.Bind<sh::TGetIDFn>("GetID")()),
            "_336719E1_478E_40BC_8532_56AA52DDF55B_");
  EXPECT_EQ(Lib.Bind<sh::TGetIntfVersionFn>("GetIntfVersion")(), 1);
  EXPECT_FALSE(Lib.Bind<sh::TPropConfigFn>("PropConfig")(nullptr, 0));
  // With a null handle PropGet reads the default object: index 1 holds the default reset delay of
  // 5, as OpenCopiesTheDefaultObject confirms by loading 9.
  EXPECT_EQ(Lib.Bind<sh::TPropGetFn>("PropGet")(nullptr, 1), 5);
  EXPECT_EQ(Lib.Bind<sh::TPropGetFn>("PropGet")(nullptr, 2), 0);
}

TEST_F(DriverExports, HandleRule) {
  auto connect = Lib.Bind<sh::TConnectFn>("Connect");
  auto close = Lib.Bind<sh::TCloseFn>("Close");
  auto receive = Lib.Bind<sh::TDataReceiveFn>("DataReceive");
  auto description = Lib.Bind<sh::TGetConnectionDescriptionFn>("GetConnectionDescription");
  // A pointer that Open never returned must be rejected, not used as an instance; a stack int
  // stands in for one.
  int notAnInstance = 0;
  // data starts non-null so the test can see a failed receive clear it.
  const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(&notAnInstance);
  std::int32_t length = 0;
  EXPECT_FALSE(connect(nullptr));
  EXPECT_FALSE(connect(&notAnInstance));
  EXPECT_FALSE(receive(&notAnInstance, &data, &length));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(sh::Utf16ToUtf8(description(&notAnInstance)), "");
  EXPECT_FALSE(close(&notAnInstance));
  EXPECT_FALSE(
      Lib.Bind<sh::TPropLoadFn>("PropLoad")(&notAnInstance, "<serial_driver_configuration/>"));

  // Open returns a handle to a fresh object whose settings are the defaults.
  void* handle = Lib.Bind<sh::TOpenFn>("Open")();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(sh::Utf16ToUtf8(description(handle)), "COM1 (38400,8N1)");
  EXPECT_FALSE(receive(handle, &data, &length));  // not connected
  EXPECT_TRUE(close(handle));
  // A second Close on the same handle fails, so handles are checked against those still open.
  EXPECT_FALSE(close(handle));
}

TEST_F(DriverExports, ConnectErrorTellsWhyTheLastConnectFailed) {
  auto open = Lib.Bind<sh::TOpenFn>("Open");
  auto connect = Lib.Bind<sh::TConnectFn>("Connect");
  auto propLoad = Lib.Bind<sh::TPropLoadFn>("PropLoad");
  auto connectError = Lib.Bind<sh::TGetConnectErrorFn>("GetConnectError");
  ASSERT_NE(connectError, nullptr);
  int notAnInstance = 0;
  // detail starts at a non-null literal so the test sees the export null it for an unknown handle.
  const char16_t* detail = u"x";
  EXPECT_EQ(connectError(&notAnInstance, &detail), -1);
  EXPECT_EQ(detail, nullptr);
  // Both arguments may be null: the detail pointer is optional.
  EXPECT_EQ(connectError(nullptr, nullptr), -1);

  void* handle = open();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(connectError(handle, nullptr), sh::kConnectErrorNone);
  testing::TPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // Each bad port gives its own code; the pty slave connects and resets the code to none.
  const struct {
    std::string Port;
    std::int32_t Code;
  } cases[] = {
      {"/nonexistent/ttyUSB7", sh::kConnectErrorNotFound},
      {"", sh::kConnectErrorNoPort},
      {"/dev/null", sh::kConnectErrorNotSerial},
      {pty.SlavePath(), sh::kConnectErrorNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Port);
    const std::string config =
        "<serial_driver_configuration><port>" + c.Port + "</port></serial_driver_configuration>";
    ASSERT_TRUE(propLoad(handle, config.c_str()));
    // Connect succeeds exactly when the expected code is none.
    EXPECT_EQ(connect(handle), c.Code == sh::kConnectErrorNone);
    detail = nullptr;
    EXPECT_EQ(connectError(handle, &detail), c.Code);
    // For a live handle detail is set in every case here, but the driver supplies no text, only
    // the code.
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(sh::Utf16ToUtf8(detail), "");
    // Disconnecting before the next PropLoad makes each Connect start from a closed port, since
    // Connect on an open port returns false.
    Lib.Bind<sh::TDisconnectFn>("Disconnect")(handle);
  }
  EXPECT_TRUE(Lib.Bind<sh::TCloseFn>("Close")(handle));
  // After Close the handle is unknown again, so the code falls back to -1.
  EXPECT_EQ(connectError(handle, &detail), -1);
}

TEST_F(DriverExports, OpenCopiesTheDefaultObject) {
  auto propLoad = Lib.Bind<sh::TPropLoadFn>("PropLoad");
  auto propSave = Lib.Bind<sh::TPropSaveFn>("PropSave");
  auto open = Lib.Bind<sh::TOpenFn>("Open");
  auto close = Lib.Bind<sh::TCloseFn>("Close");
  void* before = open();
  // A null handle loads into the default object that Open copies; handles opened earlier keep
  // their own settings.
  ASSERT_TRUE(propLoad(
      nullptr,
      "<serial_driver_configuration><reset_delay>9</reset_delay></serial_driver_configuration>"));
  void* after = open();
  EXPECT_EQ(Lib.Bind<sh::TPropGetFn>("PropGet")(after, 1), 9);
  EXPECT_EQ(Lib.Bind<sh::TPropGetFn>("PropGet")(before, 1), 5);
  const char* text = nullptr;
  ASSERT_TRUE(propSave(after, &text));
  EXPECT_NE(std::string(text).find("<reset_delay>9</reset_delay>"), std::string::npos);
  // Both a wrong root and malformed XML give false here; shared::Error from LoadSettings does not
  // escape the export.
  EXPECT_FALSE(propLoad(after, "<nothing/>"));
  EXPECT_FALSE(propLoad(after, "</broken>"));
  // Restores the default reset delay, since the default object lives in the library and may
  // outlive this test.
  ASSERT_TRUE(propLoad(
      nullptr,
      "<serial_driver_configuration><reset_delay>5</reset_delay></serial_driver_configuration>"));
  EXPECT_TRUE(close(before));
  EXPECT_TRUE(close(after));
}

TEST_F(DriverExports, SendAndReceiveOverAPseudoTerminal) {
  testing::TPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  void* handle = Lib.Bind<sh::TOpenFn>("Open")();
  const std::string config =
      "<serial_driver_configuration><port>" + pty.SlavePath() +
      "</port><read_timeout>100</read_timeout></serial_driver_configuration>";
  // A read_timeout of 100 keeps the receive's wait short.
  ASSERT_TRUE(Lib.Bind<sh::TPropLoadFn>("PropLoad")(handle, config.c_str()));
  ASSERT_TRUE(Lib.Bind<sh::TConnectFn>("Connect")(handle));
  EXPECT_TRUE(Lib.Bind<sh::TGetConnectionStatusFn>("GetConnectionStatus")(handle));
  const std::uint8_t request[] = {0xF0};
  ASSERT_TRUE(Lib.Bind<sh::TDataSendFn>("DataSend")(handle, request, 1));
  EXPECT_EQ(pty.Take(), std::vector<std::uint8_t>{0xF0});
  pty.Send({0xB0, 0x01});
  const std::uint8_t* data = nullptr;
  std::int32_t length = 2;
  ASSERT_TRUE(Lib.Bind<sh::TDataReceiveFn>("DataReceive")(handle, &data, &length));
  EXPECT_EQ(data[1], 0x01);
  // A null buffer is refused even with a non-zero length.
  EXPECT_FALSE(Lib.Bind<sh::TDataSendFn>("DataSend")(handle, nullptr, 1));
  EXPECT_TRUE(Lib.Bind<sh::TDisconnectFn>("Disconnect")(handle));
  EXPECT_FALSE(Lib.Bind<sh::TGetConnectionStatusFn>("GetConnectionStatus")(handle));
  EXPECT_TRUE(Lib.Bind<sh::TCloseFn>("Close")(handle));
}

}  // namespace
}  // namespace surpio::ttydriver
