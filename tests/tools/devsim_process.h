#pragma once
// The simulated device as a separate program (SURPIO_BIN_DIR/surpio_devsim):
// started with arguments, its first line read, stopped with a signal. Killed
// when the object goes.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace surpio::devsim::test {

class TDevsimProcess {
 public:
  explicit TDevsimProcess(std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const std::string program = std::string(SURPIO_BIN_DIR) + "/surpio_devsim";
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    FOut = out[0];
  }
  ~TDevsimProcess() {
    if (FPid > 0 && !FReaped) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
    if (FOut >= 0) ::close(FOut);
  }
  TDevsimProcess(const TDevsimProcess&) = delete;
  TDevsimProcess& operator=(const TDevsimProcess&) = delete;

  // The first line the program prints, waiting up to timeoutMs.
  std::string ReadLine(int timeoutMs) {
    std::string line;
    pollfd pfd{FOut, POLLIN, 0};
    while (::poll(&pfd, 1, timeoutMs) > 0) {
      char c;
      if (::read(FOut, &c, 1) != 1 || c == '\n') break;
      line.push_back(c);
    }
    return line;
  }

  // Exit status after the signal (or after the program ended by itself); -1
  // when a signal ended it.
  int Stop(int signal) {
    if (signal != 0) ::kill(FPid, signal);
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FReaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t FPid = -1;
  int FOut = -1;
  bool FReaped = false;
};

}  // namespace surpio::devsim::test
