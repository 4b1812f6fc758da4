#pragma once
// The arithmetic of the statistics page's day, week, month and year views
// that needs no control: the divisors of the running and the stored days,
// the consumption pie's slices, the shared production scale, the bar
// groups, the date texts and positions of the history charts and the
// thinning of their labels. No Qt.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "desktop/shell/items/edit_rules.h"
#include "shared/base/date_time.h"

namespace surpio::desk {

// The running day's counters run 3600 times finer than the stored days'.
inline constexpr std::int32_t kRunningDayDivisor = TEditLimits::FEnergyDivisor;
inline constexpr std::int32_t kStoredDayDivisor = 1;

// Statistic kinds as the charts show them (Helpers.StatKindNames order).
inline constexpr int kKindProduced = 0;
inline constexpr int kKindSurplus = 1;
inline constexpr int kKindSelfCons = 2;
inline constexpr int kKindConsHT = 3;
inline constexpr int kKindConsLT = 4;

// Pie slices of a day chart: the three consumption parts and the grey rest.
inline constexpr int kSliceSelf = 0;
inline constexpr int kSliceConsHT = 1;
inline constexpr int kSliceConsLT = 2;
inline constexpr int kSliceRest = 3;
// A slice value that keeps a pie drawable without showing a visible wedge.
inline constexpr double kEmptySlice = 0.00001;
// The production scale never shrinks below this, so an all-zero day draws.
inline constexpr double kMinProdAxis = 0.01;

// Names of the phase groups: "L1", "L2", "L3" and "L1+L2+L3" for the sum
// (group 3); empty for any other group.
[[nodiscard]] std::string StatGroupName(int group);

// max(0, (produced - surplus) / 100) in single precision: the history
// charts' self-consumption from the raw item values (hundredths of kWh).
[[nodiscard]] double SelfConsumption(double produced, double surplus) noexcept;
// The day chart's self-consumption slice from its two production bars
// (kWh): their difference in single precision when above 0, else 0.
[[nodiscard]] double SelfSlice(double producedBar, double surplusBar) noexcept;
// The shared maximum of the four production charts: the largest bar,
// at least kMinProdAxis.
[[nodiscard]] double ProdAxisMax(std::span<const double> bars) noexcept;

// The rest slices of the three phase pies from the consumption (slices 0
// to 2 summed) of each of the four groups; the sum group's rest is not
// computed. The other phases' consumption is the grey rest; a phase whose
// share rounds to a full circle, or a day without consumption, gets
// kEmptySlice.
[[nodiscard]] std::array<double, 3> RestSlices(const std::array<double, 4>& consumption) noexcept;

// One bar set per statistic kind of a chart. Qt lays the sets of a group
// side by side in set order; the group takes n x (100 div (n + 1)) percent
// of a category.
[[nodiscard]] double BarGroupWidth(int kindCount) noexcept;

// The top of a history chart's value axis: the smallest 1, 2, 2.5 or 5
// times a power of ten that holds the largest value; 1 for a chart without
// positive values.
[[nodiscard]] double NiceAxisTop(double largest) noexcept;
// Ticks from 0 to such a top at round steps: 5 for a top of 2 x 10^k
// (quarters), else 6 (fifths).
[[nodiscard]] int NiceAxisTicks(double top) noexcept;

// The dynamic property of a history chart's bar set that holds its
// statistic kind (an int).
inline constexpr const char* kBarSetKindProperty = "statKind";

// The kinds of each history chart, in set order.
inline constexpr std::array<int, 5> kWeekKinds = {kKindProduced, kKindSurplus, kKindSelfCons,
                                                  kKindConsHT, kKindConsLT};
inline constexpr std::array<int, 2> kProdKinds = {kKindProduced, kKindSurplus};
inline constexpr std::array<int, 3> kConsKinds = {kKindSelfCons, kKindConsHT, kKindConsLT};

inline constexpr int kStoredDays = 7;
inline constexpr int kMonthDays = 31;
inline constexpr int kYearMonths = 12;

// "d.M.yyyy" of the date the value falls on.
[[nodiscard]] std::string DateMarkText(double x);
// "MM-yyyy" of a month position 12 x year + month - 1 (rounded).
[[nodiscard]] std::string MonthMarkText(double x);

// What the Day, Week, Month and Year views take from the running day's
// date. Point 0 of every history chart is the newest: the stored day or
// month day before the running day, the month of that day.
struct TStatDates {
  std::array<std::string, kStoredDays + 1> DayTexts;  // running day, then stored days
  std::array<double, kStoredDays> WeekX{};
  double WeekMin = 0, WeekMax = 0;
  std::array<double, kMonthDays> MonthX{};
  double MonthMin = 0, MonthMax = 0;
  std::array<double, kYearMonths> YearX{};  // month positions (MonthMarkText)
  double YearMin = 0, YearMax = 0;
};
// From the running day's date (its time of day is dropped).
[[nodiscard]] TStatDates StatDates(shared::TDateTime statDate);

// Every how many categories a label is shown so that shown labels stand at
// least minDistance pixels apart on an axis width pixels long; 1 shows all,
// count shows the first only (also for a width not yet laid out).
[[nodiscard]] int LabelStep(int count, double width, double minDistance) noexcept;
inline constexpr double kMinLabelDistance = 60;

}  // namespace surpio::desk
