/*
 * Checks the serial port layer: a failed open must report its path and a reason, errno values must
 * map to reasons with a group detail, an ordinary user's real open must be refused for missing
 * permission or exclusive use, and the termios framing, speeds, character length, frame wait and
 * input purge must behave as set out. Tests that open a port use a pseudo-terminal pair whose
 * master side the test drives as the device. The pair also keeps its slave descriptor open, so the
 * test can read back the settings the port applied.
 */
#include "plugins/ttydriver/serial_port.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>

#include "shared/base/error.h"
#include "tests/plugins/ttydriver/pty_pair.h"
#include "tests/plugins/ttydriver/unprivileged.h"

namespace surpio::ttydriver {
namespace {

TEST(SerialPort, RefusesWhatIsNotATerminalAndNamesIt) {
  // mkstemp replaces the trailing XXXXXX in place, so tmpName then holds the created file's real
  // path, which the cases and the cleanup reuse.
  char tmpName[] = "/tmp/surpio_serial_XXXXXX";
  const int fd = ::mkstemp(tmpName);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // The FIFO takes the temporary file's unique name plus a suffix, so parallel runs do not
  // collide.
  const std::string fifo = std::string(tmpName) + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string Path;
    TPortFailure Reason;
  } cases[] = {
      {tmpName, TPortFailure::NotSerial},
      {fifo, TPortFailure::NotSerial},
      {"/dev/null", TPortFailure::NotSerial},
      {"/tmp", TPortFailure::NotSerial},
      {"/nonexistent/ttyUSB9", TPortFailure::NotFound},
      {std::string(tmpName) + "/ttyUSB0", TPortFailure::NotFound},  // a file is no folder
      {"", TPortFailure::NoPort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    TSerialPort port;
    try {
      // Open must throw PortConnectError for every case; reaching the next line means it accepted
      // something that is no serial port.
      port.Open(c.Path);
      ADD_FAILURE() << "opened";
    } catch (const PortConnectError& e) {
      EXPECT_EQ(e.Path(), c.Path);
      EXPECT_EQ(e.Failure().Reason, c.Reason);
      // An empty path is found at position 0 of any text, so the what() check would prove nothing
      // for it.
      if (!c.Path.empty()) {
        EXPECT_NE(std::string(e.what()).find(c.Path), std::string::npos);
      }
    }
    // A failed Open must leave the port closed, not half open.
    EXPECT_FALSE(port.IsOpen());
  }
  // Nothing was written into the regular file.
  std::ifstream in(tmpName);
  // peek returns eof only on an empty file, so any bytes the port wrote into the regular file
  // during the failed open would fail here.
  EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof());
  std::remove(tmpName);
  std::remove(fifo.c_str());
}

// A gid that names no group on this machine.
gid_t UnnamedGid() {
  // Starts at a high gid and steps up until getgrgid finds no group, so the result has no name in
  // the group database.
  gid_t gid = 3999999;
  while (::getgrgid(gid) != nullptr) ++gid;
  return gid;
}

TEST(SerialPort, ReasonOfAFailedOpen) {
  // Only st_gid is filled in these records, because the cases only test how the owning group
  // shapes the detail.
  struct stat rootOwned {};
  rootOwned.st_gid = 0;
  struct stat unnamed {};
  unnamed.st_gid = UnnamedGid();
  // The expected detail for gid 0 is read from the group database instead of being written out, so
  // the test passes whatever that group is called.
  const std::string root = ::getgrgid(0)->gr_name;
  const struct {
    int Error;
    const struct stat* Device;
    TPortFailure Reason;
    std::string Detail;
  } cases[] = {
      {ENOENT, nullptr, TPortFailure::NotFound, ""},
      {ENOTDIR, nullptr, TPortFailure::NotFound, ""},
      {ENXIO, &rootOwned, TPortFailure::NotFound, ""},  // the node outlived its adapter
      {ENODEV, &rootOwned, TPortFailure::NotFound, ""},
      {EACCES, &rootOwned, TPortFailure::AccessDenied, root},
      {EPERM, &rootOwned, TPortFailure::AccessDenied, root},
      {EACCES, &unnamed, TPortFailure::AccessDenied, std::to_string(unnamed.st_gid)},
      {EACCES, nullptr, TPortFailure::AccessDenied, ""},  // a folder on the way is closed
      {EBUSY, &rootOwned, TPortFailure::Busy, ""},
      {EIO, &rootOwned, TPortFailure::Other, "cannot open serial port (Input/output error)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    // PortFailureOf maps an errno and an optional stat of the device to a reason and a detail; for
    // example, EACCES with a gid that has no group name gives AccessDenied with the gid in
    // decimal, while EACCES with no stat gives an empty detail.
    const TPortFailureInfo failure = PortFailureOf(c.Error, c.Device);
    EXPECT_EQ(failure.Reason, c.Reason);
    EXPECT_EQ(failure.Detail, c.Detail);
  }
}

// The real open as an ordinary user: a device file without permission names
// the group that owns it, and a port held exclusively by another program is busy.
TEST(SerialPort, PermissionAndExclusiveUseAreRefusedWithTheirReason) {
  struct Case {
    const char* Name;
    mode_t Mode;
    bool Exclusive;
    TPortFailure Reason;
  };
  // The first case clears every permission bit; the second leaves the node open to all but sets
  // TIOCEXCL on the held slave descriptor, so only the exclusive flag can cause its refusal.
  for (const Case& c : {Case{"no permission", 0, false, TPortFailure::AccessDenied},
                        Case{"held by another program", 0666, true, TPortFailure::Busy}}) {
    SCOPED_TRACE(c.Name);
    testing::TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // chmod changes the slave device node itself, and each iteration makes a fresh pair, so a mode
    // does not carry over to the next case.
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), c.Mode), 0);
    if (c.Exclusive) {
      ASSERT_EQ(::ioctl(pty.Slave(), TIOCEXCL), 0);
    }
    struct stat device {};
    ASSERT_EQ(::stat(pty.SlavePath().c_str(), &device), 0);
    // The expected detail is the owner group's name when the group has one, and an empty detail
    // when getgrgid finds none.
    const group* owner = ::getgrgid(device.st_gid);
    const std::string expected = c.Reason == TPortFailure::AccessDenied && owner != nullptr
                                     ? std::string(owner->gr_name)
                                     : std::string();
    // The result is flattened to "reason:detail" text because RunUnprivileged may run the body in
    // a child process and hands back only text; "opened" marks an open that wrongly succeeded.
    const std::optional<std::string> outcome = testing::RunUnprivileged([&] {
      TSerialPort port;
      try {
        port.Open(pty.SlavePath());
        return std::string("opened");
      } catch (const PortConnectError& e) {
        return std::to_string(static_cast<int>(e.Failure().Reason)) + ":" + e.Failure().Detail;
      }
    });
    // nullopt means privileges could not be dropped or the child did not finish, so nothing can be
    // concluded about the port.
    if (!outcome) {
      GTEST_SKIP() << "cannot run as an ordinary user here";
    }
    EXPECT_EQ(*outcome, std::to_string(static_cast<int>(c.Reason)) + ":" + expected);
  }
}

