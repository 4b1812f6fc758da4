/*
 * Moves the firmware model's memory along with device time: a free-running counter, the date and
 * time fields, phase powers from fixed sine swings with alternating noise, the outputs'
 * indicators, powers, energies, relay count-downs and tests, and input-check samples, then passes
 * the tick on to FStats and FChart. The constructor looks each variable up once by its full symbol
 * name; Advance and Written use only the stored handles. Written answers host writes: a clock-set
 * request, clearing the error log, starting or stopping an output test, and the store-settings
 * flag, which snapshots the kept settings. Restarted writes the last snapshot back, and the first
 * Advance takes the image's own values as that snapshot.
 */
#include "tools/devsim/tesk_behaviour.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "shared/base/date_time.h"
#include "tools/devsim/sim_firmware.h"

namespace surpio::devsim {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

constexpr std::array<std::string_view, 16> kMainSettings = {
    "../src/config.c@sCtrl.lPowerOffset",
    "../src/config.c@sCtrl.wTestTimeLimit",
    "../src/config.c@sCtrl.bRegMode",
    "../src/config.c@sCtrl.bPWMFreq",
    "../src/config.c@sCtrl.bTestNonBlocking",
    "../src/config.c@sCtrl.acDescription",
    "../src/config.c@sDX.lDelayTime",
    "../src/config.c@sDX.lProductionLimit",
    "../src/config.c@sDX.bResetType",
    "../src/config.c@sDX.bResetHour",
    "../src/config.c@sDX.bResetMin",
    "../src/clock.c@sTime.bUseDST",
    "../src/clock.c@sTime.bZone",
    "../src/clock.c@sSun.iLatitude",
    "../src/clock.c@sSun.iLongitude",
    "../src/stat.c@abStatAssign",
};

// The measuring input and output settings, per channel (the pulse counter
// and what the device reports are not among them).
constexpr std::array<std::string_view, 7> kInputSettings = {
    "yPhase", "yCurrentDir", "yFunc", "lPulsesPerKWH", "lEnergyOffset", "wIMul", "wIDiv"};
constexpr std::array<std::string_view, 20> kOutputSettings = {
    "yFunc",        "aDesc",        "yPrio",        "yPhase",        "lPower",
    "lSSRMinPower", "lSSRMaxPower", "lSSRRegI",     "yPWMMinLevel",  "yPWMMaxLevel",
    "yMeasInput",   "lEnergyLimit", "lRelayTimeOn", "lRelayTimeOff", "yDXFullPower",
    "yPrioCount",   "yDuplicateTo", "yInverted",    "y3fMode",       "yTimSchCount"};
constexpr std::array<std::string_view, 5> kScheduleSettings = {"wOnTime", "wOffTime", "wFlags",
                                                               "wPower", "lEnergyLimit"};

// Built once on first use: the main settings, then each input's members by channel, then for each
// output its configuration members and its two schedule rows, so the list holds 16 + 7 * kInputs +
// 30 * kOutputs names.
const std::vector<std::string_view>& KeptSettingsList() {
  static const std::vector<std::string> symbols = [] {
    std::vector<std::string> list(kMainSettings.begin(), kMainSettings.end());
    for (int i = 0; i < TTeskBehaviour::kInputs; ++i)
      for (const std::string_view member : kInputSettings)
        list.push_back("../src/inputs.c@asInputCfg[" + std::to_string(i) + "]." +
                       std::string(member));
    for (int o = 0; o < TTeskBehaviour::kOutputs; ++o) {
      for (const std::string_view member : kOutputSettings)
        list.push_back("../src/outputs.c@asOutputCfg[" + std::to_string(o) + "]." +
                       std::string(member));
      for (int r = 0; r < 2; ++r)
        for (const std::string_view member : kScheduleSettings)
          list.push_back("../src/outputs.c@asTimeSch[" + std::to_string(o) + "][" +
                         std::to_string(r) + "]." + std::string(member));
    }
    return list;
  }();
  // The views point into the static strings above, which live as long as the program, so the
  // returned span stays valid.
  static const std::vector<std::string_view> views(symbols.begin(), symbols.end());
  return views;
}

// Each phase swings around its own offset with its own period, so the three
// and their sum take both signs at different times.
struct TSwing {
  double Amplitude;  // 10 W
  double Offset;
  double Period;  // ticks
  double Shift;   // radians
};
constexpr std::array<TSwing, TTeskBehaviour::kPhases> kSwings = {
    {{320, -80, 60, 0.0}, {250, 60, 45, 1.0}, {400, -30, 90, 2.0}}};
// Steepest step of the swings above: 250 * 2 pi / 45, under 35.
constexpr std::int32_t kNoise = 20;

struct TDateParts {
  std::int64_t Year;
  int Month, Day, Hour, Min, Sec;
};

// Takes any fields struct with these members, so the same reader serves both FClock and FClockSet.
TDateParts Read(const TSimMemory& memory, const auto& fields) {
  return {fields.Year.Get(memory),
          static_cast<int>(fields.Month.Get(memory)),
          static_cast<int>(fields.Day.Get(memory)),
          static_cast<int>(fields.Hour.Get(memory)),
          static_cast<int>(fields.Min.Get(memory)),
          static_cast<int>(fields.Sec.Get(memory))};
}

bool Valid(const TDateParts& t) {
  return t.Year >= 2000 && t.Year <= 2099 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 &&
         t.Day <= shared::DaysInMonth(t.Year, t.Month) && t.Hour >= 0 && t.Hour < 24 &&
         t.Min >= 0 && t.Min < 60 && t.Sec >= 0 && t.Sec < 60;
}

// The firmware keeps its clock in range; whatever a host wrote is brought into it.
TDateParts Clamped(TDateParts t) {
  // Day is clamped after year and month, so it meets the month's real length: a day 30 in February
  // becomes the month's last day.
  t.Year = std::clamp<std::int64_t>(t.Year, 2000, 2099);
  t.Month = std::clamp(t.Month, 1, 12);
  t.Day = std::clamp(t.Day, 1, shared::DaysInMonth(t.Year, t.Month));
  t.Hour = std::clamp(t.Hour, 0, 23);
  t.Min = std::clamp(t.Min, 0, 59);
  t.Sec = std::clamp(t.Sec, 0, 59);
  return t;
}

// The time of day is split by division: secondOfDay 45296 gives 12 h, 34 min and 56 s.
void Write(TSimMemory& memory, const auto& fields, std::int64_t days, std::int64_t secondOfDay) {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  shared::DaysToDate(days, year, month, day);
  fields.Year.Set(memory, year);
  fields.Month.Set(memory, month);
  fields.Day.Set(memory, day);
  fields.Hour.Set(memory, secondOfDay / 3600);
  fields.Min.Set(memory, secondOfDay / 60 % 60);
  fields.Sec.Set(memory, secondOfDay % 60);
  // Day 0 (1899-12-30) was a Saturday; the device counts from Monday = 0.
  fields.DayOfWeek.Set(memory, ((days % 7) + 7 + 5) % 7);
}

}  // namespace

