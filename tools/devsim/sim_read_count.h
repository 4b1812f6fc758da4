#pragma once
// Counts the data reads a simulated device answers, per variable of the
// firmware: how many reads touched it and how many of their bytes fell on
// it. A variable is a symbol with its element indexes left out
// ("../src/stat.c@sStat.asChartData.awVal"), so that the reads of a ring or
// a table add up; bytes outside every variable count under "-". Benchmarks
// read the totals to tell what took the line's time.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tools/devsim/sim_behaviour.h"
#include "tools/devsim/sim_firmware.h"

namespace surpio::devsim {

class TSimReadCount : public TSimBehaviour {
 public:
  struct TCount {
    std::uint64_t Reads = 0;
    std::uint64_t Bytes = 0;
  };

  explicit TSimReadCount(const std::vector<TSimSymbol>& symbols);

  void Advance(TSimMemory& memory, std::uint64_t ticks) override;
  void ReadAnswered(const TSimMemory& memory, std::uint32_t address, std::size_t length) override;

  [[nodiscard]] const std::map<std::string, TCount>& Counts() const noexcept { return FCounts; }
  void Reset() { FCounts.clear(); }
  // One line per variable, "VARIABLE READS BYTES", in name order.
  void Write(std::ostream& out) const;

 private:
  struct TRange {
    std::uint32_t Address;
    std::uint32_t Size;
    std::string Key;
  };
  std::vector<TRange> FRanges;  // by address
  std::uint32_t FLargest = 0;
  std::map<std::string, TCount> FCounts;
};

}  // namespace surpio::devsim
