#pragma once
// Command-line options of the simulated device program.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devsim/sim_device.h"

namespace surpio::devsim {

struct TSimOptions {
  TSimConfig Config;
  // Faults by request number (1-based).
  std::vector<std::pair<std::uint64_t, TFault>> Faults;
  bool StopOnStdinEof = false;
  bool Help = false;
};

inline constexpr std::string_view kUsage =
    "usage: surpio_devsim [options]\n"
    "  prints the terminal path a driver opens, then serves until SIGTERM/SIGINT\n"
    "  --crc-poly N          CRC-16 polynomial (default 0x1021)\n"
    "  --crc-start N         CRC start value (default 0x8000)\n"
    "  --address-range N     address bytes per frame, 1..4 (default 4)\n"
    "  --device-address N    frames carry a device-address byte; answer address N\n"
    "  --user TEXT           log-in user (default service)\n"
    "  --password TEXT       log-in password\n"
    "  --login-required      refuse data commands until a log-in\n"
    "  --no-zero-prefix      info reply starts 'D' 'I' instead of 00 'D' 'I'\n"
    "  --name TEXT           target name in the info record\n"
    "  --description TEXT    description in the info record\n"
    "  --delay-ms N          how late a delayed reply comes (default 400)\n"
    "  --fault KIND@N        reply to request N (1-based) gets KIND:\n"
    "                        drop, flip, delay or wrongcode (repeatable)\n"
    "  --stop-on-stdin-eof   also stop when standard input closes\n"
    "  --help\n";

// Throws InvalidArgument naming the option at fault.
[[nodiscard]] TSimOptions ParseOptions(int argc, const char* const* argv);

}  // namespace surpio::devsim
