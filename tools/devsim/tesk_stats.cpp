/*
 * Keeps the statistics block of firmware memory moving. The constructor finds every day,
 * month-day, month, clock, control and measurement variable. The first Advance seeds made-up
 * history. Each later call reads the clock's date, rolls the stored history when the date has
 * moved forward, then adds the seconds' energy to the running day at 3600 times the stored
 * resolution. Written serves the PC's erase and store flags. FMonthSoFar collects the rolled days
 * of the current month until a month change moves it into the month history.
 */
#include "tools/devsim/tesk_stats.h"

#include <algorithm>
#include <string>

#include "shared/base/date_time.h"
#include "tools/devsim/sim_firmware.h"

namespace surpio::devsim {
namespace {

// The order matches the enum below, so one energy index picks both its symbol and its place in
// each group.
constexpr std::array<const char*, TTeskStats::kEnergies> kEnergyNames = {"lSurplus", "lConsHT",
                                                                         "lConsLT", "lProd"};
enum { kSurplus, kConsHT, kConsLT, kProd };

std::string N(int i) { return std::to_string(i); }

// Packs a day number as year << 16 | month << 8 | day, the layout written to the date stamp.
std::int64_t Packed(std::int64_t days) {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  shared::DaysToDate(days, year, month, day);
  return (year << 16) | (month << 8) | day;
}

}  // namespace

TTeskStats::TTeskStats(const TSimFirmware& firmware) {
  const std::string stat = "../src/stat.c@sStat.";
  const auto find = [&](const std::string& symbol) { return firmware.Variable(symbol); };
  // Groups 0 to 2 come from asPhases[g] and group 3 from sTotal; only input 0 is tracked.
  const auto day = [&](const std::string& prefix) {
    TDay d;
    for (int g = 0; g < kGroups; ++g) {
      const std::string group = g == 3 ? prefix + ".sTotal." : prefix + ".asPhases[" + N(g) + "].";
      for (int k = 0; k < kEnergies; ++k) d.Groups[g][k] = find(group + kEnergyNames[k]);
    }
    for (int o = 0; o < kOutputs; ++o) d.Outputs[o] = find(prefix + ".alOutEnergy[" + N(o) + "]");
    d.Input = find(prefix + ".alInEnergy[0]");
    return d;
  };
  FRunning = day(stat + "sDay");
  for (int d = 0; d < kDays; ++d) FStored[d] = day(stat + "asDay[" + N(d) + "]");
  for (int m = 0; m < kMonthDays; ++m)
    for (int k = 0; k < kEnergies; ++k)
      FMonthDays[m][k] = find(stat + "asMDay[" + N(m) + "]." + kEnergyNames[k]);
  for (int m = 0; m < kMonths; ++m)
    for (int k = 0; k < kEnergies; ++k)
      FMonths[m][k] = find(stat + "asMonth[" + N(m) + "]." + kEnergyNames[k]);
  FDateStamp = find(stat + "sDayDateStamp");
  FYear = find("../src/clock.c@sClock.wYear");
  FMonth = find("../src/clock.c@sClock.bMonth");
  FDay = find("../src/clock.c@sClock.bDay");
  FReset = find("../src/stat.c@sStatCtrl.bReset:1");
  FWrite = find("../src/stat.c@sStatCtrl.bWrite:1");
  for (int o = 0; o < kOutputs; ++o)
    FOutputPower[o] = find("../src/outputs.c@asOutputState[" + N(o) + "].lActPower");
  FFBPower = find("../src/meas.c@sPhase[3].lPower");
  FFBEnergy = find("../src/meas.c@sPhase[3].lEnergy");
  for (int p = 0; p < 3; ++p) FPhaseEnergy[p] = find("../src/meas.c@sPhase[" + N(p) + "].lEnergy");
}

std::int64_t TTeskStats::SeedDay(int day, int group, int energy) noexcept {
  if (group == 3)
    return SeedDay(day, 0, energy) + SeedDay(day, 1, energy) + SeedDay(day, 2, energy);
  // Production above surplus, so self-consumption is never negative.
  static constexpr std::array<std::int64_t, kEnergies> kBase = {420, 610, 180, 900};
  // Day 0, group 0, surplus: 420 + 37·0 + 11·7 = 497. The day term is shared and 420 + 37·6 = 642
  // < 900, so on each day surplus stays below production.
  return kBase[energy] + 37 * ((day * 3 + group * 5 + energy) % 7) + 11 * (kDays - day);
}

std::int64_t TTeskStats::SeedMonthDay(int day, int energy) noexcept {
  // Month days 0 to 6 repeat the stored days' totals; later ones reuse day % 7 with 50·(day % 5)
  // added, so day 9 is stored day 2's total plus 200.
  return day < kDays ? SeedDay(day, 3, energy) : SeedDay(day % kDays, 3, energy) + 50 * (day % 5);
}

std::int64_t TTeskStats::SeedMonth(int month, int energy) noexcept {
  // Thirty times a stored day's total, plus a step of 0, 1000, 2000 or 3000 by month % 4.
  return 30 * SeedDay(month % kDays, 3, energy) + 1000 * (month % 4);
}

void TTeskStats::Seed(TSimMemory& memory) const {
  for (int d = 0; d < kDays; ++d) {
    const TDay& day = FStored[d];
    for (int g = 0; g < kGroups; ++g)
      for (int k = 0; k < kEnergies; ++k) day.Groups[g][k].Set(memory, SeedDay(d, g, k));
    // Output o on stored day d holds 100·(o+1) + 10·d, so output 0 on day 3 holds 130.
    for (int o = 0; o < kOutputs; ++o) day.Outputs[o].Set(memory, 100 * (o + 1) + 10 * d);
    day.Input.Set(memory, 250 + 5 * d);
  }
  for (int m = 0; m < kMonthDays; ++m)
    for (int k = 0; k < kEnergies; ++k) FMonthDays[m][k].Set(memory, SeedMonthDay(m, k));
  for (int m = 0; m < kMonths; ++m)
    for (int k = 0; k < kEnergies; ++k) FMonths[m][k].Set(memory, SeedMonth(m, k));
  // The running day half gone, at about the pace of the day before.
  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < kEnergies; ++k)
      FRunning.Groups[g][k].Set(memory, SeedDay(0, g, k) * kRunningScale / 2);
  for (int o = 0; o < kOutputs; ++o) FRunning.Outputs[o].Set(memory, 50 * (o + 1) * kRunningScale);
  FRunning.Input.Set(memory, 120 * kRunningScale);
}

