#include "plugins/ttydriver/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "plugins/ttydriver/custom_baud.h"
#include "shared/base/errno_text.h"
#include "shared/base/error.h"

namespace surpio::ttydriver {

using shared::ErrnoText;
using shared::IoError;

namespace {

// Waits for events on fd; returns false on time-out. EINTR restarts the wait
// with the time that is left.
bool WaitFor(int fd, short events, int timeoutMs, const std::string& path) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd pfd{fd, events, 0};
    const int rc = ::poll(&pfd, 1, left > 0 ? static_cast<int>(left) : 0);
    if (rc > 0) {
      if ((pfd.revents & (POLLERR | POLLNVAL)) != 0) throw IoError(path, "serial line error");
      return true;  // data or hang-up: the read tells which
    }
    if (rc == 0) return false;
    if (errno != EINTR) throw IoError(path, ErrnoText("poll failed"));
  }
}

[[noreturn]] void Refuse(const std::string& path, TPortFailure reason, const std::string& what) {
  throw PortConnectError(path, what, {reason, {}});
}

[[noreturn]] void FailOpen(const std::string& path, int error, const struct stat* device) {
  throw PortConnectError(path, ErrnoText("cannot open serial port", error),
                         PortFailureOf(error, device));
}

// Setting up the open port failed; what says which step and why.
[[noreturn]] void FailSetUp(const std::string& path, const std::string& what) {
  throw PortConnectError(path, what, {TPortFailure::Other, what});
}

}  // namespace

TPortFailureInfo PortFailureOf(int error, const struct stat* device) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
      return {TPortFailure::NotFound, {}};
    case EACCES:
    case EPERM:
      return {TPortFailure::AccessDenied, device != nullptr ? GroupName(device->st_gid) : ""};
    case EBUSY:
      return {TPortFailure::Busy, {}};
    default:
      return {TPortFailure::Other, ErrnoText("cannot open serial port", error)};
  }
}

std::string GroupName(gid_t gid) {
  // Group entries can be long (many members); the buffer grows to a bound.
  constexpr std::size_t kMaxBuffer = std::size_t{1} << 20;
  const long hint = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  for (;;) {
    group entry{};
    group* found = nullptr;
    const int rc = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < kMaxBuffer) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc == 0 && found != nullptr && found->gr_name != nullptr && found->gr_name[0] != '\0') {
      return found->gr_name;
    }
    return std::to_string(gid);
  }
}

unsigned StandardSpeed(std::uint32_t baud) noexcept {
  switch (baud) {
    case 110:
      return B110;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return 0;
  }
}

int BitsPerCharacter(const TLineSettings& line) noexcept {
  return 1 + (line.DataBits == 7 ? 7 : 8) + (line.Parity == 'N' ? 0 : 1) +
         (line.StopBits == 2 ? 2 : 1);
}

std::chrono::microseconds FrameWait(std::uint32_t baud, int bitsPerCharacter,
                                    std::size_t bytes) noexcept {
  using std::chrono::microseconds;
  if (baud == 0 || bitsPerCharacter <= 0) return microseconds{0};
  const auto wireTime = [&](std::size_t count) {
    return microseconds{static_cast<std::int64_t>(count) * bitsPerCharacter * 1000000 /
                        static_cast<std::int64_t>(baud)};
  };
  const microseconds margin = wireTime(2) + kFrameWaitMargin;
  const microseconds wait = wireTime(std::min(bytes, kMaxFrameWaitBytes)) - margin;
  if (wait < kMinFrameWait) return microseconds{0};
  return std::min(wait, kMaxFrameWait);
}

void ApplyLineSettings(termios& tio, const TLineSettings& line) noexcept {
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= line.DataBits == 7 ? CS7 : CS8;
  switch (line.Parity) {
    case 'O':
      tio.c_cflag |= PARENB | PARODD;
      break;
    case 'E':
      tio.c_cflag |= PARENB;
      break;
    case 'M':
      tio.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case 'S':
      tio.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (line.StopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
}

TSerialPort::~TSerialPort() { Close(); }

void TSerialPort::Open(const std::string& path) {
  Close();
  if (path.empty()) Refuse(path, TPortFailure::NoPort, "no serial port named");
  // Only a character device that is a terminal is ever opened for writing.
  // Anything but a character device is refused without being opened; a
  // character device is opened read-only to ask whether it is a terminal.
  // Non-blocking so that a line without carrier cannot hang the open; never
  // our controlling terminal.
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  struct stat probe {};
  if (::stat(path.c_str(), &probe) != 0) FailOpen(path, errno, nullptr);
  if (!S_ISCHR(probe.st_mode))
    Refuse(path, TPortFailure::NotSerial, "not a serial terminal device");
  {
    const shared::TFileDescriptor probed(::open(path.c_str(), O_RDONLY | kFlags));
    if (!probed.IsOpen()) FailOpen(path, errno, &probe);
    struct stat opened {};
    const int fd = probed.Get();
    const bool isTerminal = ::fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode) &&
                            opened.st_rdev == probe.st_rdev && ::isatty(fd) == 1;
    if (!isTerminal) Refuse(path, TPortFailure::NotSerial, "not a serial terminal device");
  }
  shared::TFileDescriptor file(::open(path.c_str(), O_RDWR | kFlags));
  if (!file.IsOpen()) FailOpen(path, errno, &probe);
  const int fd = file.Get();
  struct stat st {};
  // The path must still name the device that was checked.
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != probe.st_rdev ||
      st.st_dev != probe.st_dev || st.st_ino != probe.st_ino || ::isatty(fd) != 1) {
    Refuse(path, TPortFailure::NotSerial, "not a serial terminal device");
  }
  FFile = std::move(file);
  FPath = path;
  FBaudRate = 0;
}