TEST(SerialPort, FramingIncludingMarkAndSpace) {
  struct Case {
    TLineSettings Line;
    tcflag_t Set, Clear;
  };
  // With CMSPAR the parity bit is fixed, and PARODD then selects mark rather than space, which is
  // why M sets PARODD and S clears it.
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
    // Every flag that ApplyLineSettings must clear is set beforehand, so a setting that only ORs
    // bits in would fail the Clear checks.
    tio.c_cflag =
        PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CS5;  // leftovers of a previous user
    tio.c_iflag = IXON | IXOFF | ICRNL;
    tio.c_lflag = ICANON | ECHO;
    ApplyLineSettings(tio, c.Line);
    // Masking with CSIZE as well catches a leftover character-size bit; for 7E2 the masked result
    // must be exactly CS7|PARENB|CSTOPB.
    EXPECT_EQ(tio.c_cflag & (c.Set | CSIZE), c.Set);
    EXPECT_EQ(tio.c_cflag & c.Clear, 0u);
    // Hardware flow control must be off, the receiver on with modem lines ignored, and software
    // flow control, CR translation, canonical mode and echo all cleared.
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
  // Each speed only has to be accepted without throwing; only the last Configure is read back.
  for (const std::uint32_t baud : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u,
                                   38400u, 56000u, 57600u, 115200u}) {
    SCOPED_TRACE(baud);
    EXPECT_NO_THROW(port.Configure({baud, 8, 'N', 1}));
  }
  termios tio{};
  port.Configure({38400, 8, 'N', 1});
  // The test reads the settings back through its own slave descriptor, which sees the same
  // terminal that the port configured.
  ASSERT_EQ(::tcgetattr(pty.Slave(), &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B38400));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
}

