#include "plugins/ttydriver/driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/plugins/ttydriver/pty_pair.h"

namespace surpio::ttydriver {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

class DriverOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Pty.Ok());
    Settings.Port = Pty.SlavePath();
    Settings.BaudRate = 12;
  }
  testing::TPtyPair Pty;
  TSettings Settings;
};

TEST_F(DriverOnPty, ConnectDisconnectAndDescription) {
  TDriver driver(Settings);
  EXPECT_EQ(driver.ConnectionDescription(), Pty.SlavePath() + " (115200,8N1)");
  ASSERT_TRUE(driver.Connect());
  EXPECT_TRUE(driver.Connected());
  EXPECT_FALSE(driver.Connect());  // already open: stays open
  EXPECT_TRUE(driver.Connected());
  EXPECT_TRUE(driver.Disconnect());
  EXPECT_FALSE(driver.Disconnect());
  EXPECT_TRUE(driver.Connect());
}

TEST_F(DriverOnPty, ClosedPortFailsEverything) {
  TDriver driver(Settings);
  const std::uint8_t* data = nullptr;
  std::int32_t length = 0;
  EXPECT_FALSE(driver.DataReceive(data, length));
  EXPECT_FALSE(driver.DataSend(Bytes{1}));

  Settings.Port = "/nonexistent/ttyUSB0";
  TDriver missing(Settings);
  EXPECT_FALSE(missing.Connect());
  EXPECT_EQ(missing.ConnectionDescription(), "/nonexistent/ttyUSB0 (115200,8N1)");
}

TEST_F(DriverOnPty, ConnectKeepsWhyItFailedUntilItSucceeds) {
  TDriver driver(Settings);
  EXPECT_FALSE(driver.ConnectError().has_value());
  const struct {
    std::string Port;
    TPortFailure Reason;
  } cases[] = {
      {"/nonexistent/ttyUSB7", TPortFailure::NotFound},
      {"", TPortFailure::NoPort},
      {"/dev/null", TPortFailure::NotSerial},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Port);
    ASSERT_TRUE(driver.LoadSettingsText("<serial_driver_configuration><port>" + c.Port +
                                        "</port></serial_driver_configuration>"));
    EXPECT_FALSE(driver.Connect());
    ASSERT_TRUE(driver.ConnectError().has_value());
    EXPECT_EQ(driver.ConnectError()->Reason, c.Reason);
  }
  ASSERT_TRUE(driver.LoadSettingsText("<serial_driver_configuration><port>" + Pty.SlavePath() +
                                      "</port></serial_driver_configuration>"));
  ASSERT_TRUE(driver.Connect());
  EXPECT_FALSE(driver.ConnectError().has_value());
}

TEST_F(DriverOnPty, SendPurgesStaleInputFirst) {
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  Pty.Send({0xEE, 0xEE});  // a late reply to some earlier request
  ASSERT_TRUE(Pty.WaitInput(2));
  ASSERT_TRUE(driver.DataSend(Bytes{0xF0}));
  EXPECT_EQ(Pty.Take(), Bytes{0xF0});
  Pty.Send({0xB0});
  const std::uint8_t* data = nullptr;
  std::int32_t length = 1;
  ASSERT_TRUE(driver.DataReceive(data, length));
  EXPECT_EQ(data[0], 0xB0);
  EXPECT_FALSE(driver.DataSend({}));  // zero bytes is a failed send
}

// In packet mode the pseudo-terminal reports each flush on the driver's side
// as a status byte: only input may be flushed, never output still on its way.
TEST_F(DriverOnPty, SendFlushesOnlyInput) {
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  int on = 1;
  ASSERT_EQ(::ioctl(Pty.Master(), TIOCPKT, &on), 0);
  ASSERT_TRUE(driver.DataSend(Bytes{0xF1, 0x02}));
  bool flushedInput = false;
  Bytes data;
  pollfd pfd{Pty.Master(), POLLIN, 0};
  while (data.size() < 2 && ::poll(&pfd, 1, 500) > 0) {
    std::uint8_t packet[64];
    const ssize_t n = ::read(Pty.Master(), packet, sizeof packet);
    ASSERT_GT(n, 0);
    if (packet[0] == TIOCPKT_DATA) {
      data.insert(data.end(), packet + 1, packet + n);
    } else {
      EXPECT_EQ(packet[0] & TIOCPKT_FLUSHWRITE, 0);
      flushedInput = flushedInput || (packet[0] & TIOCPKT_FLUSHREAD) != 0;
    }
  }
  EXPECT_TRUE(flushedInput);
  EXPECT_EQ(data, (Bytes{0xF1, 0x02}));
}

