#pragma once
// Command-line options of the simulated device program.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devsim/sim_device.h"

namespace surpio::devsim {

struct TSimOptions {
  TSimConfig Config;
  // Faults by request number (1-based).
  std::vector<std::pair<std::uint64_t, TFault>> Faults;
  // A firmware ELF file to lay the memory out from; empty: plain RAM.
  std::string FirmwarePath;
  // Variables (symbols) that move by a step each tick.
  std::vector<std::pair<std::string, std::int64_t>> LiveValues;
  // A file to record each data write in; empty: none.
  std::string WriteLogPath;
  std::string ReadCountsPath;
  // A file the flash image is written to when the device stops; empty: none.
  std::string FlashOutPath;
  // A symbolic link to make to the terminal; empty: none.
  std::string LinkPath;
  // Serve the firmware model with its behaviour.
  bool Tesk = false;
  bool StopOnStdinEof = false;
  bool Help = false;
};

inline constexpr std::string_view kUsage =
    "usage: surpio_devsim [options]\n"
    "  prints the terminal path a driver opens, then serves until SIGTERM/SIGINT\n"
    "  --tesk                be the Surpio Tesk: the firmware model (tesk_model.elf beside\n"
    "                        this program unless --firmware names one) with its clock,\n"
    "                        powers and counter moving each tick, log-in required;\n"
    "                        other options change these defaults\n"
    "  --firmware FILE       lay the memory out from a 32-bit firmware ELF file and serve\n"
    "                        its packed debug information\n"
    "  --live SYMBOL[=STEP]  the firmware variable moves by STEP (default 1) each tick\n"
    "                        (repeatable)\n"
    "  --tick-ms N           one tick of device time (a second of its clock) every N ms\n"
    "                        (default 1000)\n"
    "  --baud N|line         pace the line at N baud (10 bits a byte), or at the speed\n"
    "                        the driver set on the terminal (default: unpaced)\n"
    "  --crc-poly N          CRC-16 polynomial (default 0x1021)\n"
    "  --crc-start N         CRC start value (default 0x8000)\n"
    "  --address-range N     address bytes per frame, 1..4 (default 4)\n"
    "  --device-address N    frames carry a device-address byte; answer address N\n"
    "  --user TEXT           log-in user (default kqs01)\n"
    "  --password TEXT       log-in password (default tqm47)\n"
    "  --login-required      refuse data commands until a log-in\n"
    "  --no-zero-prefix      info reply starts 'D' 'I' instead of 00 'D' 'I'\n"
    "  --name TEXT           target name in the info record\n"
    "  --description TEXT    description in the info record\n"
    "  --delay-ms N          how late a delayed reply comes (default 400)\n"
    "  --fault KIND@N        reply to request N (1-based) gets KIND:\n"
    "                        drop, flip, delay or wrongcode (repeatable)\n"
    "  --silence [CMD:]N[+K] requests N to N+K-1 get no answer and are not carried out\n"
    "                        (all from N on without +K); with CMD (info, read, write,\n"
    "                        login, reset, upload, terminal, download) only that\n"
    "                        command's requests are counted and fall silent\n"
    "  --write-log FILE      record each data write taken, in order, a line each, in FILE\n"
    "  --read-counts FILE    at the end, the data reads answered per variable, in FILE\n"
    "                        (SIGUSR1 starts the counts again from zero)\n"
    "                        (replaced): \"0xADDRESS LENGTH\" then \" SYMBOL=VALUE\" for\n"
    "                        each variable, element or bit field the bytes touch, in\n"
    "                        address order: full symbols of the firmware, decimal\n"
    "                        values as written, a character array as its whole text in\n"
    "                        double quotes (\\\" \\\\ \\xNN escaped, trailing zeros left\n"
    "                        out); of bit fields sharing a storage unit those whose bits\n"
    "                        change, or all when none does. Without a firmware image a\n"
    "                        line names no symbols\n"
    "  --flash-out FILE      write the application's flash image (as the boot loader\n"
    "                        left it) to FILE when the device stops\n"
    "  --link PATH           make PATH a symbolic link to the terminal (a link already\n"
    "                        there is replaced, anything else refused) and remove it at\n"
    "                        exit: a port name that stays the same across restarts\n"
    "  --stop-on-stdin-eof   also stop when standard input closes; each line read\n"
    "                        there is a request: \"announce\" makes the Tesk announce\n"
    "                        a new Weavio station\n"
    "  --help\n";

// The Surpio Tesk's identity and log-in rule, which --tesk makes the defaults.
void ApplyTeskDefaults(TSimConfig& config);

// Throws InvalidArgument naming the option at fault.
[[nodiscard]] TSimOptions ParseOptions(int argc, const char* const* argv);

}  // namespace surpio::devsim
