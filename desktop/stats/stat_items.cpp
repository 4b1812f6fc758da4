/*
 * Builds, once, the flat table of statistics items the page registers. Each entry pairs a title
 * with a firmware symbol made of the unit prefix, the record path and the field. Energy entries
 * keep the struct defaults: value usage, 2 digits and multiplier 0.01. Control entries take 1
 * digit and multiplier 1, with their own usage, count and list. The order is fixed, because
 * kStatMainItems counts the leading main-list entries and the own-list entries follow them.
 */
#include "desktop/stats/stat_items.h"

namespace surpio::desk {
namespace {

constexpr std::string_view kUnit = "../src/stat.c@";
const std::string kStat = std::string(kUnit) + "sStat.";

// at() throws std::out_of_range for a kind outside 0 to 3.
std::string Energy(int k) { return std::string(kStatEnergyNames.at(k)); }
// Symbol fields carry an "l" before the energy name, so kind 3 gives "lProd".
std::string Low(int k) { return "l" + Energy(k); }
std::string N(int i) { return std::to_string(i); }

// The record of group g inside a day record ("<day>.asPhases[g]." or the
// sum's "<day>.sTotal.").
std::string GroupPrefix(const std::string& day, int g) {
  return g == kStatSumGroup ? day + ".sTotal." : day + ".asPhases[" + N(g) + "].";
}

std::vector<TStatItemDef> Build() {
  std::vector<TStatItemDef> items;
  // Counts: the running day has 16 + 12 + 1 = 29 entries and the stored days 7 × 29 = 203. Month
  // adds 124, year 48 and controls 5 + 7 × 2 = 19, which gives the 423 main items. The ring adds 2
  // + 7 = 9.
  items.reserve(kStatMainItems + kStatOwnItems);
  const auto energy = [&](std::string title, std::string symbol) {
    items.push_back({std::move(title), std::move(symbol)});
  };
  const auto control = [&](std::string title, std::string symbol, std::int32_t usage,
                           TStatList list = TStatList::Main, std::int32_t count = 1) {
    // Controls get digits 1 and multiplier 1, so their values stay unscaled.
    items.push_back({std::move(title), std::move(symbol), usage, 1, 1, count, list});
  };

  // The running day.
  const std::string day = kStat + "sDay";
  for (int g = 0; g < kStatGroups; ++g)
    for (int k = 0; k < kStatEnergies; ++k)
      energy("StatDay" + Energy(k) + N(g), GroupPrefix(day, g) + Low(k));
  for (int o = 0; o < kStatOutputs; ++o)
    energy("StatDayOutput" + N(o), day + ".alOutEnergy[" + N(o) + "]");
  energy("StatDayInput0", day + ".alInEnergy[0]");

  // The stored days.
  for (int d = 0; d < kStatStoredDays; ++d) {
    const std::string stored = kStat + "asDay[" + N(d) + "]";
    for (int g = 0; g < kStatGroups; ++g)
      for (int k = 0; k < kStatEnergies; ++k)
        energy("StatWeek" + Energy(k) + N(d) + "_" + N(g), GroupPrefix(stored, g) + Low(k));
    for (int o = 0; o < kStatOutputs; ++o)
      energy("StatWeekOutput" + N(d) + "_" + N(o), stored + ".alOutEnergy[" + N(o) + "]");
    energy("StatWeekInput" + N(d) + "_0", stored + ".alInEnergy[0]");
  }

  // The month and year histories (sums only).
  for (int m = 0; m < kStatMonthDays; ++m)
    for (int k = 0; k < kStatEnergies; ++k)
      energy("StatMonth" + Energy(k) + N(m), kStat + "asMDay[" + N(m) + "]." + Low(k));
  for (int m = 0; m < kStatMonths; ++m)
    for (int k = 0; k < kStatEnergies; ++k)
      energy("StatYear" + Energy(k) + N(m), kStat + "asMonth[" + N(m) + "]." + Low(k));

  const std::string unit(kUnit);
  control("StatDateStamp", kStat + "sDayDateStamp", 0);
  control("StatReset", unit + "sStatCtrl.bReset:1", 0);
  control("StatChartModified", unit + "yStatChartModified", 1);
  control("StatWrite", unit + "sStatCtrl.bWrite:1", 0);
  control("StatChartPeriod", kStat + "lChartPeriod", 1);
  for (int s = 0; s < kStatChartSeries; ++s) {
    const std::string config = kStat + "asChartConfig[" + N(s) + "].";
    control("StatChartIndex" + N(s), config + "yIndex", 1);
    control("StatChartDivisor" + N(s), config + "yDivisor", 0);
  }

  // The real-time chart's ring, read on its own.
  control("StatChartStamp", kStat + "sChartTimeStamp", 0, TStatList::Own);
  control("StatChartDataPtr", kStat + "wChartDataPtrCopy", 0, TStatList::Own);
  for (int s = 0; s < kStatChartSeries; ++s)
    control("StatChartValues" + N(s), kStat + "asChartData[" + N(s) + "].awVal", 0, TStatList::Own,
            kStatChartValues);
  return items;
}

}  // namespace

const std::vector<TStatItemDef>& StatItems() {
  static const std::vector<TStatItemDef> items = Build();
  return items;
}

}  // namespace surpio::desk
