#pragma once
// The statistics page's items in definition order: the running day, the
// seven stored days, the month and year histories and the control items in
// the window's main list; the real-time chart's ring in the page's own
// list. Plain data, no Qt: the page registers its items from it, and a test
// resolves every symbol against the firmware.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::desk {

// Energies in the device's storage order.
enum TStatEnergy : std::int32_t { seSurplus, seConsHT, seConsLT, seProd };
inline constexpr int kStatEnergies = 4;
// Groups L1, L2, L3 and their sum.
inline constexpr int kStatGroups = 4;
inline constexpr int kStatSumGroup = 3;
inline constexpr int kStatOutputs = 12;
inline constexpr int kStatStoredDays = 7;
inline constexpr int kStatMonthDays = 31;
inline constexpr int kStatMonths = 12;
inline constexpr int kStatChartSeries = 7;
inline constexpr int kStatChartValues = 146;

// Names of the energies as they stand in titles and symbols.
inline constexpr std::array<std::string_view, kStatEnergies> kStatEnergyNames = {
    "Surplus", "ConsHT", "ConsLT", "Prod"};

enum class TStatList : std::uint8_t { Main, Own };

struct TStatItemDef {
  std::string Title;
  std::string Symbol;
  std::int32_t Usage = 0;  // 1 parameter, 0 value
  std::int32_t Digits = 2;
  double Multiplier = 0.01;
  std::int32_t Count = 1;
  TStatList List = TStatList::Main;
};

// Every item, main list first in its order, then the page's own list.
[[nodiscard]] const std::vector<TStatItemDef>& StatItems();
// How many of StatItems() stand in the main list (they come first).
inline constexpr std::size_t kStatMainItems = 423;
inline constexpr std::size_t kStatOwnItems = 9;

}  // namespace surpio::desk
