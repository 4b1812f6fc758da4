#pragma once
// The firmware model's real-time chart: once per chart period the device
// writes one sample of each of its seven slots into the slot's ring of 146
// values, moves the write pointer and stamps the sample's time of day. A
// slot whose divisor is 1 measures a temperature (tenths of a degree), any
// other slot the power of its chosen source (hundredths of a kilowatt).
// Slots 5 and 6 are the device's temperature probes. Part of the Tesk
// behaviour: it runs under the device's lock like the rest.

#include <array>
#include <cstdint>
#include <functional>

#include "tools/devsim/sim_variable.h"

namespace surpio::devsim {

class TSimFirmware;
class TSimMemory;

class TTeskChart {
 public:
  static constexpr int kSlots = 7;
  static constexpr int kRing = 146;

  // Finds the chart's variables; throws InvalidArgument naming the first
  // one that is missing.
  explicit TTeskChart(const TSimFirmware& firmware);

  // The power of a source (1 to 17) at the current tick, in hundredths of a
  // kilowatt.
  using TSourcePower = std::function<std::int64_t(std::int64_t source)>;
  // Puts the divisors in place (once, when the behaviour is attached).
  void Attach(TSimMemory& memory) const;
  // One second of device time has passed; the clock shows secondOfDay.
  // Samples when a chart period is complete.
  void Tick(TSimMemory& memory, std::uint64_t tick, std::int64_t secondOfDay,
            const TSourcePower& power);

  // The seconds of the device's period index; 60 outside the table.
  [[nodiscard]] static std::int64_t PeriodSeconds(std::int64_t index) noexcept;
  // A temperature slot's value at a tick, in tenths of a degree.
  [[nodiscard]] static std::int32_t Temperature(int slot, std::uint64_t tick) noexcept;

 private:
  TSimVariable FPeriod, FPointer, FStamp;
  std::array<TSimVariable, kSlots> FIndex, FDivisor, FValues;
  std::int64_t FSinceSample = 0;
};

}  // namespace surpio::devsim
