// The real protocol plug-in drives the real serial driver plug-in, which talks
// to the simulated device over a pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"
#include "shared/target_info/target_system.h"
#include "tests/plugins/plugin_library.h"
#include "tools/devsim/sim_server.h"

namespace surpio::prtkqs {
namespace {

namespace sh = surpio::shared;
using Bytes = std::vector<std::uint8_t>;
using devsim::TFault;

// Device RAM base. TargetInformation checks that the device reports the same BaseAddress.
constexpr std::uint32_t kRam = 0x20000000;
// Taken from the simulator's default info, so downloads land wherever the simulated application
// starts. TargetInformation checks it against the reported AppStartAddress.
const std::uint32_t kFlash = devsim::TSimConfig::DefaultInfo().AppStartAddress;

// Each test gets a new simulator and a plug-in handle that is already connected. The driver
// configuration names the server's slave path, and Connect comes last, after the driver and both
// settings texts are in place.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    devsim::TSimConfig config;
    // A reply may be late by scheduling alone on a loaded machine: the read
    // time-out leaves room for that, and a delayed reply comes well after it.
    config.DelayMs = 600;
    // A 600 ms delay is twice the driver's 300 ms read time-out, so a delayed reply always arrives
    // after the read has given up.
    Server = std::make_unique<devsim::TSimServer>(config);
    Server->Start();
    // A failed ASSERT here ends SetUp early. TearDown still runs, which is why it checks Handle
    // before disconnecting.
    ASSERT_TRUE(Lib.Loaded());
    Bind();
    Handle = Open();
    ASSERT_NE(Handle, nullptr);
    SetCallbackTarget(Handle, &Logs);
    // The lambda captures nothing, so it converts to a plain function pointer. Logs reaches it as
    // the void* target, and the callback appends each level and UTF-8 text there.
    SetLogCallback(Handle, [](void* t, std::uint8_t level, const char16_t* text) {
      static_cast<std::vector<std::pair<int, std::string>>*>(t)->emplace_back(
          level, sh::Utf16ToUtf8(text));
    });
    const std::u16string driver = sh::Utf8ToUtf16(std::string(SURPIO_BIN_DIR) + "/libttydriver.so");
    ASSERT_TRUE(SetDriver(Handle, driver.c_str()));
    const std::string driverConfig =
        "<serial_driver_configuration><port>" + Server->SlavePath() +
        "</port><baud_rate>12</baud_rate><read_timeout>300</read_timeout>"
        "<inter_byte_timeout>1</inter_byte_timeout></serial_driver_configuration>";
    ASSERT_TRUE(DriverPropLoad(Handle, driverConfig.c_str()));
    // max_msg_size 250 sets the chunk size: a 600-byte transfer goes as 250 + 250 + 100, three
    // requests each way.
    ASSERT_TRUE(PropLoad(Handle,
                         "<kestrova_protocol_settings><crc_polynomial>4129</crc_polynomial>"
                         "<crc_start>32768</crc_start><error_delay>20</error_delay>"
                         "<max_msg_size>250</max_msg_size></kestrova_protocol_settings>"));
    ASSERT_TRUE(Connect(Handle));
    // The expected connection description. It is compared with GetConnectionDescription and
    // substituted for %s in the expected error texts.
    Description = Server->SlavePath() + " (115200,8N1)";
  }

  void TearDown() override {
    if (Handle != nullptr) {
      // Disconnect and Close run only when Open produced a handle. Each test must leave the handle
      // connected, or this EXPECT fails.
      EXPECT_TRUE(Disconnect(Handle));
      EXPECT_TRUE(Close(Handle));
    }
    Server->Stop();
  }

