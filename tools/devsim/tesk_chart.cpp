/*
 * Keeps the device's chart rings filling as its clock runs. The constructor finds the period,
 * pointer, time stamp and each slot's index, divisor and values in firmware, and Attach writes the
 * divisors once. Each Tick counts one second and, when the period is complete, writes one value
 * per slot with the next ring position, then the pointer and the time stamp.
 */
#include "tools/devsim/tesk_chart.h"

#include <cmath>
#include <numbers>
#include <string>

#include "tools/devsim/sim_firmware.h"

namespace surpio::devsim {

namespace {

// Seconds per period index: index 2 gives 5 s, index 8 gives 600 s.
constexpr std::array<std::int64_t, 9> kPeriods = {1, 2, 5, 10, 30, 60, 120, 300, 600};
constexpr std::int64_t kTemperatureDivisor = 1;
constexpr std::int64_t kPowerDivisor = 100;
// Slots from this one on get divisor 1, which Tick takes as a temperature slot.
constexpr int kFirstProbe = 5;

}  // namespace

TTeskChart::TTeskChart(const TSimFirmware& firmware) {
  const std::string prefix = "../src/stat.c@sStat.";
  FPeriod = firmware.Variable(prefix + "lChartPeriod");
  FPointer = firmware.Variable(prefix + "wChartDataPtrCopy");
  FStamp = firmware.Variable(prefix + "sChartTimeStamp");
  for (int s = 0; s < kSlots; ++s) {
    const std::string slot = "[" + std::to_string(s) + "].";
    FIndex[s] = firmware.Variable(prefix + "asChartConfig" + slot + "yIndex");
    FDivisor[s] = firmware.Variable(prefix + "asChartConfig" + slot + "yDivisor");
    FValues[s] = firmware.Variable(prefix + "asChartData" + slot + "awVal");
  }
}

std::int64_t TTeskChart::PeriodSeconds(std::int64_t index) noexcept {
  return index >= 0 && index < static_cast<std::int64_t>(kPeriods.size())
             ? kPeriods[static_cast<std::size_t>(index)]
             : 60;
}

std::int32_t TTeskChart::Temperature(int slot, std::uint64_t tick) noexcept {
  // A slow swing between about 25 and 55 degrees, each probe its own.
  const double angle =
      2 * std::numbers::pi * static_cast<double>(tick % 3600) / (240.0 + 60 * slot) + slot;
  // Swings 400 ± 150, so 250 to 550; slot 5 at tick 0 has angle 5 rad, sin ≈ -0.959, giving 256.
  return static_cast<std::int32_t>(std::lround(400 + 150 * std::sin(angle)));
}

void TTeskChart::Attach(TSimMemory& memory) const {
  for (int s = 0; s < kSlots; ++s)
    FDivisor[s].Set(memory, s >= kFirstProbe ? kTemperatureDivisor : kPowerDivisor);
}

void TTeskChart::Tick(TSimMemory& memory, std::uint64_t tick, std::int64_t secondOfDay,
                      const TSourcePower& power) {
  // With a 5 s period the counter reaches 5 on every fifth tick; a period made shorter than the
  // count so far samples on the next tick.
  if (++FSinceSample < PeriodSeconds(FPeriod.Get(memory))) return;
  FSinceSample = 0;
  // A stored pointer of 145 wraps to 0; a negative one gives a negative remainder, which is
  // written as 0.
  const std::int64_t pointer = (FPointer.Get(memory) + 1) % kRing;
  for (int s = 0; s < kSlots; ++s) {
    const std::int64_t source = FIndex[s].Get(memory);
    std::int64_t value = 0;
    if (FDivisor[s].Get(memory) == kTemperatureDivisor)
      value = Temperature(s, tick);
    else if (source > 0)
      value = power(source);
    FValues[s].Set(memory, value, static_cast<std::uint32_t>(pointer < 0 ? 0 : pointer));
  }
  FPointer.Set(memory, pointer < 0 ? 0 : pointer);
  const std::int64_t hour = secondOfDay / 3600;
  const std::int64_t minute = secondOfDay / 60 % 60;
  const std::int64_t second = secondOfDay % 60;
  // Hour in the low byte, minute in the next, second in the third: 13:05:30 packs to 13 + 5·256 +
  // 30·65536 = 1967373.
  FStamp.Set(memory, hour | (minute << 8) | (second << 16));
}

}  // namespace surpio::devsim