TTeskBehaviour::TTeskBehaviour(const TSimFirmware& firmware) : FChart(firmware), FStats(firmware) {
  const auto find = [&](const std::string& symbol) { return firmware.Variable(symbol); };
  const auto clock = [&](const std::string& name) {
    const std::string prefix = "../src/clock.c@" + name + ".";
    // Both clocks share the member names and differ only in the struct name before them.
    return TClockFields{find(prefix + "wYear"),     find(prefix + "bMonth"), find(prefix + "bDay"),
                        find(prefix + "bHour"),     find(prefix + "bMin"),   find(prefix + "bSec"),
                        find(prefix + "bDayOfWeek")};
  };
  FFRC = find("../src/system.c@lFRC");
  for (int p = 0; p < kPhases; ++p)
    FPower[p] = find("../src/meas.c@sPhase[" + std::to_string(p) + "].lPower");
  FPowerSum = find("../src/meas.c@sMeas.lPowerSum");
  for (int i = 0; i < kInputs; ++i)
    FSamples[i] = find("../src/meas.c@sInCheck[" + std::to_string(i) + "].awCSamples");
  FClock = clock("sClock");
  FClockSet = clock("sClockSet");
  FTimeSync = find("../src/clock.c@sTime.bSync");
  FErrDates = find("../src/errlog.c@alErrDates");
  FErrCodes = find("../src/errlog.c@abErrCodes");
  FClearErrLog = find("../src/errlog.c@bClearErrLog");
  FDisableReg = find("../src/system.c@sEEPROM.bDisableReg:1");
  FWriteConfig = find("../src/system.c@sEEPROM.bWriteConfig:1");
  FReset = find("../src/system.c@bReset");
  // FSettings keeps the list's order, which the indexes of FStored follow in StoreSettings and
  // RestoreSettings.
  for (const std::string_view symbol : KeptSettingsList())
    FSettings.push_back(find(std::string(symbol)));
  FTestActive = find("../src/meas.c@sFlags.bInfTestActive:1");
  FTestTimeLimit = find("../src/config.c@sCtrl.wTestTimeLimit");
  for (int o = 0; o < kOutputs; ++o) {
    const std::string cfg = "../src/outputs.c@asOutputCfg[" + std::to_string(o) + "].";
    const std::string state = "../src/outputs.c@asOutputState[" + std::to_string(o) + "].";
    TOutputFields& f = FOutputs[o];
    f.Func = find(cfg + "yFunc");
    f.Power = find(cfg + "lPower");
    f.RelayTimeOn = find(cfg + "lRelayTimeOn");
    f.RelayTO = find(cfg + "lRelay_TO");
    f.RelayTimeOff = find(cfg + "lRelayTimeOff");
    f.RelayTF = find(cfg + "lRelay_TF");
    f.Test = find(cfg + "yTest");
    f.TestTO = find(cfg + "lTest_TO");
    f.ActPower = find(state + "lActPower");
    f.ActEnergy = find(state + "lActEnergy");
    f.Measured = find(state + "yMeasured");
    f.Indicators = {find(state + "yActive"), find(state + "yDX"), find(state + "yEnforced"),
                    find(state + "yRestricted"), find(state + "yExternal")};
  }
}

