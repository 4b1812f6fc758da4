#include "tools/devsim/sim_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "shared/base/errno_text.h"
#include "shared/base/error.h"
#include "tools/devsim/line_speed.h"

namespace surpio::devsim {

using shared::ErrnoText;

TSimServer::TSimServer(TSimConfig config)
    : FDevice(config), FBaud(config.Baud), FLineBaud(config.LineBaud) {
  // The descriptors close themselves when a step below throws.
  FMaster.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!FMaster.IsOpen()) throw shared::IoError("", ErrnoText("posix_openpt failed"));
  const int master = FMaster.Get();
  char name[128] = {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0) {
    throw shared::IoError("", ErrnoText("pseudo-terminal set-up failed"));
  }
  FSlavePath = name;
  FSlave.Reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  termios tio{};
  if (!FSlave.IsOpen() || ::tcgetattr(FSlave.Get(), &tio) != 0)
    throw shared::IoError(FSlavePath, ErrnoText("cannot open the terminal side"));
  // Raw from the start: no echo or line editing before the driver sets it up.
  ::cfmakeraw(&tio);
  ::tcsetattr(FSlave.Get(), TCSANOW, &tio);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw shared::IoError("", ErrnoText("pipe failed"));
  FWakeRead.Reset(pipeFds[0]);
  FWakeWrite.Reset(pipeFds[1]);
}

TSimServer::~TSimServer() { Stop(); }

void TSimServer::Start() {
  if (FThread.joinable()) return;
  FStop = false;
  FThread = std::thread([this] { Serve(); });
}

void TSimServer::Stop() {
  RequestStop();
  if (FThread.joinable()) FThread.join();
}

void TSimServer::Run() {
  FStop = false;
  Serve();
}

void TSimServer::RequestStop() noexcept {
  FStop = true;
  const char wake = 1;
  (void)!::write(FWakeWrite.Get(), &wake, 1);
}

bool TSimServer::WaitForReplies(std::uint64_t count, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (FRepliesSent.load() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::chrono::nanoseconds TSimServer::ByteTime() const noexcept {
  const std::uint32_t baud = FLineBaud ? LineSpeed(FSlave.Get()) : FBaud;
  if (baud == 0) return std::chrono::nanoseconds{0};
  return std::chrono::nanoseconds{std::int64_t{10} * 1000000000 / baud};
}

void TSimServer::WritePaced(std::span<const std::uint8_t> bytes,
                            std::chrono::nanoseconds byteTime) {
  const TClock::time_point start = std::max({TClock::now(), FInputDoneAt, FOutputFreeAt});
  // Slices of about a millisecond keep the wake-ups few at any speed.
  const std::size_t slice =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::chrono::milliseconds{1} / byteTime));
  for (std::size_t done = 0; done < bytes.size() && !FStop;) {
    const std::size_t n = std::min(slice, bytes.size() - done);
    std::this_thread::sleep_until(start + byteTime * static_cast<std::int64_t>(done + n));
    WriteAll(bytes.subspan(done, n));
    done += n;
  }
  FOutputFreeAt = start + byteTime * static_cast<std::int64_t>(bytes.size());
}

void TSimServer::WriteAll(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !FStop) {
    const ssize_t n = ::write(FMaster.Get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      FBytesSent += static_cast<std::uint64_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd pfd{FMaster.Get(), POLLOUT, 0};
      ::poll(&pfd, 1, 50);
    } else {
      return;  // the line is gone; the reply is lost like on a real wire
    }
  }
}

void TSimServer::Serve() {
  // A real line's bytes come on time: the pacing sleeps must not overrun by
  // the default timer slack, or the simulated line is slower than its baud.
  ::prctl(PR_SET_TIMERSLACK, 10'000UL, 0, 0, 0);
  std::uint8_t buffer[4096];
  while (!FStop) {
    pollfd fds[2] = {{FMaster.Get(), POLLIN, 0}, {FWakeRead.Get(), POLLIN, 0}};
    const int timeout = FDevice.HasPartial() ? kPartialTimeoutMs : 1000;
    const int rc = ::poll(fds, 2, timeout);
    if (FStop) break;
    if (rc == 0) {
      FDevice.DropPartial();
      continue;
    }
    if (rc < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((fds[0].revents & POLLIN) == 0) {
      // Nobody has the line open right now (we hold the slave, so this is rare).
      if ((fds[0].revents & (POLLHUP | POLLERR)) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const ssize_t n = ::read(FMaster.Get(), buffer, sizeof buffer);
    if (n <= 0) continue;
    FBytesReceived += static_cast<std::uint64_t>(n);
    const auto byteTime = ByteTime();
    if (byteTime.count() > 0) {
      // The host's bytes reach a real device one byte time apart.
      FInputDoneAt = std::max(TClock::now(), FInputDoneAt) + byteTime * n;
    }
    for (TSimReply& reply : FDevice.Feed({buffer, static_cast<std::size_t>(n)})) {
      if (reply.DelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.DelayMs));
      if (byteTime.count() > 0) {
        WritePaced(reply.Bytes, byteTime);
      } else {
        WriteAll(reply.Bytes);
      }
      ++FRepliesSent;
    }
  }
}

}  // namespace surpio::devsim
