#pragma once
// The Surpio Tesk firmware model at work. Each tick (one second of the
// device's clock) the clock moves on, the three phase powers swing through
// both signs with their sum following, the free-running counter steps and the
// input-check samples move, and so do the outputs: their indicators, live
// powers, supplied energies and relay count-downs. Requests the PC program
// writes are carried out: storing the settings, emptying the error log,
// setting the clock and an output's TEST; the statistics count
// (TTeskStats). The
// settings live on over a reset as last stored: a reset (the reset command,
// or one requested with the store) loses what was written but not stored.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tools/devsim/sim_behaviour.h"
#include "tools/devsim/sim_variable.h"
#include "tools/devsim/tesk_chart.h"
#include "tools/devsim/tesk_stats.h"

namespace surpio::devsim {

class TSimFirmware;

class TTeskBehaviour : public TSimBehaviour {
 public:
  static constexpr int kPhases = 3;
  static constexpr int kInputs = 4;
  static constexpr int kOutputs = 12;

  // Finds the model's variables in firmware; throws InvalidArgument naming
  // the first one that is missing.
  explicit TTeskBehaviour(const TSimFirmware& firmware);

  void Advance(TSimMemory& memory, std::uint64_t ticks) override;
  void Written(TSimMemory& memory, std::uint32_t address, std::size_t length) override;
  void Restarted(TSimMemory& memory) override;

  // The settings the device keeps over a reset, by full symbol: what the PC
  // program writes as the configuration, less the requests (clock set, time
  // sync, reset) and what the device measures or counts.
  [[nodiscard]] static std::span<const std::string_view> KeptSettings() noexcept;

  // The power of phase 0..2 at a tick, in units of 10 W.
  [[nodiscard]] static std::int32_t PhasePower(int phase, std::uint64_t tick) noexcept;
  // Whether an output's indicator is on at a tick: 0 surplus regulation,
  // 1 Duomix, 2 enforced, 3 restricted, 4 external.
  [[nodiscard]] static bool IndicatorOn(int output, int indicator, std::uint64_t tick) noexcept;

 private:
  struct TClockFields {
    TSimVariable Year, Month, Day, Hour, Min, Sec, DayOfWeek;
  };

  // Moves the clock on; fields out of range are brought into it first.
  void MoveClock(TSimMemory& memory, std::int64_t seconds) const;
  void SetClockFromRequest(TSimMemory& memory) const;
  void MoveOutputs(TSimMemory& memory, std::uint64_t ticks) const;
  void StartOrStopTest(TSimMemory& memory, int output) const;
  // The chart rings take their samples for the ticks that just passed.
  void MoveChart(TSimMemory& memory, std::uint64_t ticks);
  [[nodiscard]] std::int64_t SourcePower(const TSimMemory& memory, std::int64_t source,
                                         std::uint64_t tick) const;
  void StoreSettings(const TSimMemory& memory);
  void RestoreSettings(TSimMemory& memory) const;

  std::uint64_t FTick = 0;
  TSimVariable FFRC;
  std::array<TSimVariable, kPhases> FPower;
  TSimVariable FPowerSum;
  std::array<TSimVariable, kInputs> FSamples;
  TClockFields FClock;
  TClockFields FClockSet;
  TSimVariable FTimeSync;
  TSimVariable FErrDates, FErrCodes, FClearErrLog;
  TSimVariable FDisableReg, FWriteConfig, FReset;
  TSimVariable FTestActive, FTestTimeLimit;
  struct TOutputFields {
    TSimVariable Func, Power, RelayTimeOn, RelayTO, RelayTimeOff, RelayTF, Test, TestTO;
    TSimVariable ActPower, ActEnergy, Measured;
    std::array<TSimVariable, 5> Indicators;  // yActive, yDX, yEnforced, yRestricted, yExternal
  };
  std::array<TOutputFields, kOutputs> FOutputs;
  TTeskChart FChart;
  std::vector<TSimVariable> FSettings;
  // The settings' bytes as last stored, one block per entry of FSettings;
  // empty until the behaviour is attached.
  std::vector<std::vector<std::uint8_t>> FStored;
  TTeskStats FStats;
};

}  // namespace surpio::devsim
