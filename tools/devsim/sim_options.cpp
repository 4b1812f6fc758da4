/*
 * Turns the simulator's command line into TSimOptions: device settings go into its TSimConfig, and
 * run settings such as the firmware path, live values, faults and output files sit beside it. A
 * first pass applies --tesk defaults, and a second pass reads every option in order, so later
 * options override earlier ones and the defaults. Malformed values throw InvalidArgument naming
 * the option.
 */
#include "tools/devsim/sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "shared/base/error.h"

namespace surpio::devsim {

namespace {

std::uint64_t Number(std::string_view option, const std::string& text, std::uint64_t max) {
  // A leading '-' is refused here because strtoull would accept it and wrap the value around.
  if (text.empty() || text[0] == '-')
    throw shared::InvalidArgument("bad number for " + std::string(option));
  char* end = nullptr;
  errno = 0;
  // Base 0 takes decimal, 0x hex and leading-0 octal; any text left after the number fails the
  // *end check.
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || end == nullptr || *end != '\0' || value > max) {
    throw shared::InvalidArgument("bad number for " + std::string(option) + ": " + text);
  }
  return value;
}

// "[CMD:]N[+K]".
TSilence ParseSilence(const std::string& spec) {
  TSilence silence;
  std::string numbers = spec;
  if (const auto colon = spec.find(':'); colon != std::string::npos) {
    // An optional command name before a colon limits the silence to that command, as in "read:5+3"
    // for the 5th to 7th read requests.
    const auto command = CommandFromName(std::string_view(spec).substr(0, colon));
    if (!command) throw shared::InvalidArgument("bad --silence command: " + spec);
    silence.Command = *command;
    numbers = spec.substr(colon + 1);
  }
  const auto plus = numbers.find('+');
  silence.From = Number("--silence", numbers.substr(0, plus), UINT64_MAX);
  if (plus != std::string::npos) {
    silence.Count = Number("--silence", numbers.substr(plus + 1), UINT64_MAX);
    // A "+0" is refused, since a Count of 0 would mean every request from From on.
    if (silence.Count == 0) throw shared::InvalidArgument("--silence needs K of at least 1");
  }
  // Numbers count from 1, so From 0 would name no request.
  if (silence.From == 0) throw shared::InvalidArgument("--silence counts from 1");
  return silence;
}

// "SYMBOL[=STEP]", STEP a signed number.
std::pair<std::string, std::int64_t> ParseLive(const std::string& spec) {
  // Splits at the last '=', so only the text after it is taken as the step.
  const auto equals = spec.rfind('=');
  const std::string symbol = spec.substr(0, equals);
  if (symbol.empty()) throw shared::InvalidArgument("bad --live: " + spec);
  if (equals == std::string::npos) return {symbol, 1};
  const std::string step = spec.substr(equals + 1);
  const bool negative = !step.empty() && step[0] == '-';
  // The magnitude is capped at INT64_MAX, so a step lies within plus or minus INT64_MAX.
  const auto magnitude = Number("--live", negative ? step.substr(1) : step, INT64_MAX);
  return {symbol,
          negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude)};
}

}  // namespace

// Sets the Tesk name, description and version text and turns on the log-in requirement.
void ApplyTeskDefaults(TSimConfig& config) {
  shared::TTargetSystem& info = config.Info;
  info.Name = "Surpio Tesk EA3";
  info.Description = "Simulated Surpio Tesk";
  info.VerMajor = 2;
  info.VerMinor = 0;
  info.VerText = "STKEA30020B1";
  config.LoginRequired = true;
}

