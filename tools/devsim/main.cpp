// The simulated device as a program: opens a pseudo-terminal, prints the path
// of the side a driver opens, and answers the wire protocol until it gets
// SIGTERM or SIGINT, or its standard input closes (so a parent that dies takes
// it along).

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "tools/devsim/sim_options.h"
#include "tools/devsim/sim_server.h"

namespace {

volatile sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

}  // namespace

int main(int argc, char** argv) {
  surpio::devsim::TSimOptions options;
  try {
    options = surpio::devsim::ParseOptions(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "devsim: " << e.what() << "\n" << surpio::devsim::kUsage;
    return 2;
  }
  if (options.Help) {
    std::cout << surpio::devsim::kUsage;
    return 0;
  }
  try {
    surpio::devsim::TSimServer server(options.Config);
    for (const auto& [number, fault] : options.Faults) server.Device().ScheduleFault(number, fault);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    server.Start();
    std::cout << server.SlavePath() << std::endl;
    while (gStop == 0) {
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      const int rc = ::poll(&pfd, options.StopOnStdinEof ? 1 : 0, 200);
      if (rc > 0) {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0) break;
      }
    }
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "devsim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