void TSerialPort::Close() noexcept { FFile.Close(); }

void TSerialPort::Configure(const TLineSettings& line) {
  if (!FFile.IsOpen()) FailSetUp(FPath, "serial port not open");
  termios tio{};
  if (::tcgetattr(FFile.Get(), &tio) != 0) FailSetUp(FPath, ErrnoText("tcgetattr failed"));
  ApplyLineSettings(tio, line);
  const unsigned speed = StandardSpeed(line.BaudRate);
  // A custom rate goes in afterwards; until then a standard one keeps
  // tcsetattr from refusing the speed bits a previous custom rate left.
  tio.c_cflag &= ~(CBAUD | CIBAUD);
  ::cfsetispeed(&tio, speed != 0 ? speed : B38400);
  ::cfsetospeed(&tio, speed != 0 ? speed : B38400);
  if (::tcsetattr(FFile.Get(), TCSANOW, &tio) != 0) FailSetUp(FPath, ErrnoText("tcsetattr failed"));
  if (speed == 0 && !detail::SetCustomBaud(FFile.Get(), line.BaudRate)) {
    FailSetUp(FPath, "baud rate " + std::to_string(line.BaudRate) + " not supported");
  }
  FBaudRate = line.BaudRate;
  FBitsPerCharacter = BitsPerCharacter(line);
}

std::size_t TSerialPort::Write(std::span<const std::uint8_t> data, int waitMs) {
  if (!FFile.IsOpen()) throw IoError(FPath, "serial port not open");
  if (data.empty()) return 0;
  for (;;) {
    const ssize_t n = ::write(FFile.Get(), data.data(), data.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      throw IoError(FPath, ErrnoText("serial write failed"));
    if (!WaitFor(FFile.Get(), POLLOUT, waitMs, FPath)) return 0;
    waitMs = 0;  // one wait only; the caller keeps its own time limit
  }
}

std::size_t TSerialPort::ReadTimed(std::span<std::uint8_t> data, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  if (!FFile.IsOpen()) throw IoError(FPath, "serial port not open");
  const int fd = FFile.Get();
  const auto timeout = std::chrono::milliseconds(std::max(timeoutMs, 0));
  auto deadline = Clock::now() + timeout;
  std::size_t got = 0;
  bool hungUp = false;
  // Reads what is there; false when nothing came. A raw line with VMIN 0
  // reads 0 bytes, like EAGAIN, when nothing is waiting. After a hang-up a
  // read error only means that nothing is left.
  const auto take = [&] {
    for (;;) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        deadline = Clock::now() + timeout;  // data arrived: the wait starts again
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && !hungUp) {
        throw IoError(FPath, ErrnoText("serial read failed"));
      }
      return false;
    }
  };
  // Part of a long frame may be here already; the sleep is for the rest.
  if (FrameWait(FBaudRate, FBitsPerCharacter, data.size()).count() > 0) (void)take();
  while (got < data.size()) {
    if (hungUp) {
      if (!take()) break;  // what the line delivered before it went is read first
      continue;
    }
    const auto sleep = std::min<Clock::duration>(
        FrameWait(FBaudRate, FBitsPerCharacter, data.size() - got), deadline - Clock::now());
    if (sleep > Clock::duration::zero()) std::this_thread::sleep_for(sleep);
    const auto left = std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero());
    const auto leftNs = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(leftNs / 1000000000),
                        static_cast<long>(leftNs % 1000000000)};
    pollfd pfd{fd, POLLIN, 0};
    const int rc = ::ppoll(&pfd, 1, &wait, nullptr);
    if (rc < 0) {
      if (errno == EINTR) continue;
      throw IoError(FPath, ErrnoText("poll failed"));
    }
    if (rc == 0) break;  // no byte within the time-out
    if ((pfd.revents & (POLLERR | POLLNVAL)) != 0) throw IoError(FPath, "serial line error");
    hungUp = (pfd.revents & POLLHUP) != 0;
    // Readable but nothing to read: only a line that went away does that.
    if ((pfd.revents & POLLIN) != 0 && !take() && !hungUp) break;
  }
  return got;
}

std::size_t TSerialPort::ReadWaiting(std::span<std::uint8_t> data) {
  if (!FFile.IsOpen()) throw IoError(FPath, "serial port not open");
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(FFile.Get(), data.data() + got, data.size() - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      throw IoError(FPath, ErrnoText("serial read failed"));
    } else {
      break;
    }
  }
  return got;
}

std::size_t TSerialPort::BytesWaiting() const {
  if (!FFile.IsOpen()) throw IoError(FPath, "serial port not open");
  int count = 0;
  if (::ioctl(FFile.Get(), FIONREAD, &count) != 0)
    throw IoError(FPath, ErrnoText("FIONREAD failed"));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void TSerialPort::PurgeInput() {
  if (!FFile.IsOpen()) throw IoError(FPath, "serial port not open");
  if (::tcflush(FFile.Get(), TCIFLUSH) != 0) throw IoError(FPath, ErrnoText("tcflush failed"));
}

}  // namespace surpio::ttydriver