std::span<const std::string_view> TTeskBehaviour::KeptSettings() noexcept {
  return KeptSettingsList();
}

// A pure function of output and tick, so the lights repeat: output 0 has period 20 and phase tick
// % 20, so indicator 0 is lit for phases 0 to 15; output 1 has period 27, phase (tick + 3) % 27,
// and is lit below 9.
bool TTeskBehaviour::IndicatorOn(int output, int indicator, std::uint64_t tick) noexcept {
  // Each output has its own rhythm; output 1 (slot 0) is switched on by the
  // regulation most of the time, the others now and then.
  const std::uint64_t period = 20 + 7 * static_cast<std::uint64_t>(output);
  const std::uint64_t phase = (tick + 3 * static_cast<std::uint64_t>(output)) % period;
  switch (indicator) {
    case 0:
      return output == 0 ? phase < period - 4 : phase < period / 3;
    case 1:
      return output == 3 && phase >= period / 2;
    case 2:
      return output % 4 == 1 && phase >= period - 6;
    case 3:
      return output % 4 == 2 && phase >= period / 2;
    case 4:
      return output == 5 && phase < period / 4;
    default:
      return false;
  }
}

void TTeskBehaviour::MoveOutputs(TSimMemory& memory, std::uint64_t ticks) const {
  bool testing = false;
  const std::int64_t limit = FTestTimeLimit.Get(memory);
  for (int o = 0; o < kOutputs; ++o) {
    const TOutputFields& f = FOutputs[o];
    // A limited test counts its seconds up to 0 and ends there.
    std::int64_t test = f.TestTO.Get(memory);
    // Only a test with a limit and a negative count moves; an unlimited test holds -1 and runs
    // until stopped. With a limit of 2, StartOrStopTest sets -120, and 120 ticks later it reaches
    // 0 and the test ends.
    if (f.Test.Get(memory) != 0 && limit > 0 && test < 0) {
      test = std::min<std::int64_t>(0, test + static_cast<std::int64_t>(ticks));
      f.TestTO.Set(memory, test);
      if (test == 0) f.Test.Set(memory, 0);
    }
    const bool tested = f.Test.Get(memory) != 0;
    testing = testing || tested;

    bool on = tested;
    for (int i = 0; i < 5; ++i) {
      // Indicators follow the current FTick alone, not how many ticks passed since the last call.
      const bool lit = IndicatorOn(o, i, FTick);
      f.Indicators[i].Set(memory, lit ? 1 : 0);
      // Indicator 3 lights without switching the output on; any other lit indicator, or a running
      // test, switches it on.
      on = on || (lit && i != 3);
    }
    // Outputs 0 to 2 report measuring inputs 1 to 3; the others report 0.
    f.Measured.Set(memory, o < 3 ? o + 1 : 0);
    // A switched-on output draws part of its connected power; now and then
    // nothing (its load is off).
    std::int64_t power = 0;
    // The load is off whenever (FTick + o) is a multiple of 9. Otherwise an untested output draws
    // 40 to 100 percent of its rated power: rated 1000 at FTick 10 for output 0 gives (70 % 61) =
    // 9, so 49 percent, 490.
    if (on && (FTick + static_cast<std::uint64_t>(o)) % 9 != 0) {
      const std::int64_t rated = f.Power.Get(memory);
      power =
          tested ? rated : rated * static_cast<std::int64_t>(40 + (FTick * 7 + o * 13) % 61) / 100;
    }
    f.ActPower.Set(memory, power);
    // Energy grows by the power times the ticks passed since the last call.
    f.ActEnergy.Set(memory, f.ActEnergy.Get(memory) + power * static_cast<std::int64_t>(ticks));
    // Relay outputs hold each state for their time: the count-down of the
    // state they are in runs, the other rests at 0.
    if (f.Func.Get(memory) == 0) {
      const TSimVariable& running = on ? f.RelayTO : f.RelayTF;
      const TSimVariable& resting = on ? f.RelayTF : f.RelayTO;
      const TSimVariable& time = on ? f.RelayTimeOn : f.RelayTimeOff;
      std::int64_t left = running.Get(memory);
      // A count-down at 0 or below reloads from its state's time; otherwise it drops by the ticks
      // passed and stops at 0, so with RelayTimeOn 30 it runs 30, 29, ... 0, then 30 again.
      left = left <= 0 ? time.Get(memory)
                       : std::max<std::int64_t>(0, left - static_cast<std::int64_t>(ticks));
      running.Set(memory, left);
      resting.Set(memory, 0);
    }
  }
  // Set after the loop, from all the outputs, so a test that just ended clears the flag only when
  // no other output tests.
  FTestActive.Set(memory, testing ? 1 : 0);
}

