// The simulated device as a program: opens a pseudo-terminal, prints the path
// of the side a driver opens, and answers the wire protocol until it gets
// SIGTERM or SIGINT, or its standard input closes (so a parent that dies takes
// it along).

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "shared/base/folders.h"
#include "shared/base/paths.h"
#include "tools/devsim/sim_firmware.h"
#include "tools/devsim/sim_live_values.h"
#include "tools/devsim/sim_options.h"
#include "tools/devsim/sim_read_count.h"
#include "tools/devsim/sim_server.h"
#include "tools/devsim/sim_write_log.h"
#include "tools/devsim/tesk_behaviour.h"

namespace {

// The SIGTERM and SIGINT handler sets this flag. The main loop sees it within 200 ms, because each
// poll times out after that long.
volatile sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }
// SIGUSR1: the read counts start again from zero.
volatile sig_atomic_t gResetCounts = 0;
// The handler only sets the flag. The main loop does the reset, under the device lock, so that it
// never runs in the middle of a behaviour call.
void OnResetCounts(int) { gResetCounts = 1; }

// A symbolic link at Path to the terminal, so that clients name the same
// port across restarts. A link left behind (by a killed run) is replaced in
// one step; anything else at Path is refused. Removed at exit while it
// still points to this run's terminal.
class TPortLink {
 public:
  // lstat does not follow links, so any link at the path passes the check, even a dangling one.
  // The new link is made under a temporary name that includes the pid, then renamed over the path
  // so that it is replaced in a single step.
  TPortLink(std::string path, std::string target)
      : FPath(std::move(path)), FTarget(std::move(target)) {
    struct stat st {};
    if (::lstat(FPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
      throw std::runtime_error("--link: " + FPath + " exists and is not a symbolic link");
    const std::string temporary = FPath + ".devsim" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(FTarget.c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), FPath.c_str()) != 0) {
      // errno is saved before the cleanup unlink, which could overwrite it.
      const std::string reason = std::strerror(errno);
      ::unlink(temporary.c_str());
      throw std::runtime_error("--link: cannot make " + FPath + ": " + reason);
    }
  }
  ~TPortLink() {
    char buffer[4096];
    // readlink does not add a terminating NUL, so the string is built from the returned length.
    // The link is removed only while it still points to this run's terminal, so a link that a
    // later run has replaced is left alone.
    const ssize_t n = ::readlink(FPath.c_str(), buffer, sizeof buffer);
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == FTarget)
      ::unlink(FPath.c_str());
  }
  TPortLink(const TPortLink&) = delete;
  TPortLink& operator=(const TPortLink&) = delete;

 private:
  std::string FPath;
  std::string FTarget;
};

}  // namespace

