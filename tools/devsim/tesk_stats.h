#pragma once
// The firmware model's statistics at work: the running day counts the
// phases', outputs' and FB input's energy each second (3600 times finer
// than the stored days), the date stamp follows the device's clock, and
// when the clock's date moves on (midnight, or the PC setting the clock
// forward: one roll however far) the day rolls: the running day becomes
// stored day 0, the stored days and the month's days shift, and a new month
// shifts the year. The PC's erase
// request empties everything; its store request is taken as done. The
// history and the running day hold made-up values from the start, so there
// is something to show.

#include <array>
#include <cstdint>

#include "tools/devsim/sim_variable.h"

namespace surpio::devsim {

class TSimFirmware;
class TSimMemory;

class TTeskStats {
 public:
  static constexpr int kGroups = 4;    // L1, L2, L3, sum
  static constexpr int kEnergies = 4;  // surplus, cons. HT, cons. LT, production
  static constexpr int kOutputs = 12;
  static constexpr int kDays = 7;
  static constexpr int kMonthDays = 31;
  static constexpr int kMonths = 12;
  // The running day's counters run this much finer.
  static constexpr std::int64_t kRunningScale = 3600;

  // Throws InvalidArgument naming the first variable firmware lacks.
  explicit TTeskStats(const TSimFirmware& firmware);

  // phasePowers in 10 W, one second per tick.
  void Advance(TSimMemory& memory, std::uint64_t ticks,
               const std::array<std::int64_t, 3>& phasePowers);
  void Written(TSimMemory& memory, std::uint32_t address, std::size_t length);

  // The made-up stored value of energy k of group g on stored day d (0.01 kWh).
  [[nodiscard]] static std::int64_t SeedDay(int day, int group, int energy) noexcept;
  [[nodiscard]] static std::int64_t SeedMonthDay(int day, int energy) noexcept;
  [[nodiscard]] static std::int64_t SeedMonth(int month, int energy) noexcept;

 private:
  struct TDay {
    std::array<std::array<TSimVariable, kEnergies>, kGroups> Groups;
    std::array<TSimVariable, kOutputs> Outputs;
    TSimVariable Input;
  };
  using TSums = std::array<TSimVariable, kEnergies>;

  void Seed(TSimMemory& memory) const;
  void Roll(TSimMemory& memory, std::int64_t fromDays, std::int64_t toDays);
  void Clear(TSimMemory& memory) const;
  static void CopyDay(TSimMemory& memory, const TDay& from, const TDay& to, std::int64_t divisor);
  static void ZeroDay(TSimMemory& memory, const TDay& day);

  TDay FRunning;
  std::array<TDay, kDays> FStored;
  std::array<TSums, kMonthDays> FMonthDays;
  std::array<TSums, kMonths> FMonths;
  TSimVariable FDateStamp;
  TSimVariable FYear, FMonth, FDay;
  TSimVariable FReset, FWrite;
  std::array<TSimVariable, kOutputs> FOutputPower;
  TSimVariable FFBPower, FFBEnergy;
  std::array<TSimVariable, 3> FPhaseEnergy;
  bool FStarted = false;
  // The day the running day counts (day number), and the current month's
  // sums so far (stored days' units).
  std::int64_t FDayNumber = 0;
  std::array<std::int64_t, kEnergies> FMonthSoFar{};
};

}  // namespace surpio::devsim