  void Bind() {
    // Bind reports a missing export as a test failure and leaves that member null.
    Open = Lib.Bind<sh::TOpenFn>("Open");
    Close = Lib.Bind<sh::TCloseFn>("Close");
    SetCallbackTarget = Lib.Bind<sh::TSetCallbackTargetFn>("SetCallbackTarget");
    SetLogCallback = Lib.Bind<sh::TSetLogCallbackFn>("SetLogCallback");
    SetDriver = Lib.Bind<sh::TSetDriverFn>("SetDriver");
    DriverPropLoad = Lib.Bind<sh::TDriverPropLoadFn>("DriverPropLoad");
    PropLoad = Lib.Bind<sh::TPropLoadFn>("PropLoad");
    PropGet = Lib.Bind<sh::TPropGetFn>("PropGet");
    Connect = Lib.Bind<sh::TConnectFn>("Connect");
    Disconnect = Lib.Bind<sh::TDisconnectFn>("Disconnect");
    GetConnectionStatus = Lib.Bind<sh::TGetConnectionStatusFn>("GetConnectionStatus");
    GetConnectionDescription =
        Lib.Bind<sh::TGetConnectionDescriptionFn>("GetConnectionDescription");
    DataRead = Lib.Bind<sh::TDataReadFn>("DataRead");
    DataWrite = Lib.Bind<sh::TDataWriteFn>("DataWrite");
    Download = Lib.Bind<sh::TDownloadFn>("Download");
    Upload = Lib.Bind<sh::TUploadFn>("Upload");
    Info = Lib.Bind<sh::TInfoFn>("Info");
    Login = Lib.Bind<sh::TLoginFn>("Login");
    Reset = Lib.Bind<sh::TResetFn>("Reset");
    BootMode = Lib.Bind<sh::TBootModeFn>("BootMode");
    Terminal = Lib.Bind<sh::TTerminalFn>("Terminal");
  }

  // Matches the level and the whole text exactly; a message that merely contains the text does not
  // count.
  [[nodiscard]] bool Logged(int level, const std::string& text) const {
    for (const auto& [l, t] : Logs) {
      if (l == level && t == text) return true;
    }
    return false;
  }

  // Reads device memory straight from the simulator, bypassing the plug-in, so writes are checked
  // where they landed. It dereferences Read's result, so the range must be readable.
  [[nodiscard]] Bytes Memory(std::uint32_t address, std::size_t length) {
    return Server->Device().WithMemory(
        [&](devsim::TSimMemory& m) { return *m.Read(address, length); });
  }

  std::unique_ptr<devsim::TSimServer> Server;
  testing::TPluginLibrary Lib{"libprtkqs.so"};
  void* Handle = nullptr;
  std::string Description;
  std::vector<std::pair<int, std::string>> Logs;

  sh::TOpenFn* Open = nullptr;
  sh::TCloseFn* Close = nullptr;
  sh::TSetCallbackTargetFn* SetCallbackTarget = nullptr;
  sh::TSetLogCallbackFn* SetLogCallback = nullptr;
  sh::TSetDriverFn* SetDriver = nullptr;
  sh::TDriverPropLoadFn* DriverPropLoad = nullptr;
  sh::TPropLoadFn* PropLoad = nullptr;
  sh::TPropGetFn* PropGet = nullptr;
  sh::TConnectFn* Connect = nullptr;
  sh::TDisconnectFn* Disconnect = nullptr;
  sh::TGetConnectionStatusFn* GetConnectionStatus = nullptr;
  sh::TGetConnectionDescriptionFn* GetConnectionDescription = nullptr;
  sh::TDataReadFn* DataRead = nullptr;
  sh::TDataWriteFn* DataWrite = nullptr;
  sh::TDownloadFn* Download = nullptr;
  sh::TUploadFn* Upload = nullptr;
  sh::TInfoFn* Info = nullptr;
  sh::TLoginFn* Login = nullptr;
  sh::TResetFn* Reset = nullptr;
  sh::TBootModeFn* BootMode = nullptr;
  sh::TTerminalFn* Terminal = nullptr;
};

Bytes Pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  // Values wrap modulo 256: seed 3 gives 3, 10, 17, and so on. Different seeds keep one test's
  // data from matching another's.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

