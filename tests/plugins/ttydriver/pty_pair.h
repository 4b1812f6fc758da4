#pragma once
// A pseudo-terminal for driver tests: the test plays the device on the master.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace surpio::ttydriver::testing {

class TPtyPair {
 public:
  TPtyPair() {
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0 ||
        ::ptsname_r(FMaster, name, sizeof name) != 0) {
      return;
    }
    FSlavePath = name;
    // Held open so that the line does not hang up between driver connects.
    FSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (FSlave >= 0 && ::tcgetattr(FSlave, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(FSlave, TCSANOW, &tio);
    }
  }
  ~TPtyPair() {
    if (FSlave >= 0) ::close(FSlave);
    if (FMaster >= 0) ::close(FMaster);
  }
  TPtyPair(const TPtyPair&) = delete;
  TPtyPair& operator=(const TPtyPair&) = delete;

  [[nodiscard]] bool Ok() const noexcept { return FMaster >= 0 && FSlave >= 0; }
  [[nodiscard]] const std::string& SlavePath() const noexcept { return FSlavePath; }
  [[nodiscard]] int Slave() const noexcept { return FSlave; }

  void Send(const std::vector<std::uint8_t>& bytes) const {
    (void)!::write(FMaster, bytes.data(), bytes.size());
  }
  // What the driver wrote, waiting up to timeoutMs for the first byte.
  [[nodiscard]] std::vector<std::uint8_t> Take(int timeoutMs = 200) const {
    std::vector<std::uint8_t> out;
    pollfd pfd{FMaster, POLLIN, 0};
    while (::poll(&pfd, 1, out.empty() ? timeoutMs : 20) > 0) {
      std::uint8_t buffer[256];
      const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
      if (n <= 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    return out;
  }
  [[nodiscard]] int Master() const noexcept { return FMaster; }
  // The device side goes away: the terminal side sees a hang-up.
  void CloseMaster() noexcept {
    if (FMaster >= 0) ::close(FMaster);
    FMaster = -1;
  }

  // Waits until the terminal side holds at least count unread bytes.
  bool WaitInput(int count, int timeoutMs = 2000) const {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
      int waiting = 0;
      if (::ioctl(FSlave, FIONREAD, &waiting) == 0 && waiting >= count) return true;
      ::usleep(2000);
    }
    return false;
  }

 private:
  int FMaster = -1;
  int FSlave = -1;
  std::string FSlavePath;
};

}  // namespace surpio::ttydriver::testing