void TTeskBehaviour::StartOrStopTest(TSimMemory& memory, int output) const {
  const TOutputFields& f = FOutputs[output];
  if (f.Test.Get(memory) != 0) {
    // Without a limit the test runs until it is stopped.
    const std::int64_t limit = FTestTimeLimit.Get(memory);
    // The limit is turned into a negative count, 5 giving -300, which MoveOutputs counts up by
    // ticks toward 0.
    f.TestTO.Set(memory, limit > 0 ? -limit * 60 : -1);
    FTestActive.Set(memory, 1);
  } else {
    f.TestTO.Set(memory, 0);
    bool testing = false;
    // Stopping one output's test keeps the flag set while any other output still tests.
    for (const TOutputFields& other : FOutputs) testing = testing || other.Test.Get(memory) != 0;
    FTestActive.Set(memory, testing ? 1 : 0);
  }
}

void TTeskBehaviour::StoreSettings(const TSimMemory& memory) {
  FStored.clear();
  for (const TSimVariable& v : FSettings)
    FStored.push_back(memory.Read(v.Address, v.ByteSize()).value_or(std::vector<std::uint8_t>{}));
}

void TTeskBehaviour::RestoreSettings(TSimMemory& memory) const {
  // Relies on FStored holding one entry per FSettings entry, in the same order.
  for (std::size_t i = 0; i < FStored.size(); ++i) memory.Write(FSettings[i].Address, FStored[i]);
}