int main(int argc, char** argv) {
  surpio::devsim::TSimOptions options;
  // A bad command line exits with 2 and prints the usage text; failures once the run has started
  // exit with 1.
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
    // With the Tesk behaviour and no firmware given, tesk_model.elf is taken from the executable's
    // directory.
    if (firmwarePath.empty() && options.Tesk)
      firmwarePath =
          surpio::shared::ExtractDir(surpio::shared::ExecutablePath()) + "tesk_model.elf";
    std::optional<TSimFirmware> firmware;
    // The firmware has to be loaded before the server is built, because the device's memory and
    // debug-information blob come from it through the config.
    if (!firmwarePath.empty()) {
      firmware.emplace(firmwarePath);
      options.Config.Memory = firmware->Memory();
      options.Config.DebugInfoBlob = firmware->DebugInfoBlob();
    }
    // Outlives the server, whose thread writes to it.
    std::ofstream writeLog;
    TSimServer server(options.Config);
    for (const auto& [number, fault] : options.Faults) server.Device().ScheduleFault(number, fault);
    // The pointer stays valid after the device takes ownership, since the device, and so the
    // behaviour, lives as long as the server.
    TTeskBehaviour* tesk = nullptr;
    if (options.Tesk) {
      auto behaviour = std::make_unique<TTeskBehaviour>(*firmware);
      tesk = behaviour.get();
      server.Device().AddBehaviour(std::move(behaviour));
    }
    if (!options.LiveValues.empty()) {
      auto live = std::make_unique<TSimLiveValues>();
      // Each named symbol is looked up in the firmware and then moves by its step as time passes.
      for (const auto& [symbol, step] : options.LiveValues)
        live->Add(firmware->Variable(symbol), step);
      server.Device().AddBehaviour(std::move(live));
    }
    if (!options.WriteLogPath.empty()) {
      writeLog.open(options.WriteLogPath, std::ios::out | std::ios::trunc);
      if (!writeLog) throw std::runtime_error("--write-log: cannot write " + options.WriteLogPath);
      // Without firmware, the write log gets an empty symbol list.
      server.Device().AddBehaviour(std::make_unique<TSimWriteLog>(
          firmware ? firmware->Symbols() : std::vector<TSimSymbol>{}, writeLog));
    }
    TSimReadCount* readCount = nullptr;
    if (!options.ReadCountsPath.empty()) {
      auto counter = std::make_unique<TSimReadCount>(firmware ? firmware->Symbols()
                                                              : std::vector<TSimSymbol>{});
      readCount = counter.get();
      server.Device().AddBehaviour(std::move(counter));
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    server.Start();
    std::optional<TPortLink> link;
    // The link points at the terminal path that the server reports once it has started.
    if (!options.LinkPath.empty()) link.emplace(options.LinkPath, server.SlavePath());
    // endl flushes the output, so a parent that reads stdout gets the terminal path at once.
    std::cout << server.SlavePath() << std::endl;
    std::string request;
    // SIGUSR1 is handled only when read counts are kept; otherwise it keeps its default action,
    // which ends the process.
    if (readCount != nullptr) {
      struct sigaction reset {};
      reset.sa_handler = OnResetCounts;
      sigaction(SIGUSR1, &reset, nullptr);
    }
    while (gStop == 0) {
      if (gResetCounts != 0) {
        gResetCounts = 0;
        // Going through WithMemory runs the reset under the device lock, so it cannot race the
        // server thread's behaviour calls.
        server.Device().WithMemory([&](TSimMemory&) { readCount->Reset(); });
      }
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      // With a count of 0, poll watches no descriptor and just sleeps for 200 ms. Standard input
      // is then never read, and the loop only checks its flags.
      const int rc = ::poll(&pfd, options.StopOnStdinEof ? 1 : 0, 200);
      if (rc > 0) {
        char c;
        // End of file or a read error on stdin stops the device.
        if (::read(STDIN_FILENO, &c, 1) <= 0) break;
        if (c != '\n') {
          // Request lines are cut off at 64 characters, so an overlong line matches no request.
          if (request.size() < 64) request += c;
          continue;
        }
        // A request line of the test that drives the device.
        if (request == "announce" && tesk != nullptr)
          server.Device().WithMemory([&](TSimMemory& memory) { tesk->AnnounceStation(memory); });
        request.clear();
      }
    }
    // The server is stopped first, so no request can change the counts or the flash while they are
    // written out.
    server.Stop();
    if (readCount != nullptr) {
      std::ofstream out(options.ReadCountsPath, std::ios::trunc);
      server.Device().WithMemory([&](TSimMemory&) { readCount->Write(out); });
      if (!out) throw std::runtime_error("--read-counts: cannot write " + options.ReadCountsPath);
    }
    if (!options.FlashOutPath.empty()) {
      const surpio::shared::TTargetSystem& info = options.Config.Info;
      const auto flash = server.Device().WithMemory([&](TSimMemory& memory) {
        // The application range is inclusive, hence the +1. With the default addresses 0x00010000
        // to 0x0011FFFF, this reads 0x110000 bytes.
        return memory.Read(info.AppStartAddress, info.AppEndAddress - info.AppStartAddress + 1);
      });
      std::ofstream out(options.FlashOutPath, std::ios::binary | std::ios::trunc);
      if (flash)
        out.write(reinterpret_cast<const char*>(flash->data()),
                  static_cast<std::streamsize>(flash->size()));
      // No value from Read means the range could not be read; this is reported the same way as a
      // failed file write.
      if (!flash || !out)
        throw std::runtime_error("--flash-out: cannot write " + options.FlashOutPath);
    }
  } catch (const std::exception& e) {
    std::cerr << "devsim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
