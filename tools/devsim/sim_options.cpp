#include "tools/devsim/sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "shared/base/error.h"

namespace surpio::devsim {

namespace {

std::uint64_t Number(std::string_view option, const std::string& text, std::uint64_t max) {
  if (text.empty() || text[0] == '-')
    throw shared::InvalidArgument("bad number for " + std::string(option));
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || end == nullptr || *end != '\0' || value > max) {
    throw shared::InvalidArgument("bad number for " + std::string(option) + ": " + text);
  }
  return value;
}

}  // namespace

TSimOptions ParseOptions(int argc, const char* const* argv) {
  TSimOptions options;
  TSimConfig& c = options.Config;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw shared::InvalidArgument("missing value for " + std::string(option));
      return argv[++i];
    };
    if (option == "--help") {
      options.Help = true;
    } else if (option == "--crc-poly") {
      c.CrcPolynomial = static_cast<std::uint16_t>(Number(option, value(), 0xFFFF));
    } else if (option == "--crc-start") {
      c.CrcStart = static_cast<std::uint16_t>(Number(option, value(), 0xFFFF));
    } else if (option == "--address-range") {
      c.AddressRange = static_cast<std::uint32_t>(Number(option, value(), 4));
      if (c.AddressRange == 0) throw shared::InvalidArgument("--address-range must be 1..4");
    } else if (option == "--device-address") {
      c.DeviceAddressByte = true;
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
      options.Faults.emplace_back(Number(option, spec.substr(at + 1), UINT64_MAX), *fault);
    } else if (option == "--stop-on-stdin-eof") {
      options.StopOnStdinEof = true;
    } else {
      throw shared::InvalidArgument("unknown option " + std::string(option));
    }
  }
  return options;
}

}  // namespace surpio::devsim
