// The firmware model at work in the simulated device: clock, powers, counter
// and input-check samples move with device time; the store, clear and
// clock-setting requests a host writes are carried out; the settings live on
// over a reset as last stored.

#include "tools/devsim/tesk_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "desktop/shell/items/main_items_table.h"
#include "tests/tools/devsim_harness.h"
#include "tools/devsim/sim_firmware.h"
#include "tools/devsim/tesk_chart.h"

namespace surpio::devsim {
namespace {

using namespace test;

struct TClockValue {
  int Year, Month, Day, Hour, Min, Sec, DayOfWeek;
  bool operator==(const TClockValue&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TClockValue& c) {
  return out << c.Year << "-" << c.Month << "-" << c.Day << " " << c.Hour << ":" << c.Min << ":"
             << c.Sec << " dow " << c.DayOfWeek;
}

class TeskBehaviour : public ::testing::Test {
 protected:
  TeskBehaviour() {
    TSimConfig config;
    config.TickMs = 0;  // time moves only by Advance
    config.Memory = Firmware.Memory();
    Device = std::make_unique<TSimDevice>(config);
    Device->AddBehaviour(std::make_unique<TTeskBehaviour>(Firmware));
  }

  TSimVariable Var(const std::string& path) const {
    // std::find, not string::find: GCC 12 at -O3 misreads the memchr of the
    // latter on a path built by a chain of + (-Wstringop-overread).
    const bool inFile = std::find(path.begin(), path.end(), '@') != path.end();
    return Firmware.Variable(inFile ? "../src/" + path : path);
  }
  std::int64_t Get(const std::string& path, std::uint32_t index = 0) {
    const TSimVariable v = Var(path);
    return Device->WithMemory([&](TSimMemory& m) { return v.Get(m, index); });
  }
  void Set(const std::string& path, std::int64_t value) {
    const TSimVariable v = Var(path);
    Device->WithMemory([&](TSimMemory& m) { v.Set(m, value); });
  }
  // A data write as the host sends it: the whole storage unit of a bit
  // field, with the other bits as they are.
  void HostWrite(const std::string& path, std::int64_t value) {
    const TSimVariable v = Var(path);
    TSimMemory scratch;
    scratch.AddRegion(v.Address, *Device->WithMemory([&](TSimMemory& m) {
      return m.Read(v.Address, v.ElementSize);
    }));
    v.Set(scratch, value);
    const Bytes data = *scratch.Read(v.Address, v.ElementSize);
    ASSERT_EQ(Only(Device->Feed(WriteRequest(v.Address, data))), Bytes{0xB2}) << path;
  }
  TClockValue Clock() {
    const auto f = [&](const char* field) {
      return static_cast<int>(Get(std::string("clock.c@sClock.") + field));
    };
    return {f("wYear"), f("bMonth"), f("bDay"), f("bHour"), f("bMin"), f("bSec"), f("bDayOfWeek")};
  }
  void SetClock(const std::string& name, const TClockValue& c) {
    const std::string prefix = "clock.c@" + name + ".";
    Set(prefix + "wYear", c.Year);
    Set(prefix + "bMonth", c.Month);
    Set(prefix + "bDay", c.Day);
    Set(prefix + "bHour", c.Hour);
    Set(prefix + "bMin", c.Min);
    Set(prefix + "bSec", c.Sec);
  }