void TTeskStats::CopyDay(TSimMemory& memory, const TDay& from, const TDay& to,
                         std::int64_t divisor) {
  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < kEnergies; ++k)
      to.Groups[g][k].Set(memory, from.Groups[g][k].Get(memory) / divisor);
  for (int o = 0; o < kOutputs; ++o)
    to.Outputs[o].Set(memory, from.Outputs[o].Get(memory) / divisor);
  to.Input.Set(memory, from.Input.Get(memory) / divisor);
}

void TTeskStats::ZeroDay(TSimMemory& memory, const TDay& day) {
  for (const auto& group : day.Groups)
    for (const TSimVariable& v : group) v.Set(memory, 0);
  for (const TSimVariable& v : day.Outputs) v.Set(memory, 0);
  day.Input.Set(memory, 0);
}

void TTeskStats::Roll(TSimMemory& memory, std::int64_t fromDays, std::int64_t toDays) {
  // Shifts from the oldest end down so each day is read before it is overwritten; stored day 6
  // drops off.
  for (int d = kDays - 1; d > 0; --d) CopyDay(memory, FStored[d - 1], FStored[d], 1);
  // Dividing by kRunningScale turns running units into 0.01 kWh and truncates: 900000 becomes 250.
  CopyDay(memory, FRunning, FStored[0], kRunningScale);
  for (int m = kMonthDays - 1; m > 0; --m)
    for (int k = 0; k < kEnergies; ++k)
      FMonthDays[m][k].Set(memory, FMonthDays[m - 1][k].Get(memory));
  for (int k = 0; k < kEnergies; ++k) {
    // Only the sum group of the newly stored day goes into the month's days and the month-so-far
    // sums.
    const std::int64_t day = FStored[0].Groups[3][k].Get(memory);
    FMonthDays[0][k].Set(memory, day);
    FMonthSoFar[k] += day;
  }
  // Zeroed only after being copied above, so the new day starts from 0.
  ZeroDay(memory, FRunning);
  // A new month: the one that ended goes to the year.
  std::int64_t fromYear = 0;
  std::int64_t toYear = 0;
  int fromMonth = 0;
  int toMonth = 0;
  int day = 0;
  shared::DaysToDate(fromDays, fromYear, fromMonth, day);
  shared::DaysToDate(toDays, toYear, toMonth, day);
  // Compares only the year and month of the old and new day numbers. A jump of several days within
  // one month rolls once and shifts no months; a jump across months shifts the months once.
  if (fromYear == toYear && fromMonth == toMonth) return;
  for (int m = kMonths - 1; m > 0; --m)
    for (int k = 0; k < kEnergies; ++k) FMonths[m][k].Set(memory, FMonths[m - 1][k].Get(memory));
  // The ended month gets every day rolled since the last month change or erase, including the day
  // just rolled.
  for (int k = 0; k < kEnergies; ++k) FMonths[0][k].Set(memory, FMonthSoFar[k]);
  FMonthSoFar = {};
}