void TTeskBehaviour::Restarted(TSimMemory& memory) { RestoreSettings(memory); }

std::int32_t TTeskBehaviour::PhasePower(int phase, std::uint64_t tick) noexcept {
  const TSwing& s = kSwings[static_cast<std::size_t>(phase)];
  // Each period divides 3600, so wrapping the tick at 3600 causes no jump in the swing and keeps
  // the angle small.
  const double angle = 2 * std::numbers::pi * static_cast<double>(tick % 3600) / s.Period + s.Shift;
  // Measurement noise alternating each tick, larger than half the swing's
  // steepest step, so the value never stays the same from one tick to the next.
  const std::int32_t noise = (tick + static_cast<unsigned>(phase)) % 2 == 0 ? -kNoise : kNoise;
  // Example: phase 0 at tick 0 has angle 0, so -80 + 0, and even parity adds -20, giving -100.
  return static_cast<std::int32_t>(std::lround(s.Offset + s.Amplitude * std::sin(angle))) + noise;
}

void TTeskBehaviour::Advance(TSimMemory& memory, std::uint64_t ticks) {
  // What the firmware image holds counts as stored.
  if (FStored.empty()) StoreSettings(memory);
  FTick += ticks;
  FFRC.Set(memory, FFRC.Get(memory) + static_cast<std::int64_t>(ticks));
  // With no ticks passed the clock and the relay and test count-downs stay put, while the powers
  // are written again for the same tick.
  if (ticks != 0) MoveClock(memory, static_cast<std::int64_t>(ticks));

  std::int64_t sum = 0;
  std::array<std::int64_t, kPhases> powers{};
  for (int p = 0; p < kPhases; ++p) {
    const std::int32_t power = PhasePower(p, FTick);
    FPower[p].Set(memory, power);
    powers[p] = power;
    sum += power;
  }
  FPowerSum.Set(memory, sum);
  MoveOutputs(memory, ticks);
  FStats.Advance(memory, ticks, powers);
  // Runs after MoveClock, so the chart sees the already advanced time of day.
  MoveChart(memory, ticks);

  // Input-check samples: a sine around mid-scale per input, moving on each tick.
  for (int i = 0; i < kInputs; ++i) {
    const double amplitude = 600 + 200 * i;
    for (std::uint32_t j = 0; j < FSamples[i].Count; ++j) {
      // The pattern repeats every 20 samples, which divides 60, so wrapping FTick at 60 causes no
      // jump; input 0 swings between 1448 and 2648.
      const double angle = 2 * std::numbers::pi * (j + FTick % 60) / 20.0 + i;
      FSamples[i].Set(memory, std::lround(2048 + amplitude * std::sin(angle)), j);
    }
  }
}

std::int64_t TTeskBehaviour::SourcePower(const TSimMemory& memory, std::int64_t source,
                                         std::uint64_t tick) const {
  // Sources: 1 to 3 the phases, 4 their sum, 5 the FB input, 6 on the outputs.
  if (source >= 1 && source <= kPhases) return PhasePower(static_cast<int>(source - 1), tick);
  if (source == 4) {
    std::int64_t sum = 0;
    for (int p = 0; p < kPhases; ++p) sum += PhasePower(p, tick);
    return sum;
  }
  if (source == 5)
    return std::lround(150 + 120 * std::sin(2 * std::numbers::pi * (tick % 3600) / 75.0));
  // Sources 6 onward read the output's power as MoveOutputs last set it, whatever tick is asked
  // for.
  if (source >= 6 && source < 6 + kOutputs)
    return FOutputs[static_cast<std::size_t>(source - 6)].ActPower.Get(memory);
  return 0;
}