TEST_F(EndToEnd, ConnectionStatusAndDescription) {
  EXPECT_TRUE(GetConnectionStatus(Handle));
  EXPECT_EQ(sh::Utf16ToUtf8(GetConnectionDescription(Handle)), Description);
  EXPECT_EQ(PropGet(Handle, 2), 5);  // the driver's reset delay, read at Connect
  EXPECT_TRUE(Disconnect(Handle));
  EXPECT_FALSE(GetConnectionStatus(Handle));
  // A second Disconnect fails and logs at level 1.
  EXPECT_FALSE(Disconnect(Handle));
  EXPECT_TRUE(Logged(1, "Protocol error: Cannot disconnect from device " + Description + "!"));
  // Reconnecting is needed because TearDown expects Disconnect to succeed.
  EXPECT_TRUE(Connect(Handle));
}

TEST_F(EndToEnd, WriteWithWaitThenReadBackInChunks) {
  const Bytes data = Pattern(600, 3);
  // The last argument is 1 here and 0 in WriteWithoutWait: the write waits for the device's reply.
  ASSERT_TRUE(DataWrite(Handle, 0, kRam + 0x100, data.data(), 600, 1));
  EXPECT_EQ(Memory(kRam + 0x100, 600), data);
  Bytes back(600);
  ASSERT_TRUE(DataRead(Handle, 0, kRam + 0x100, back.data(), 600));
  EXPECT_EQ(back, data);
  EXPECT_EQ(Server->Device().Requests(), 6u);  // three chunks each way at 250 bytes
}

