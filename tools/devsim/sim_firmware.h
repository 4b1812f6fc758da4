#pragma once
// A firmware image for the simulated device: the memory its sections occupy,
// the packed debug information a device holds for it, and its variables found
// by name through its debug information.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devsim/sim_device.h"
#include "tools/devsim/sim_variable.h"

namespace surpio::dbgsym {
class TLoader;
}

namespace surpio::devsim {

// A named piece of a firmware image's memory.
struct TSimSymbol {
  std::string Symbol;  // full symbol: unit file name, "@", variable path
  TSimVariable Variable;
  bool Text = false;  // a character array, one entry for the whole text
};

class TSimFirmware {
 public:
  // Sections closer than this are served as one block, the gap as zeros, so
  // that a read across neighbouring sections (.data and .bss) succeeds.
  static constexpr std::uint32_t kJoinGap = 0x10000;

  // Reads a 32-bit ELF file with DWARF 2 to 4. Throws IoError when it cannot
  // be read and FormatError when it is no such image; both name the file.
  explicit TSimFirmware(const std::string& path);
  ~TSimFirmware();
  TSimFirmware(const TSimFirmware&) = delete;
  TSimFirmware& operator=(const TSimFirmware&) = delete;

  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }
  // The memory the image's allocated sections occupy, with their bytes (zeros
  // for .bss), in address order.
  [[nodiscard]] std::vector<TSimRegion> Memory() const;
  // The packed debug-information blob of the image (format 2, one byte per
  // address), as the device holds it.
  [[nodiscard]] std::vector<std::uint8_t> DebugInfoBlob() const;
  // The variable a full symbol ("../src/meas.c@sPhase[0].lPower") or a bare
  // path names; throws InvalidArgument naming the symbol when it names no
  // integer variable or bit field.
  [[nodiscard]] TSimVariable Variable(std::string_view symbol) const;
  // Every integer variable of the image to its last member, element and bit
  // field ("../src/stat.c@abStatAssign[0][1][0]", "...@sEEPROM.bWriteConfig:1"),
  // character arrays as one text, in the order of the debug information.
  // Floats, pointers and enumerations are left out.
  [[nodiscard]] std::vector<TSimSymbol> Symbols() const;

 private:
  std::string FPath;
  std::vector<std::uint8_t> FImage;
  std::unique_ptr<dbgsym::TLoader> FLoader;  // holds the tables
};

}  // namespace surpio::devsim