// Leaves FMonthSoFar alone; Written clears it along with the erase.
void TTeskStats::Clear(TSimMemory& memory) const {
  ZeroDay(memory, FRunning);
  for (const TDay& day : FStored) ZeroDay(memory, day);
  for (const TSums& sums : FMonthDays)
    for (const TSimVariable& v : sums) v.Set(memory, 0);
  for (const TSums& sums : FMonths)
    for (const TSimVariable& v : sums) v.Set(memory, 0);
}

void TTeskStats::Advance(TSimMemory& memory, std::uint64_t ticks,
                         const std::array<std::int64_t, 3>& phasePowers) {
  // Clamping keeps a half-set clock usable: day 31 in month 4 is read as day 30, and year 1999 as
  // 2000.
  const std::int64_t year = std::clamp<std::int64_t>(FYear.Get(memory), 2000, 2099);
  const int month = std::clamp(static_cast<int>(FMonth.Get(memory)), 1, 12);
  const int dayOfMonth =
      std::clamp(static_cast<int>(FDay.Get(memory)), 1, shared::DaysInMonth(year, month));
  const std::int64_t today = shared::DateToDays(year, month, dayOfMonth);
  // The first call seeds the history and takes today as the running day, with no roll.
  if (!FStarted) {
    FStarted = true;
    FDayNumber = today;
    Seed(memory);
  } else if (today > FDayNumber) {
    // A forward move of any size is one roll. This call's ticks then count into the new day, since
    // energy is added only after.
    Roll(memory, FDayNumber, today);
    FDayNumber = today;
  } else if (today < FDayNumber) {
    // The clock was set back: the running day goes on under the new date.
    FDayNumber = today;
  }
  // Written on every call, so a clock set back also shows its new date.
  FDateStamp.Set(memory, Packed(today));

  // Each second at power P (10 W) adds P to a counter 3600 times finer than
  // 0.01 kWh. A phase feeding the grid counts surplus, one drawing from it
  // consumption; the PV production is the surplus plus a steady own use.
  const auto ticksNow = static_cast<std::int64_t>(ticks);
  // Per-tick additions summed over the phases. The sum group gets them times ticks below, so it
  // matches the three phases together.
  std::array<std::int64_t, kEnergies> total{};
  for (int p = 0; p < 3; ++p) {
    const std::int64_t power = phasePowers[p];
    std::array<std::int64_t, kEnergies> add{};
    add[kSurplus] = std::max<std::int64_t>(0, -power);
    // Drawing 300 (3 kW) adds 200 to high tariff and 100 to low; 301 also adds 200 and 100,
    // dropping the remainder.
    add[kConsHT] = std::max<std::int64_t>(0, power) * 2 / 3;
    add[kConsLT] = std::max<std::int64_t>(0, power) / 3;
    // Feeding 250 adds 250 surplus and 290 production; a phase drawing power still adds 40
    // production.
    add[kProd] = add[kSurplus] + 40;
    for (int k = 0; k < kEnergies; ++k) {
      const TSimVariable& v = FRunning.Groups[p][k];
      // 250 per tick over 3600 ticks gives 900000, which is 250 (2.5 kWh) once divided by
      // kRunningScale.
      v.Set(memory, v.Get(memory) + add[k] * ticksNow);
      total[k] += add[k];
    }
    // The phase's energy readout follows the running day's high-tariff consumption, in 0.01 kWh.
    FPhaseEnergy[p].Set(memory, FRunning.Groups[p][kConsHT].Get(memory) / kRunningScale);
  }
  for (int k = 0; k < kEnergies; ++k) {
    const TSimVariable& v = FRunning.Groups[3][k];
    v.Set(memory, v.Get(memory) + total[k] * ticksNow);
  }
  for (int o = 0; o < kOutputs; ++o) {
    const TSimVariable& v = FRunning.Outputs[o];
    v.Set(memory,
          v.Get(memory) + std::max<std::int64_t>(0, FOutputPower[o].Get(memory)) * ticksNow);
  }
  // The FB input measures a steady load.
  const std::int64_t fb = 150 + static_cast<std::int64_t>(today % 3) * 10;
  // 150, 160 or 170 by today % 3, steady all day.
  FFBPower.Set(memory, fb);
  FRunning.Input.Set(memory, FRunning.Input.Get(memory) + fb * ticksNow);
  FFBEnergy.Set(memory, FRunning.Input.Get(memory) / kRunningScale);
}

void TTeskStats::Written(TSimMemory& memory, std::uint32_t address, std::size_t length) {
  // Acts only when this write touched the flag and left it nonzero. The erase also drops the
  // month-so-far sums, which Clear leaves.
  if (FReset.Overlaps(address, length) && FReset.Get(memory) != 0) {
    Clear(memory);
    FMonthSoFar = {};
    FReset.Set(memory, 0);
  }
  // What the PC wrote is already in place: the store is done.
  if (FWrite.Overlaps(address, length) && FWrite.Get(memory) != 0) FWrite.Set(memory, 0);
}

}  // namespace surpio::devsim