TEST_F(EndToEnd, WriteWithoutWait) {
  const Bytes data = Pattern(16, 9);
  ASSERT_TRUE(DataWrite(Handle, 0, kRam, data.data(), 16, 0));
  // The device still answers; its reply is stale input the next send discards.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // First wait until the device has seen the write, then until its reply is out.
  while (Server->Device().Requests() < 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(Server->WaitForReplies(1, 2000));
  // Extra time for the reply to pass through the pseudo-terminal, so it is already waiting when
  // the read discards stale input.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Bytes back(16);
  ASSERT_TRUE(DataRead(Handle, 0, kRam, back.data(), 16));
  EXPECT_EQ(back, data);
}

TEST_F(EndToEnd, DownloadAndUpload) {
  const Bytes image = Pattern(1000, 0x40);
  ASSERT_TRUE(BootMode(Handle, 0));  // only the boot loader takes downloads
  ASSERT_TRUE(Download(Handle, 0, kFlash, image.data(), 1000));
  Bytes back(1000);
  ASSERT_TRUE(Upload(Handle, 0, kFlash, back.data(), 1000));
  EXPECT_EQ(back, image);
}

// No memory is mapped at 0x40000000, so the device answers with an error and the plug-in logs a
// bad response at level 2.
TEST_F(EndToEnd, UnmappedAddressIsABadResponse) {
  Bytes back(4);
  EXPECT_FALSE(DataRead(Handle, 0, 0x40000000, back.data(), 4));
  EXPECT_TRUE(Logged(2, "Protocol error: Bad response while performing \"read\" command!"));
}

TEST_F(EndToEnd, LoginResetAndBootMode) {
  // A wrong password fails with a level-2 message and does not block the correct login after it.
  EXPECT_FALSE(Login(Handle, 0, "kqs01", "wrong"));
  EXPECT_TRUE(Logged(2, "Protocol error: Bad response while performing \"login\" command!"));
  ASSERT_TRUE(Login(Handle, 0, "kqs01", "tqm47"));
  EXPECT_TRUE(Server->Device().LoggedIn());

  ASSERT_TRUE(BootMode(Handle, 0));
  EXPECT_TRUE(Server->Device().InBootLoader());
  // Reset leaves the boot loader and clears the login. Each counter shows exactly one command of
  // its kind.
  ASSERT_TRUE(Reset(Handle, 0));
  EXPECT_FALSE(Server->Device().InBootLoader());
  EXPECT_FALSE(Server->Device().LoggedIn());
  EXPECT_EQ(Server->Device().Resets(), 1);
  EXPECT_EQ(Server->Device().BootModes(), 1);
}

TEST_F(EndToEnd, TargetInformation) {
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  ASSERT_TRUE(Info(Handle, 0, &data, &length));
  ASSERT_NE(data, nullptr);
  sh::TTargetSystem target;
  // Parse takes the returned pointer and length as one span.
  target.Parse({data, length});
  EXPECT_EQ(target.InfoSignature, "DI");
  EXPECT_EQ(target.InfoVersion, 4);
  EXPECT_EQ(target.Name, "Surpio Tesk");
  EXPECT_EQ(target.Description, "Simulated power controller");
  EXPECT_EQ(target.VerText, "2.14");
  EXPECT_EQ(target.VerTextBL, "BL 1.3");
  EXPECT_EQ(target.AppStartAddress, kFlash);
  EXPECT_EQ(target.BaseAddress, 0x20000000u);
  // read, write, download, upload; application running, terminal, boot loader
  EXPECT_EQ(target.Features, 0x800u | 0x200 | 0x400 | 0x8000 | 0x10000 | 0x1 | 0x2000 | 0x1000);

  ASSERT_TRUE(BootMode(Handle, 0));
  ASSERT_TRUE(Info(Handle, 0, &data, &length));
  target.Parse({data, length});
  EXPECT_EQ(target.Features & 0x1u, 0u);  // in the boot loader now
}

TEST_F(EndToEnd, TerminalFramedAndRaw) {
  const std::string text(300, 'x');
  const std::uint8_t* reply = nullptr;
  std::uint32_t replyLength = 0;
  // Mode 0: the 300 bytes exceed max_msg_size 250, yet the echo comes back whole in one call.
  ASSERT_TRUE(Terminal(Handle, 0, 0, reinterpret_cast<const std::uint8_t*>(text.data()), 300,
                       &reply, &replyLength));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply), replyLength), text);

  const std::string hello = "hello";
  // Mode 1: the reply holds only what has arrived so far, possibly nothing.
  ASSERT_TRUE(Terminal(Handle, 0, 1, reinterpret_cast<const std::uint8_t*>(hello.data()), 5, &reply,
                       &replyLength));
  std::string echoed(reinterpret_cast<const char*>(reply), replyLength);
  // The echo may still be on its way: collect what is waiting until it is all there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (echoed.size() < hello.size() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A call with no data only collects pending echo bytes. Failing that, a two-second deadline
    // stops the loop.
    ASSERT_TRUE(Terminal(Handle, 0, 1, nullptr, 0, &reply, &replyLength));
    echoed.append(reinterpret_cast<const char*>(reply), replyLength);
  }
  EXPECT_EQ(echoed, hello);
}

struct TFaultCase {
  const char* Name;
  TFault Fault;
  std::string Message;  // %s: the connection description
};

// Runs the same SetUp as EndToEnd, once per injected fault.
class EndToEndFaults : public EndToEnd, public ::testing::WithParamInterface<TFaultCase> {};

