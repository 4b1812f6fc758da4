// The simulated device as a program: opens a pseudo-terminal, prints the path
// of the side a driver opens, and answers the wire protocol until it gets
// SIGTERM or SIGINT, or its standard input closes (so a parent that dies takes
// it along).

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "shared/base/folders.h"
#include "shared/base/paths.h"
#include "tools/devsim/sim_firmware.h"
#include "tools/devsim/sim_live_values.h"
#include "tools/devsim/sim_options.h"
#include "tools/devsim/sim_server.h"
#include "tools/devsim/tesk_behaviour.h"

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
    using namespace surpio::devsim;
    std::string firmwarePath = options.FirmwarePath;
    if (firmwarePath.empty() && options.Tesk)
      firmwarePath =
          surpio::shared::ExtractDir(surpio::shared::ExecutablePath()) + "tesk_model.elf";
    std::optional<TSimFirmware> firmware;
    if (!firmwarePath.empty()) {
      firmware.emplace(firmwarePath);
      options.Config.Memory = firmware->Memory();
      options.Config.DebugInfoBlob = firmware->DebugInfoBlob();
    }
    TSimServer server(options.Config);
    for (const auto& [number, fault] : options.Faults) server.Device().ScheduleFault(number, fault);
    if (options.Tesk) server.Device().AddBehaviour(std::make_unique<TTeskBehaviour>(*firmware));
    if (!options.LiveValues.empty()) {
      auto live = std::make_unique<TSimLiveValues>();
      for (const auto& [symbol, step] : options.LiveValues)
        live->Add(firmware->Variable(symbol), step);
      server.Device().AddBehaviour(std::move(live));
    }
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
