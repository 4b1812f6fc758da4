#pragma once
// The Surpio Tesk firmware model at work. Each tick (one second of the
// device's clock) the clock moves on, the three phase powers swing through
// both signs with their sum following, the free-running counter steps and the
// input-check samples move. Requests the PC program writes are carried out:
// storing the settings, emptying the error log and setting the clock.

#include <array>
#include <cstdint>

#include "tools/devsim/sim_behaviour.h"
#include "tools/devsim/sim_variable.h"

namespace surpio::devsim {

class TSimFirmware;

class TTeskBehaviour : public TSimBehaviour {
 public:
  static constexpr int kPhases = 3;
  static constexpr int kInputs = 4;

  // Finds the model's variables in firmware; throws InvalidArgument naming
  // the first one that is missing.
  explicit TTeskBehaviour(const TSimFirmware& firmware);

  void Advance(TSimMemory& memory, std::uint64_t ticks) override;
  void Written(TSimMemory& memory, std::uint32_t address, std::size_t length) override;

  // The power of phase 0..2 at a tick, in units of 10 W.
  [[nodiscard]] static std::int32_t PhasePower(int phase, std::uint64_t tick) noexcept;

 private:
  struct TClockFields {
    TSimVariable Year, Month, Day, Hour, Min, Sec, DayOfWeek;
  };

  // Moves the clock on; fields out of range are brought into it first.
  void MoveClock(TSimMemory& memory, std::int64_t seconds) const;
  void SetClockFromRequest(TSimMemory& memory) const;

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
};

}  // namespace surpio::devsim
