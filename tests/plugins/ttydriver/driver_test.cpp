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

// The time-out is inter_byte_timeout * length + read_timeout from the last
// byte, whether the read polls at once (fast line, short frame) or sleeps
// through the frame's wire time first (slow line, long frame).
TEST_F(DriverOnPty, ExactReadTimesOutAfterItsTimeOut) {
  const struct {
    const char* Name;
    std::int32_t BaudIndex;
    std::int32_t ReadTimeout;
    std::int32_t InterByteTimeout;
    std::int32_t Length;
    std::uint8_t Sent;  // bytes waiting before the read
    int TimeoutMs;
  } cases[] = {
      {"fast line", 12, 500, 5, 10, 3, 550},
      {"slow line", 6, 500, 5, 10, 3, 550},
      {"slow line, long frame, silent", 6, 20, 1, 200, 0, 220},
      {"one byte", 12, 30, 0, 1, 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings.BaudRate = c.BaudIndex;
    Settings.ReadTimeout = c.ReadTimeout;
    Settings.InterByteTimeout = c.InterByteTimeout;
    TDriver driver(Settings);
    ASSERT_TRUE(driver.Connect());
    Bytes sent(c.Sent, 0x5A);
    if (!sent.empty()) {
      Pty.Send(sent);  // a short reply is a failure
      ASSERT_TRUE(Pty.WaitInput(c.Sent));
    }
    const std::uint8_t* data = nullptr;
    std::int32_t length = c.Length;
    const auto start = Clock::now();
    EXPECT_FALSE(driver.DataReceive(data, length));
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(c.TimeoutMs - 1));
    EXPECT_LT(elapsed, std::chrono::milliseconds(c.TimeoutMs + 400));
    EXPECT_EQ(data, nullptr);
  }
}

// A device that answers in pieces, as a line delivers them: 200 bytes at
// 9600 baud in ten pieces. The read sleeps through most of it and still
// returns soon after the last piece, with every byte in order.
TEST_F(DriverOnPty, FrameDeliveredInPieces) {
  Settings.BaudRate = 6;
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  Bytes frame(200);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
  std::atomic<std::int64_t> lastPieceAt{0};
  std::thread device([&] {
    for (std::size_t at = 0; at < frame.size(); at += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Pty.Send(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at),
                     frame.begin() + static_cast<std::ptrdiff_t>(at + 20)));
    }
    lastPieceAt = Clock::now().time_since_epoch().count();
  });
  const std::uint8_t* data = nullptr;
  std::int32_t length = 200;
  const bool ok = driver.DataReceive(data, length);
  const auto returnedAt = Clock::now();
  device.join();
  ASSERT_TRUE(ok);
  EXPECT_EQ(Bytes(data, data + 200), frame);
  const auto late = returnedAt - Clock::time_point(Clock::duration(lastPieceAt.load()));
  EXPECT_LT(late, std::chrono::milliseconds(100));
}

TEST_F(DriverOnPty, WaitStartsAgainWheneverBytesArrive) {
  // Fast line: the read polls at once. Slow line with a long frame: it sleeps
  // through the wire time first; pauses shorter than the time-out still pass.
  const struct {
    const char* Name;
    std::int32_t BaudIndex;
    std::size_t Pieces;
    std::size_t PieceSize;
    int PauseMs;
  } cases[] = {
      {"fast line", 12, 10, 1, 25},
      {"slow line", 6, 5, 40, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings.BaudRate = c.BaudIndex;
    Settings.ReadTimeout = 200;
    Settings.InterByteTimeout = 0;
    TDriver driver(Settings);
    ASSERT_TRUE(driver.Connect());
    Bytes frame(c.Pieces * c.PieceSize);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i + 1);
    std::thread device([&] {
      for (std::size_t at = 0; at < frame.size(); at += c.PieceSize) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.PauseMs));
        Pty.Send(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at),
                       frame.begin() + static_cast<std::ptrdiff_t>(at + c.PieceSize)));
      }
    });
    const std::uint8_t* data = nullptr;
    auto length = static_cast<std::int32_t>(frame.size());
    const bool ok = driver.DataReceive(data, length);
    device.join();
    ASSERT_TRUE(ok);  // longer in all than the time-out, but never that long silent
    EXPECT_EQ(Bytes(data, data + frame.size()), frame);
  }
}

// The device goes away in the middle of a long frame: the read ends soon,
// not after its time-out of several seconds.
TEST_F(DriverOnPty, HangUpWhileWaitingReturnsPromptly) {
  Settings.BaudRate = 6;  // 1000 bytes: a second of wire time, 5.5 s time-out
  TDriver driver(Settings);
  ASSERT_TRUE(driver.Connect());
  std::thread device([this] {
    Pty.Send(Bytes(10, 0x11));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Pty.CloseMaster();
  });
  const std::uint8_t* data = nullptr;
  std::int32_t length = 1000;
  const auto start = Clock::now();
  EXPECT_FALSE(driver.DataReceive(data, length));
  const auto elapsed = Clock::now() - start;
  device.join();
  EXPECT_LT(elapsed, std::chrono::milliseconds(400));
  EXPECT_EQ(data, nullptr);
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