// Known data is written first, then one fault is armed. The read that meets it must fail with the
// expected level-2 message. The next read must succeed and return the data, which shows the
// connection recovered.
TEST_P(EndToEndFaults, FailWithMessageThenRecover) {
  const TFaultCase& c = GetParam();
  std::string message = c.Message;
  // Only the first %s is replaced.
  if (const auto at = message.find("%s"); at != std::string::npos)
    message.replace(at, 2, Description);

  const Bytes data = Pattern(32, 1);
  ASSERT_TRUE(DataWrite(Handle, 0, kRam, data.data(), 32, 1));
  Server->Device().ArmFault(c.Fault);
  Bytes back(32);
  EXPECT_FALSE(DataRead(Handle, 0, kRam, back.data(), 32));
  // On failure, prints the last logged message to help diagnose.
  EXPECT_TRUE(Logged(2, message)) << (Logs.empty() ? "" : Logs.back().second);
  if (c.Fault == TFault::Delay) {
    // The late reply must be out before the next request, so that the purge
    // before that request throws it away.
    ASSERT_TRUE(Server->WaitForReplies(Server->Device().Requests(), 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // through the terminal layer
  }
  ASSERT_TRUE(DataRead(Handle, 0, kRam, back.data(), 32));
  EXPECT_EQ(back, data);
}

// A dropped reply and a delayed one both end in the same read error, since the read times out
// either way. A flipped bit shows as a CRC error, and a wrong reply code as a bad response.
INSTANTIATE_TEST_SUITE_P(
    Injected, EndToEndFaults,
    ::testing::Values(TFaultCase{"drop", TFault::Drop,
                                 "Protocol error: Error while reading data from device %s!"},
                      TFaultCase{"delay", TFault::Delay,
                                 "Protocol error: Error while reading data from device %s!"},
                      TFaultCase{"flip", TFault::FlipBit, "Protocol error: Bad CRC detected!"},
                      TFaultCase{
                          "wrongcode", TFault::WrongCode,
                          "Protocol error: Bad response while performing \"read\" command!"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every other command meets one fault: it fails with its message, and the
// same command then succeeds.
TEST_F(EndToEnd, FaultsOnOtherCommands) {
  struct Case {
    const char* Name;
    TFault Fault;
    std::string Message;  // %s: the connection description
    std::function<bool()> Command;
  };
  const auto info = [this]() {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    return Info(Handle, 0, &data, &length);
  };
  const auto terminal = [this]() {
    const std::uint8_t* reply = nullptr;
    std::uint32_t replyLength = 0;
    return Terminal(Handle, 0, 0, reinterpret_cast<const std::uint8_t*>("ab"), 2, &reply,
                    &replyLength);
  };
  const Bytes one{1};
  // Sets boot-loader mode directly on the simulator rather than through BootMode. This way the
  // armed fault hits the download request, and later cases see the application again.
  const auto download = [this, &one]() {
    Server->Device().SetBootLoader(true);
    const bool ok = Download(Handle, 0, kFlash, one.data(), 1);
    Server->Device().SetBootLoader(false);
    return ok;
  };
  const auto upload = [this]() {
    Bytes back(300);
    return Upload(Handle, 0, kFlash, back.data(), 300);
  };
  const auto write = [this, &one]() { return DataWrite(Handle, 0, kRam, one.data(), 1, 1); };
  const auto login = [this]() { return Login(Handle, 0, "kqs01", "tqm47"); };
  const auto reset = [this]() { return Reset(Handle, 0); };
  const auto bootMode = [this]() { return BootMode(Handle, 0); };
  // The boot-mode case expects the reset command's message.
  const Case cases[] = {
      {"info", TFault::FlipBit, "Protocol error: Cannot read target info!", info},
      {"terminal", TFault::Drop, "Protocol error: Cannot read from terminal service!", terminal},
      {"download", TFault::Drop, "Protocol error: Error while reading data from device %s!",
       download},
      {"upload", TFault::FlipBit, "Protocol error: Bad CRC detected!", upload},
      {"write", TFault::WrongCode,
       "Protocol error: Bad response while performing \"write\" command!", write},
      {"login", TFault::Drop, "Protocol error: Error while reading data from device %s!", login},
      {"reset", TFault::WrongCode,
       "Protocol error: Bad response while performing \"reset\" command!", reset},
      {"boot mode", TFault::WrongCode,
       "Protocol error: Bad response while performing \"reset\" command!", bootMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string message = c.Message;
    if (const auto at = message.find("%s"); at != std::string::npos)
      message.replace(at, 2, Description);
    // Cleared so each case's message is looked for only among its own logs.
    Logs.clear();
    Server->Device().ArmFault(c.Fault);
    EXPECT_FALSE(c.Command());
    EXPECT_TRUE(Logged(2, message)) << (Logs.empty() ? "" : Logs.back().second);
    // The same command, run again with no fault armed, must succeed.
    EXPECT_TRUE(c.Command());
  }
}

}  // namespace
}  // namespace surpio::prtkqs