TEST_F(DriverOnPty, ReceiveWaitingBytes) {
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(&driver);
  std::int32_t length = 0;
  ASSERT_TRUE(driver.DataReceive(data, length));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(data, nullptr);

  Pty.Send({1, 2, 3, 4});
  ASSERT_TRUE(Pty.WaitInput(4));
  length = 0;
  ASSERT_TRUE(driver.DataReceive(data, length));
  ASSERT_EQ(length, 4);
  EXPECT_EQ(Bytes(data, data + 4), (Bytes{1, 2, 3, 4}));
}

TEST_F(DriverOnPty, ExactReadTimesOutAfterItsTimeOut) {
  TDriver driver(Settings);  // read_timeout 500, inter_byte_timeout 5
  ASSERT_TRUE(driver.Connect());
  Pty.Send({1, 2, 3});  // a short reply is a failure
  const std::uint8_t* data = nullptr;
  std::int32_t length = 10;
  const auto start = Clock::now();
  EXPECT_FALSE(driver.DataReceive(data, length));
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(545));
  EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
  EXPECT_EQ(data, nullptr);
}

TEST_F(DriverOnPty, WaitStartsAgainWheneverBytesArrive) {
  Settings.ReadTimeout = 200;
  Settings.InterByteTimeout = 0;
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  std::thread device([this] {
    for (std::uint8_t b = 1; b <= 10; ++b) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      Pty.Send({b});
    }
  });
  const std::uint8_t* data = nullptr;
  std::int32_t length = 10;
  const bool ok = driver.DataReceive(data, length);
  device.join();
  ASSERT_TRUE(ok);  // 250 ms in all, but never 200 ms of silence
  EXPECT_EQ(Bytes(data, data + 10), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(DriverOnPty, EchoCheck) {
  Settings.CheckEcho = true;
  Settings.ReadTimeout = 50;
  Settings.InterByteTimeout = 0;
  {
    // A line that does not echo fails after the first byte's time-out.
    TDriver driver(Settings);
    ASSERT_TRUE(driver.Connect());
    const auto start = Clock::now();
    EXPECT_FALSE(driver.DataSend(Bytes{0xA1, 0xA2, 0xA3}));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_EQ(Pty.Take(), Bytes{0xA1});
  }
  std::atomic<bool> stop{false};
  std::atomic<bool> corrupt{false};
  std::thread echo([&] {
    while (!stop) {
      Bytes got = Pty.Take(10);
      if (!got.empty() && corrupt) got[0] ^= 0xFF;
      if (!got.empty()) Pty.Send(got);
    }
  });
  Settings.ReadTimeout = 1000;  // the echoing peer is a thread that may be slow to run
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  EXPECT_TRUE(driver.DataSend(Bytes{0x10, 0x20, 0x30}));
  corrupt = true;
  EXPECT_FALSE(driver.DataSend(Bytes{0x10, 0x20}));
  stop = true;
  echo.join();
}

TEST_F(DriverOnPty, SettingsTakeEffectAtTheNextConnect) {
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  ASSERT_TRUE(driver.LoadSettingsText(
      "<serial_driver_configuration><read_timeout>10</read_timeout>"
      "<inter_byte_timeout>0</inter_byte_timeout></serial_driver_configuration>"));
  const std::uint8_t* data = nullptr;
  std::int32_t length = 1;
  auto start = Clock::now();
  EXPECT_FALSE(driver.DataReceive(data, length));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(480));  // still the old 505 ms
  driver.Disconnect();
  ASSERT_TRUE(driver.Connect());
  start = Clock::now();
  length = 1;
  EXPECT_FALSE(driver.DataReceive(data, length));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(450));
  EXPECT_FALSE(driver.LoadSettingsText("<x/>"));
  EXPECT_NE(driver.SaveSettingsText().find("<read_timeout>10</read_timeout>"), std::string::npos);
}

}  // namespace
}  // namespace surpio::ttydriver

namespace surpio::ttydriver {
namespace {

TEST(DriverLineLost, WriteAndReadErrorsAreFailuresNotExceptions) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  char name[128] = {};
  ASSERT_EQ(::grantpt(master) | ::unlockpt(master) | ::ptsname_r(master, name, sizeof name), 0);
  TSettings settings;
  settings.Port = name;
  settings.ReadTimeout = 50;
  TDriver driver(settings);
  ASSERT_TRUE(driver.Connect());
  ::close(master);  // the adapter is pulled
  EXPECT_FALSE(driver.DataSend(std::vector<std::uint8_t>{1, 2, 3}));
  const std::uint8_t* data = nullptr;
  std::int32_t length = 4;
  EXPECT_FALSE(driver.DataReceive(data, length));
  EXPECT_EQ(data, nullptr);
}

}  // namespace
}  // namespace surpio::ttydriver