// Throws InvalidArgument for unknown options, missing or bad values, and --live given without a
// firmware or --tesk.
TSimOptions ParseOptions(int argc, const char* const* argv) {
  TSimOptions options;
  TSimConfig& c = options.Config;
  // --tesk sets defaults, so options anywhere on the line can change them.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--tesk") {
      options.Tesk = true;
      ApplyTeskDefaults(c);
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Takes the next argument as this option's value and moves i past it, so the loop does not
    // read that value as an option.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw shared::InvalidArgument("missing value for " + std::string(option));
      return argv[++i];
    };
    if (option == "--help") {
      options.Help = true;
    } else if (option == "--tesk") {
      // applied above
    } else if (option == "--firmware") {
      options.FirmwarePath = value();
    } else if (option == "--live") {
      options.LiveValues.push_back(ParseLive(value()));
    } else if (option == "--tick-ms") {
      // The upper bound is one hour; 0 is refused, so device time always moves with wall time
      // here.
      c.TickMs = static_cast<int>(Number(option, value(), 3600000));
      if (c.TickMs == 0) throw shared::InvalidArgument("--tick-ms must be 1 or more");
    } else if (option == "--baud") {
      const std::string baud = value();
      // "line" makes the server pace at the rate the driver set on the terminal instead of a fixed
      // rate, which clears Baud.
      c.LineBaud = baud == "line";
      c.Baud = c.LineBaud ? 0 : static_cast<std::uint32_t>(Number(option, baud, 4000000));
    } else if (option == "--silence") {
      c.Silence = ParseSilence(value());
    } else if (option == "--crc-poly") {
      c.CrcPolynomial = static_cast<std::uint16_t>(Number(option, value(), 0xFFFF));
    } else if (option == "--crc-start") {
      c.CrcStart = static_cast<std::uint16_t>(Number(option, value(), 0xFFFF));
    } else if (option == "--address-range") {
      c.AddressRange = static_cast<std::uint32_t>(Number(option, value(), 4));
      // Number caps the value at 4, so this check completes the 1..4 range.
      if (c.AddressRange == 0) throw shared::InvalidArgument("--address-range must be 1..4");
    } else if (option == "--device-address") {
      c.DeviceAddressByte = true;
      // Giving an address also turns on the address byte in frames.
      c.DeviceAddress = static_cast<std::uint8_t>(Number(option, value(), 0xFF));
    } else if (option == "--user") {
      c.User = value();
    } else if (option == "--password") {
      c.Password = value();
    } else if (option == "--login-required") {
      c.LoginRequired = true;
    } else if (option == "--no-zero-prefix") {
      c.InfoZeroPrefix = false;
    } else if (option == "--name") {
      c.Info.Name = value();
    } else if (option == "--description") {
      c.Info.Description = value();
    } else if (option == "--delay-ms") {
      c.DelayMs = static_cast<int>(Number(option, value(), 60000));
    } else if (option == "--fault") {
      const std::string spec = value();
      const auto at = spec.find('@');
      const auto fault = FaultFromName(std::string_view(spec).substr(0, at));
      if (at == std::string::npos || !fault) throw shared::InvalidArgument("bad --fault: " + spec);
      // The spec is NAME@N, as in "drop@7", which drops the reply to the 7th request; both a known
      // name and the '@' are required.
      options.Faults.emplace_back(Number(option, spec.substr(at + 1), UINT64_MAX), *fault);
    } else if (option == "--write-log") {
      options.WriteLogPath = value();
      if (options.WriteLogPath.empty()) throw shared::InvalidArgument("--write-log needs a file");
    } else if (option == "--read-counts") {
      options.ReadCountsPath = value();
      if (options.ReadCountsPath.empty())
        throw shared::InvalidArgument("--read-counts needs a file");
    } else if (option == "--flash-out") {
      options.FlashOutPath = value();
      if (options.FlashOutPath.empty()) throw shared::InvalidArgument("--flash-out needs a file");
    } else if (option == "--link") {
      options.LinkPath = value();
      if (options.LinkPath.empty()) throw shared::InvalidArgument("--link needs a path");
    } else if (option == "--stop-on-stdin-eof") {
      options.StopOnStdinEof = true;
    } else {
      throw shared::InvalidArgument("unknown option " + std::string(option));
    }
  }
  // Live values need symbols by name, which come from a firmware image or from the Tesk setup.
  if (!options.LiveValues.empty() && options.FirmwarePath.empty() && !options.Tesk)
    throw shared::InvalidArgument("--live needs --firmware or --tesk");
  return options;
}

}  // namespace surpio::devsim
