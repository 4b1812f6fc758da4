#include "plugins/ttydriver/serial_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdio>
#include <fstream>

#include "shared/base/error.h"
#include "tests/plugins/ttydriver/pty_pair.h"

namespace surpio::ttydriver {
namespace {

TEST(SerialPort, RefusesWhatIsNotATerminalAndNamesIt) {
  char tmpName[] = "/tmp/surpio_serial_XXXXXX";
  const int fd = ::mkstemp(tmpName);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string fifo = std::string(tmpName) + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path :
       {std::string(tmpName), fifo, std::string("/dev/null"), std::string("/tmp"),
        std::string("/nonexistent/ttyUSB9"), std::string()}) {
    SCOPED_TRACE(path);
    TSerialPort port;
    try {
      port.Open(path);
      ADD_FAILURE() << "opened";
    } catch (const shared::IoError& e) {
      EXPECT_EQ(e.Path(), path);
      if (!path.empty()) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
      }
    }
    EXPECT_FALSE(port.IsOpen());
  }
  // Nothing was written into the regular file.
  std::ifstream in(tmpName);
  EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof());
  std::remove(tmpName);
  std::remove(fifo.c_str());
}

TEST(SerialPort, FramingIncludingMarkAndSpace) {
  struct Case {
    TLineSettings Line;
    tcflag_t Set, Clear;
  };
  const Case cases[] = {
      {{9600, 8, 'N', 1}, CS8, PARENB | CSTOPB | CMSPAR},
      {{9600, 7, 'E', 2}, CS7 | PARENB | CSTOPB, PARODD | CMSPAR},
      {{9600, 8, 'O', 1}, CS8 | PARENB | PARODD, CMSPAR},
      {{9600, 8, 'M', 1}, CS8 | PARENB | PARODD | CMSPAR, 0},
      {{9600, 8, 'S', 1}, CS8 | PARENB | CMSPAR, PARODD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line.Parity);
    termios tio{};
    tio.c_cflag =
        PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CS5;  // leftovers of a previous user
    tio.c_iflag = IXON | IXOFF | ICRNL;
    tio.c_lflag = ICANON | ECHO;
    ApplyLineSettings(tio, c.Line);
    EXPECT_EQ(tio.c_cflag & (c.Set | CSIZE), c.Set);
    EXPECT_EQ(tio.c_cflag & c.Clear, 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
  }
}

TEST(SerialPort, ConfiguresEverySpeedOfTheTable) {
  testing::TPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TSerialPort port;
  port.Open(pty.SlavePath());
  for (const std::uint32_t baud : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u,
                                   38400u, 56000u, 57600u, 115200u}) {
    SCOPED_TRACE(baud);
    EXPECT_NO_THROW(port.Configure({baud, 8, 'N', 1}));
  }
  termios tio{};
  port.Configure({38400, 8, 'N', 1});
  ASSERT_EQ(::tcgetattr(pty.Slave(), &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B38400));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
}

TEST(SerialPort, PurgeDropsOnlyUnreadInput) {
  testing::TPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TSerialPort port;
  port.Open(pty.SlavePath());
  port.Configure({115200, 8, 'N', 1});
  pty.Send({1, 2, 3});
  std::uint8_t byte = 0;
  ASSERT_EQ(port.ReadTimed({&byte, 1}, 200), 1u);
  EXPECT_GE(port.BytesWaiting(), 1u);
  ASSERT_EQ(port.Write(std::vector<std::uint8_t>{9, 8}, 100), 2u);
  port.PurgeInput();
  EXPECT_EQ(port.BytesWaiting(), 0u);
  EXPECT_EQ(pty.Take(), (std::vector<std::uint8_t>{9, 8}));
}

}  // namespace
}  // namespace surpio::ttydriver