TEST(SerialPort, BitsPerCharacterCountStartParityAndStopBits) {
  // Each count is one start bit, the data bits, one parity bit unless N, and the stop bits: 8N1 is
  // 1+8+1 = 10, 7E1 is 1+7+1+1 = 10, 8M2 is 1+8+1+2 = 12.
  EXPECT_EQ(BitsPerCharacter({9600, 8, 'N', 1}), 10);
  EXPECT_EQ(BitsPerCharacter({9600, 7, 'N', 1}), 9);
  EXPECT_EQ(BitsPerCharacter({9600, 7, 'E', 1}), 10);
  EXPECT_EQ(BitsPerCharacter({9600, 8, 'M', 2}), 12);
}

// The sleep before a frame's last bytes: wire time less two characters and
// 1 ms, nothing below 1 ms, at most 100 ms and 1024 bytes' worth.
TEST(SerialPort, FrameWaitEndsJustBeforeTheFrameDoes) {
  using std::chrono::microseconds;
  const struct {
    std::uint32_t Baud;
    int Bits;
    std::size_t Bytes;
    microseconds Wait;
  } cases[] = {
      {38400, 10, 1, microseconds{0}},          // 260 us: poll at once
      {38400, 10, 9, microseconds{0}},          // 2343 - 1520 is below 1 ms
      {38400, 10, 10, microseconds{1084}},      // 2604 - 1520
      {38400, 10, 100, microseconds{24521}},    // 26041 - 1520
      {38400, 10, 252, microseconds{64105}},    // 65625 - 1520
      {38400, 10, 500, microseconds{100000}},   // 130208 - 1520, capped
      {115200, 10, 252, microseconds{20702}},   // 21875 - 1173
      {9600, 11, 10, microseconds{8167}},       // 11458 - 3291 (8E1: 11 bits)
      {110, 10, 10, microseconds{100000}},      // 909090 - 182818, capped
      {4000000, 10, 252, microseconds{0}},      // 630 us in all
      {115200, 10, 2058, microseconds{87715}},  // counts 1024 bytes: 88888 - 1173
      {1000000, 10, 2058, microseconds{9220}},  // 10240 - 1020
      {0, 10, 100, microseconds{0}},            // speed unknown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Baud) + " baud, " + std::to_string(c.Bytes) + " bytes");
    // Worked case: at 38400 baud, 10 bits and 10 bytes, the wire time is 100/38400 s = 2604 us,
    // and two characters (520 us) plus 1 ms is 1520 us, leaving 1084 us. For 2058 bytes at 115200
    // baud only 1024 bytes count: 10240 bits take 88888 us, less 1173 us, which leaves 87715 us.
    EXPECT_EQ(FrameWait(c.Baud, c.Bits, c.Bytes), c.Wait);
  }
}

TEST(SerialPort, PurgeDropsOnlyUnreadInput) {
  testing::TPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TSerialPort port;
  port.Open(pty.SlavePath());
  port.Configure({115200, 8, 'N', 1});
  pty.Send({1, 2, 3});
  std::uint8_t byte = 0;
  // ReadTimed consumes one of the three bytes, so at least one unread byte must remain for the
  // purge to drop.
  ASSERT_EQ(port.ReadTimed({&byte, 1}, 200), 1u);
  EXPECT_GE(port.BytesWaiting(), 1u);
  // Two bytes are written toward the master before the purge, and they must reach the device
  // untouched.
  ASSERT_EQ(port.Write(std::vector<std::uint8_t>{9, 8}, 100), 2u);
  port.PurgeInput();
  EXPECT_EQ(port.BytesWaiting(), 0u);
  // Take reads the master side; the written bytes arriving intact shows that PurgeInput left
  // output alone.
  EXPECT_EQ(pty.Take(), (std::vector<std::uint8_t>{9, 8}));
}

}  // namespace
}  // namespace surpio::ttydriver