void TTeskBehaviour::MoveChart(TSimMemory& memory, std::uint64_t ticks) {
  // With no time passed the chart is only attached to memory, and no period is added.
  if (ticks == 0) {
    FChart.Attach(memory);
    return;
  }
  const TDateParts now = Read(memory, FClock);
  const std::int64_t secondOfDay = now.Hour * 3600 + now.Min * 60 + now.Sec;
  // A long jump of device time fills the ring with its last 146 periods at most.
  const std::uint64_t count = std::min<std::uint64_t>(ticks, 146 * 600);
  for (std::uint64_t k = count; k > 0; --k) {
    // Replays each passed tick oldest first with the time of day it had; the double modulo wraps
    // back past midnight, so secondOfDay 5 stepped back 10 gives 86395.
    const std::uint64_t tick = FTick - (k - 1);
    const std::int64_t second =
        ((secondOfDay - static_cast<std::int64_t>(k - 1)) % kSecondsPerDay + kSecondsPerDay) %
        kSecondsPerDay;
    FChart.Tick(memory, tick, second,
                [&](std::int64_t source) { return SourcePower(memory, source, tick); });
  }
}

void TTeskBehaviour::MoveClock(TSimMemory& memory, std::int64_t seconds) const {
  // Clamping first makes values a host wrote out of range into a valid time before seconds are
  // added.
  const TDateParts t = Clamped(Read(memory, FClock));
  std::int64_t days = shared::DateToDays(t.Year, t.Month, t.Day);
  std::int64_t second = t.Hour * 3600 + t.Min * 60 + t.Sec + seconds;
  // The carry moves whole days into the date: 23:59:30 plus 45 s gives second 86415, one day on
  // and 15 s past midnight.
  days += second / kSecondsPerDay;
  Write(memory, FClock, days, second % kSecondsPerDay);
}

void TTeskBehaviour::SetClockFromRequest(TSimMemory& memory) const {
  const TDateParts t = Read(memory, FClockSet);
  if (!Valid(t)) return;  // a request half written; the rest follows
  Write(memory, FClock, shared::DateToDays(t.Year, t.Month, t.Day),
        t.Hour * 3600 + t.Min * 60 + t.Sec);
}

void TTeskBehaviour::Written(TSimMemory& memory, std::uint32_t address, std::size_t length) {
  const auto touched = [&](const TSimVariable& v) { return v.Overlaps(address, length); };
  // The day of the week is not part of the request; Write works it out from the date.
  const auto setTouched = touched(FClockSet.Year) || touched(FClockSet.Month) ||
                          touched(FClockSet.Day) || touched(FClockSet.Hour) ||
                          touched(FClockSet.Min) || touched(FClockSet.Sec);
  // The set fields and the request may come in either order (one write per
  // item, or blocks in address order): the clock follows while it is asked to.
  if ((touched(FTimeSync) || setTouched) && FTimeSync.Get(memory) != 0) SetClockFromRequest(memory);

  if (touched(FClearErrLog) && FClearErrLog.Get(memory) != 0) {
    for (std::uint32_t i = 0; i < FErrDates.Count; ++i) FErrDates.Set(memory, 0, i);
    for (std::uint32_t i = 0; i < FErrCodes.Count; ++i) FErrCodes.Set(memory, 0, i);
    // The request flag is cleared once done, so a host reading it back sees the log cleared.
    FClearErrLog.Set(memory, 0);
  }
  for (int o = 0; o < kOutputs; ++o)
    if (touched(FOutputs[o].Test)) StartOrStopTest(memory, o);
  FStats.Written(memory, address, length);
  if (touched(FWriteConfig) && FWriteConfig.Get(memory) != 0) {
    // Settings stored: regulation resumes; a requested reset is done.
    StoreSettings(memory);
    // Clearing the flag and the regulation block shows the host that the settings were taken.
    FWriteConfig.Set(memory, 0);
    FDisableReg.Set(memory, 0);
    if (FReset.Get(memory) != 0) RestoreSettings(memory);
    FReset.Set(memory, 0);
  }
}

}  // namespace surpio::devsim