  const TSimFirmware Firmware{SURPIO_FIRMWARE_MODEL};
  std::unique_ptr<TSimDevice> Device;
};

TEST_F(TeskBehaviour, EachTickMovesClockCounterAndPowers) {
  EXPECT_EQ(Clock(), (TClockValue{2024, 6, 21, 12, 0, 0, 4}));
  EXPECT_EQ(Get("system.c@lFRC"), 0);
  Device->Advance(1);
  EXPECT_EQ(Clock(), (TClockValue{2024, 6, 21, 12, 0, 1, 4}));
  EXPECT_EQ(Get("system.c@lFRC"), 1);
  std::int64_t sum = 0;
  for (int p = 0; p < 3; ++p) {
    const std::int64_t power = Get("meas.c@sPhase[" + std::to_string(p) + "].lPower");
    EXPECT_EQ(power, TTeskBehaviour::PhasePower(p, 1)) << p;
    sum += power;
  }
  EXPECT_EQ(Get("meas.c@sMeas.lPowerSum"), sum);

  // Over three minutes every phase and the sum take both signs and change
  // from one tick to the next.
  const std::array<TSimVariable, 4> powers{
      Var("meas.c@sPhase[0].lPower"), Var("meas.c@sPhase[1].lPower"),
      Var("meas.c@sPhase[2].lPower"), Var("meas.c@sMeas.lPowerSum")};
  std::array<std::int64_t, 4> low{}, high{}, last{};
  for (int tick = 0; tick < 180; ++tick) {
    Device->Advance(1);
    for (std::size_t p = 0; p < powers.size(); ++p) {
      const std::int64_t value =
          Device->WithMemory([&](TSimMemory& m) { return powers[p].Get(m); });
      low[p] = std::min(low[p], value);
      high[p] = std::max(high[p], value);
      if (p < 3) {
        EXPECT_NE(value, last[p]) << "phase " << p << " tick " << tick;
      }
      last[p] = value;
    }
  }
  for (int p = 0; p < 4; ++p) {
    EXPECT_LT(low[p], 0) << p;
    EXPECT_GT(high[p], 0) << p;
  }
  EXPECT_EQ(Get("system.c@lFRC"), 181);
  EXPECT_NE(Get("meas.c@sInCheck[3].awCSamples", 59), 0);
}

TEST_F(TeskBehaviour, OutputsMoveTheirStatusAndCountDowns) {
  // Over two minutes every indicator of the five kinds lights somewhere, a
  // live power appears and its energy adds up, second by second.
  std::array<bool, 5> lit{};
  std::int64_t energy = 0;
  bool powered = false;
  const char* kinds[] = {"yActive", "yDX", "yEnforced", "yRestricted", "yExternal"};
  for (int tick = 0; tick < 120; ++tick) {
    const std::int64_t before = Get("outputs.c@asOutputState[0].lActEnergy");
    Device->Advance(1);
    const std::int64_t power = Get("outputs.c@asOutputState[0].lActPower");
    EXPECT_EQ(Get("outputs.c@asOutputState[0].lActEnergy"), before + power) << tick;
    powered = powered || power > 0;
    energy = Get("outputs.c@asOutputState[0].lActEnergy");
    for (int o = 0; o < 12; ++o)
      for (int k = 0; k < 5; ++k)
        lit[k] =
            lit[k] || Get("outputs.c@asOutputState[" + std::to_string(o) + "]." + kinds[k]) != 0;
  }
  EXPECT_TRUE(powered);
  EXPECT_GT(energy, 0);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(lit[k]) << kinds[k];
  EXPECT_EQ(Get("outputs.c@asOutputState[1].yMeasured"), 2);

  // A relay output counts down the time of the state it is in.
  const std::int64_t on = Get("outputs.c@asOutputState[4].yActive") != 0 ||
                          Get("outputs.c@asOutputState[4].yEnforced") != 0 ||
                          Get("outputs.c@asOutputState[4].yDX") != 0 ||
                          Get("outputs.c@asOutputState[4].yExternal") != 0;
  const std::int64_t running =
      Get(on ? "outputs.c@asOutputCfg[4].lRelay_TO" : "outputs.c@asOutputCfg[4].lRelay_TF");
  EXPECT_GE(running, 0);
  EXPECT_LE(running, 15);
  EXPECT_EQ(Get(on ? "outputs.c@asOutputCfg[4].lRelay_TF" : "outputs.c@asOutputCfg[4].lRelay_TO"),
            0);
}

TEST_F(TeskBehaviour, TestRunsUntilStoppedOrItsLimit) {
  // Without a limit the count-down stays at -1 until the host stops it.
  HostWrite("outputs.c@asOutputCfg[2].yTest", 1);
  EXPECT_EQ(Get("meas.c@sFlags.bInfTestActive:1"), 1);
  EXPECT_EQ(Get("outputs.c@asOutputCfg[2].lTest_TO"), -1);
  Device->Advance(3);
  EXPECT_EQ(Get("outputs.c@asOutputCfg[2].lTest_TO"), -1);
  EXPECT_EQ(Get("outputs.c@asOutputState[2].lActPower"), Get("outputs.c@asOutputCfg[2].lPower"));
  HostWrite("outputs.c@asOutputCfg[2].yTest", 0);
  EXPECT_EQ(Get("meas.c@sFlags.bInfTestActive:1"), 0);
  EXPECT_EQ(Get("outputs.c@asOutputCfg[2].lTest_TO"), 0);

  // With a limit of 1 minute it counts up to 0 and ends there.
  Set("config.c@sCtrl.wTestTimeLimit", 1);
  HostWrite("outputs.c@asOutputCfg[7].yTest", 1);
  EXPECT_EQ(Get("outputs.c@asOutputCfg[7].lTest_TO"), -60);
  Device->Advance(59);
  EXPECT_EQ(Get("outputs.c@asOutputCfg[7].lTest_TO"), -1);
  EXPECT_EQ(Get("meas.c@sFlags.bInfTestActive:1"), 1);
  Device->Advance(1);
  EXPECT_EQ(Get("outputs.c@asOutputCfg[7].lTest_TO"), 0);
  EXPECT_EQ(Get("outputs.c@asOutputCfg[7].yTest"), 0);
  EXPECT_EQ(Get("meas.c@sFlags.bInfTestActive:1"), 0);
}

struct TClockCase {
  TClockValue From;
  std::uint64_t Seconds;
  TClockValue To;
};

TEST_F(TeskBehaviour, TheClockKeepsTheCalendar) {
  for (const TClockCase& c : {
           TClockCase{{2024, 2, 28, 23, 59, 59, 0}, 1, {2024, 2, 29, 0, 0, 0, 3}},
           TClockCase{{2023, 12, 31, 23, 59, 59, 0}, 2, {2024, 1, 1, 0, 0, 1, 0}},
           TClockCase{{2024, 6, 21, 12, 0, 0, 0}, 10 * 86400, {2024, 7, 1, 12, 0, 0, 0}},
           TClockCase{{2100, 2, 29, 0, 0, 0, 0}, 1, {2099, 2, 28, 0, 0, 1, 5}},
           // Fields a host left out of range are brought into it first.
           TClockCase{{2024, 13, 40, 25, 61, 61, 0}, 1, {2025, 1, 1, 0, 0, 0, 2}},
       }) {
    SetClock("sClock", c.From);
    Device->Advance(c.Seconds);
    EXPECT_EQ(Clock(), c.To) << c.From;
  }
}

TEST_F(TeskBehaviour, CarriesOutTheHostsRequests) {
  // Setting the clock: the set fields and the request, in either order.
  SetClock("sClockSet", {2025, 3, 4, 5, 6, 7, 0});
  HostWrite("clock.c@sTime.bSync", 1);
  EXPECT_EQ(Clock(), (TClockValue{2025, 3, 4, 5, 6, 7, 1}));
  HostWrite("clock.c@sClockSet.bHour", 9);
  EXPECT_EQ(Clock().Hour, 9);
  HostWrite("clock.c@sTime.bSync", 0);
  HostWrite("clock.c@sClockSet.bHour", 10);
  EXPECT_EQ(Clock().Hour, 9);
  HostWrite("clock.c@sClockSet.bMonth", 2);
  HostWrite("clock.c@sClockSet.bDay", 30);
  HostWrite("clock.c@sTime.bSync", 1);  // 30 February: not taken
  EXPECT_EQ(Clock().Month, 3);

  // Emptying the error log.
  EXPECT_NE(Get("errlog.c@alErrDates", 0), 0);
  EXPECT_EQ(Get("errlog.c@abErrCodes", 1), 3);
  HostWrite("errlog.c@bClearErrLog", 1);
  for (std::uint32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(Get("errlog.c@alErrDates", i), 0);
    EXPECT_EQ(Get("errlog.c@abErrCodes", i), 0);
  }
  EXPECT_EQ(Get("errlog.c@bClearErrLog"), 0);

  // Storing the settings ends the pause of the regulation and the reset request.
  HostWrite("system.c@sEEPROM.bDisableReg:1", 1);
  HostWrite("system.c@bReset", 2);
  EXPECT_EQ(Get("system.c@sEEPROM.bDisableReg:1"), 1);
  HostWrite("system.c@sEEPROM.bWriteConfig:1", 1);
  EXPECT_EQ(Get("system.c@sEEPROM.bDisableReg:1"), 0);
  EXPECT_EQ(Get("system.c@sEEPROM.bWriteConfig:1"), 0);
  EXPECT_EQ(Get("system.c@bReset"), 0);
}

TEST_F(TeskBehaviour, ASettingLivesOnOverAResetAsLastStored) {
  const auto reset = [&] { ASSERT_EQ(Only(Device->Feed(WithCrc({0xF7, 0x2C, 0}))), Bytes{0xB7}); };
  const auto store = [&] { HostWrite("system.c@sEEPROM.bWriteConfig:1", 1); };
  for (const std::string_view symbol : TTeskBehaviour::KeptSettings()) {
    const std::string name(symbol.substr(symbol.find('/', 3) + 1));  // "unit.c@path"
    SCOPED_TRACE(name);
    const std::int64_t initial = Get(name);
    // Before any store the image's values count as stored.
    HostWrite(name, initial + 7);
    reset();
    EXPECT_EQ(Get(name), initial);
    // What was stored comes back; what was written after is lost.
    HostWrite(name, initial + 5);
    store();
    HostWrite(name, initial + 3);
    EXPECT_EQ(Get(name), initial + 3);
    reset();
    EXPECT_EQ(Get(name), initial + 5);
    // A reset requested with the store keeps what it stored.
    HostWrite(name, initial + 2);
    HostWrite("system.c@bReset", 2);
    store();
    EXPECT_EQ(Get(name), initial + 2);
    EXPECT_EQ(Get("system.c@bReset"), 0);
    reset();
    EXPECT_EQ(Get(name), initial + 2);
  }
  // What the device measures, counts or keeps apart from the settings does
  // not go back.
  HostWrite("errlog.c@bClearErrLog", 1);
  Device->Advance(5);
  const TClockValue before = Clock();
  reset();
  EXPECT_EQ(Clock(), before);
  EXPECT_EQ(Get("errlog.c@abErrCodes", 0), 0);
}

TEST_F(TeskBehaviour, TheNetworkMovesItsStationsAndTakesTheModeWhenStored) {
  Set("weavio.c@asStation[0].eType", 2);
  Set("weavio.c@asStation[3].eType", 1);
  std::array<std::int64_t, 2> lastPing{};
  std::int64_t lastValue = -1;
  for (int tick = 1; tick <= 5; ++tick) {
    Device->Advance(1);
    EXPECT_GT(Get("weavio.c@asStation[0].lAliveTimer"), 9) << tick;
    EXPECT_LE(Get("weavio.c@asStation[3].lAliveTimer"), 9) << "station 4 is away";
    EXPECT_EQ(Get("weavio.c@asStation[1].lAliveTimer"), 0) << "unused";
    EXPECT_EQ(Get("weavio.c@asStation[0].lStatSentCount"), tick);
    const std::int64_t ping = Get("weavio.c@asStation[0].lPing");
    EXPECT_NE(ping, lastPing[0]) << tick;
    lastPing[0] = ping;
    const std::int64_t lqi = Get("weavio.c@asStation[0].bLQIPercent");
    EXPECT_TRUE(lqi >= 55 && lqi <= 100) << lqi;
    const std::int64_t value = Get("weavio.c@asExtOut[8].lValueToSend");
    EXPECT_TRUE(value >= 0 && value <= 1000 && value != lastValue) << value;
    lastValue = value;
  }
  EXPECT_EQ(Get("weavio.c@asStation[3].bLQIPercent"), 100);  // ethernet
  EXPECT_EQ(Get("weavio.c@asExtOut[11].lValueToSend"), 755) << "output 12 holds its value";
  // Stations in use report their devices; a station taken out of use, none.
  EXPECT_EQ(Get("weavio.c@asStationMap[24].bStation"), 4);
  EXPECT_EQ(Get("weavio.c@asStationMap[25].eDeviceType"), 4);
  EXPECT_EQ(Get("weavio.c@asStationMap[24].acName", 3), '4');
  Set("weavio.c@asStation[3].eType", 0);
  Device->Advance(1);
  EXPECT_EQ(Get("weavio.c@asStationMap[24].bStation"), 0);
  EXPECT_EQ(Get("weavio.c@asStationMap[24].acName", 0), 0);

  Set("weavio.c@sExt.eNewMode", 1);
  Device->Advance(1);
  EXPECT_EQ(Get("weavio.c@sExt.eMode"), 0) << "taken only when stored";
  HostWrite("weavio.c@sExtCtrl.bEEWrite:1", 1);
  EXPECT_EQ(Get("weavio.c@sExt.eMode"), 1);
  EXPECT_EQ(Get("weavio.c@sExtCtrl.bEEWrite:1"), 0);
}

TEST_F(TeskBehaviour, AnnouncedStationWaitsForTheAnswerAndIgnoringCountsIt) {
  EXPECT_EQ(Get("weavio.c@sExt.eNewStationType"), 0);
  Device->WithMemory([&](TSimMemory& m) { TTeskBehaviour(Firmware).AnnounceStation(m); });
  EXPECT_EQ(Get("weavio.c@sExt.eNewStationType"), 2);
  EXPECT_EQ(Get("weavio.c@sExt.abNewStationMAC", 7), 7);
  EXPECT_EQ(Get("weavio.c@sExt.acNewStationName", 0), 'B');
  EXPECT_EQ(Get("weavio.c@sExt.uNewStationIP.abByte", 3), 77);
  EXPECT_EQ(Get("weavio.c@sExt.eNewStationResponse"), 0);
  Set("weavio.c@sExt.eNewStationResponse", 2);
  HostWrite("weavio.c@sExtCtrl.bEEWrite:1", 1);
  EXPECT_EQ(Get("weavio.c@sExt.bIgnoredStationCount"), 1);
  Set("weavio.c@sExt.bIgnoredStationReset", 1);
  Set("weavio.c@sExt.eNewStationType", 0);
  HostWrite("weavio.c@sExtCtrl.bEEWrite:1", 1);
  EXPECT_EQ(Get("weavio.c@sExt.bIgnoredStationCount"), 0);
  EXPECT_EQ(Get("weavio.c@sExt.bIgnoredStationReset"), 0);
}

// Every parameter the PC program writes is a kept setting or a request.
TEST_F(TeskBehaviour, KeepsEveryParameterThePCProgramWrites) {
  const std::vector<std::string> requests = {
      "../src/clock.c@sClockSet.bDay",  "../src/clock.c@sClockSet.bMonth",
      "../src/clock.c@sClockSet.wYear", "../src/clock.c@sClockSet.bHour",
      "../src/clock.c@sClockSet.bMin",  "../src/clock.c@sClockSet.bSec",
      "../src/clock.c@sTime.bSync",     "../src/system.c@bReset"};
  for (const desk::TMainItemDef& item : desk::MainItems()) {
    if (item.Usage != desk::kUsageParam) continue;
    if (std::find(requests.begin(), requests.end(), item.Symbol) != requests.end()) continue;
    const TSimVariable v = Firmware.Variable(item.Symbol);
    const auto settings = TTeskBehaviour::KeptSettings();
    EXPECT_TRUE(std::any_of(settings.begin(), settings.end(),
                            [&](std::string_view symbol) {
                              const TSimVariable kept = Firmware.Variable(symbol);
                              return v.Address >= kept.Address &&
                                     v.Address + v.ByteSize() <= kept.Address + kept.ByteSize();
                            }))
        << item.Title << " " << item.Symbol;
  }
}

TEST_F(TeskBehaviour, StatisticsCountTheRunningDayAndRollWithTheDate) {
  const std::string stat = "stat.c@sStat.";
  const auto packed = [](int y, int m, int d) { return (y << 16) | (m << 8) | d; };
  SetClock("sClock", {2024, 2, 29, 23, 59, 50, 0});
  Device->Advance(1);
  EXPECT_EQ(Get(stat + "sDayDateStamp"), packed(2024, 2, 29));
  EXPECT_EQ(Get(stat + "asDay[1].sTotal.lProd"), TTeskStats::SeedDay(1, 3, 3));
  EXPECT_EQ(Get(stat + "asMonth[0].lSurplus"), TTeskStats::SeedMonth(0, 0));
  Device->Advance(5);
  std::int64_t phases = 0;
  for (int p = 0; p < 3; ++p)
    phases += Get(stat + "sDay.asPhases[" + std::to_string(p) + "].lProd");
  const std::int64_t running = Get(stat + "sDay.sTotal.lProd");
  EXPECT_GT(running, 0);
  EXPECT_EQ(running, phases);
  const std::int64_t stored0 = Get(stat + "asDay[0].sTotal.lConsHT");
  const std::int64_t month0 = Get(stat + "asMonth[0].lProd");

  // Past midnight into March: the day, the month's days and the months move.
  Set(stat + "sDay.sTotal.lProd", 7200000);
  Set(stat + "sDay.alOutEnergy[11]", 36000);
  Device->Advance(10);
  EXPECT_EQ(Get(stat + "sDayDateStamp"), packed(2024, 3, 1));
  EXPECT_EQ(Get(stat + "asDay[0].sTotal.lProd"), 2000);
  EXPECT_EQ(Get(stat + "asDay[0].alOutEnergy[11]"), 10);
  EXPECT_LT(Get(stat + "sDay.sTotal.lProd"), 7200000);
  EXPECT_EQ(Get(stat + "asDay[1].sTotal.lConsHT"), stored0);
  EXPECT_EQ(Get(stat + "asMDay[0].lProd"), Get(stat + "asDay[0].sTotal.lProd"));
  EXPECT_EQ(Get(stat + "asMonth[1].lProd"), month0);
  EXPECT_EQ(Get(stat + "asMonth[0].lProd"), Get(stat + "asMDay[0].lProd"));

  // The PC's store request is taken; its erase request empties everything.
  HostWrite("stat.c@sStatCtrl.bWrite:1", 1);
  EXPECT_EQ(Get("stat.c@sStatCtrl.bWrite:1"), 0);
  HostWrite("stat.c@sStatCtrl.bReset:1", 1);
  EXPECT_EQ(Get("stat.c@sStatCtrl.bReset:1"), 0);
  for (const char* symbol : {"sDay.sTotal.lProd", "asDay[6].asPhases[2].lSurplus",
                             "asDay[3].alOutEnergy[11]", "asMDay[30].lConsLT", "asMonth[11].lProd"})
    EXPECT_EQ(Get(stat + symbol), 0) << symbol;
}

TEST_F(TeskBehaviour, ChartRingsTakeOneSamplePerPeriod) {
  const std::string chart = "stat.c@sStat.";
  HostWrite(chart + "lChartPeriod", 2);  // 5 s
  HostWrite(chart + "asChartConfig[0].yIndex", 1);
  HostWrite(chart + "asChartConfig[1].yIndex", 0);
  // Slots 5 and 6 are the device's temperature probes.
  for (int s = 0; s < 7; ++s)
    EXPECT_EQ(Get(chart + "asChartConfig[" + std::to_string(s) + "].yDivisor"), s >= 5 ? 1 : 100)
        << s;
  const std::int64_t start = Get(chart + "wChartDataPtrCopy");
  for (int round = 1; round <= 150; ++round) {
    Device->Advance(4);
    ASSERT_EQ(Get(chart + "wChartDataPtrCopy"), (start + round - 1) % 146) << round;
    Device->Advance(1);
    const std::int64_t pointer = Get(chart + "wChartDataPtrCopy");
    ASSERT_EQ(pointer, (start + round) % 146) << round;
    const auto at = static_cast<std::uint32_t>(pointer);
    const std::uint64_t tick = 5 * static_cast<std::uint64_t>(round);
    EXPECT_EQ(Get(chart + "asChartData[0].awVal", at), TTeskBehaviour::PhasePower(0, tick));
    EXPECT_EQ(Get(chart + "asChartData[1].awVal", at), 0);
    EXPECT_EQ(Get(chart + "asChartData[5].awVal", at), TTeskChart::Temperature(5, tick));
  }
  // The stamp is the clock's time of the newest sample: 12:00:00 + 750 s.
  EXPECT_EQ(Get(chart + "sChartTimeStamp"), 12 | (12 << 8) | (30 << 16));
  // At 1 s every tick samples.
  HostWrite(chart + "lChartPeriod", 0);
  const std::int64_t pointer = Get(chart + "wChartDataPtrCopy");
  Device->Advance(3);
  EXPECT_EQ(Get(chart + "wChartDataPtrCopy"), (pointer + 3) % 146);
}

}  // namespace
}  // namespace surpio::devsim
