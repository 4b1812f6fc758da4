#pragma once
// A record of the data writes a simulated device takes: one line each, in
// the order they come, naming the firmware's variables the written bytes
// touch with their new values. Tests of a host check from it what was
// written and in which order.
//
// Line: "0xADDRESS LENGTH" then " SYMBOL=VALUE" for each variable, element
// or bit field touched, in address order. Values are decimal; a character
// array shows as its whole text in double quotes (\" \\ \xNN escaped,
// trailing zeros left out). Of the bit fields sharing a storage unit, those
// whose bits the write changes are named, or all of them when it changes none.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tools/devsim/sim_behaviour.h"
#include "tools/devsim/sim_firmware.h"

namespace surpio::devsim {

class TSimWriteLog : public TSimBehaviour {
 public:
  // out must outlive the log; each line is flushed as it is written.
  TSimWriteLog(std::vector<TSimSymbol> symbols, std::ostream& out);

  void Advance(TSimMemory& memory, std::uint64_t ticks) override;
  void Writing(const TSimMemory& memory, std::uint32_t address,
               std::span<const std::uint8_t> data) override;

  // The line for a write of data at address over memory as it was before.
  [[nodiscard]] std::string Line(const TSimMemory& memory, std::uint32_t address,
                                 std::span<const std::uint8_t> data) const;

 private:
  std::vector<TSimSymbol> FSymbols;  // by address
  std::uint32_t FLargest = 0;        // bytes of the largest symbol
  std::ostream& FOut;
};

}  // namespace surpio::devsim
