/*
 * Implements the real-time chart rules: period and timer lookups, ring arithmetic, slot-to-series
 * planning, the height split between the two charts, the source name list, stamp decoding, point
 * filling and the ring read cycle. Every function is a pure calculation except TChartReadCycle,
 * whose three counters carry state from one timer tick to the next. Queued resets them once a read
 * is sent, and Tick decides when the next read is due. FillChartPoints builds on ChartRingPosition
 * and ChartSlotScale, and ChartAxisMs turns a TDateTime into the milliseconds the time axis
 * counts.
 */
#include "desktop/stats/realtime_chart_rules.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "desktop/shell/items/legacy.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

std::optional<std::int32_t> ChartPeriodSeconds(std::int64_t index) noexcept {
  if (index < 0 || index >= static_cast<std::int64_t>(kChartPeriods.size())) return std::nullopt;
  return kChartPeriods[static_cast<std::size_t>(index)];
}

std::int32_t ChartTimerInterval(std::int64_t index) noexcept {
  const auto seconds = ChartPeriodSeconds(index);
  if (!seconds) return 2000;
  // Example: index 0 (1 s) gives 1000 ms; index 5 (60 s) would give 60000 and is capped at 2000
  // ms.
  return std::min(*seconds * 1000, 2000);
}

std::int32_t ChartRingPosition(std::int64_t pointer, std::int32_t back) noexcept {
  // In C++ the sign of % follows the dividend, so a negative remainder is moved up by the ring
  // length; e.g. pointer 3, back 5: (3 - 5) % 146 = -2, which becomes 144.
  const std::int64_t position = (pointer - back) % kChartRingLength;
  return static_cast<std::int32_t>(position < 0 ? position + kChartRingLength : position);
}

TChartSlotPlan PlanChartSlots(std::span<const std::int64_t, kChartSlots> indexes,
                              std::span<const std::int64_t, kChartSlots> divisors) {
  TChartSlotPlan plan;
  for (int s = 0; s < kChartSlots; ++s) {
    plan.Series[s] = -1;
    plan.Chart[s] = TChartSlotPlan::TChart::None;
    // An index of 0 or below keeps -1 and None and takes no series number, so later slots' series
    // stay contiguous; e.g. indexes 0, 3, 5 with divisors 1, 1, 100 give slot 1 temperature series
    // 0 and slot 2 power series 0.
    if (indexes[s] <= 0) continue;
    if (ChartSlotIsTemperature(divisors[s])) {
      plan.Chart[s] = TChartSlotPlan::TChart::Temperatures;
      plan.Series[s] = plan.Temperatures++;
    } else {
      plan.Chart[s] = TChartSlotPlan::TChart::Powers;
      plan.Series[s] = plan.Powers++;
    }
  }
  return plan;
}

TChartLayout LayoutCharts(std::int32_t containerHeight, std::int32_t panelHeight,
                          std::int32_t powers, std::int32_t temperatures) noexcept {
  TChartLayout layout;
  layout.TemperaturesVisible = temperatures > 0;
  // Powers shows when it has series or when neither chart has any, so an empty tab still shows one
  // chart.
  layout.PowersVisible = powers > 0 || !layout.TemperaturesVisible;
  const std::int32_t height = std::max(0, containerHeight - panelHeight);
  // Integer halving drops an odd pixel; e.g. container 500 and panel 101 leave 399, and each chart
  // gets 199 when both show.
  const std::int32_t half = height / 2;
  layout.PowersTop = 0;
  layout.PowersHeight = layout.TemperaturesVisible ? half : height;
  if (layout.PowersVisible) {
    layout.TemperaturesTop = layout.PowersTop + half;
    layout.TemperaturesHeight = half;
  } else {
    layout.TemperaturesTop = layout.PowersTop;
    layout.TemperaturesHeight = height;
  }
  // The panel goes under the lowest visible chart: below powers only when powers shows alone,
  // otherwise below temperatures.
  layout.PanelTop = layout.PowersVisible && !layout.TemperaturesVisible
                        ? layout.PowersTop + layout.PowersHeight
                        : layout.TemperaturesTop + layout.TemperaturesHeight;
  return layout;
}

std::vector<std::string> BuildChartSourceNames(const TChartSourceTexts& texts,
                                               bool remoteOutputs) {
  std::vector<std::string> names;
  // 18 is the longest list: unassigned, three phases, the sum, input 4 and twelve outputs.
  names.reserve(18);
  names.push_back(texts.Unassigned);
  for (int n = 1; n <= 3; ++n)
    names.push_back(shared::PascalFormat("%s (%s %s%d)", TLegacy::InputName(n), texts.PowerPhase,
                                         texts.PhaseLetter, n));
  names.push_back(texts.PowerSumCaption);
  names.push_back(TLegacy::InputName(4));
  const int outputs = remoteOutputs ? 12 : 6;
  for (int n = 1; n <= outputs; ++n) {
    const std::string& pageName = texts.OutputPageNames[static_cast<std::size_t>(n - 1)];
    // An output without a page name shows its short name alone, not "SSR 1 ()".
    names.push_back(pageName.empty()
                        ? TLegacy::OutputName(n)
                        : shared::PascalFormat("%s (%s)", TLegacy::OutputName(n), pageName));
  }
  return names;
}

shared::TDateTime ChartStampTime(std::int64_t year, std::int64_t month, std::int64_t day,
                                 std::uint32_t stamp, shared::TDateTime now) {
  const std::uint32_t hour = stamp & 0xFF;
  const std::uint32_t minute = (stamp >> 8) & 0xFF;
  const std::uint32_t second = (stamp >> 16) & 0xFF;
  // Any field out of range returns now unchanged, its date included, so the device's date is never
  // paired with the PC's time.
  if (hour >= 24 || minute >= 60 || second >= 60) return now;
  const bool dateValid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                         day <= shared::DaysInMonth(year, static_cast<int>(month));
  // A TDateTime holds days as its whole part and the time of day as its fraction; floor(now) keeps
  // the PC's date at midnight. Example: 12:30:00 adds 45000 / 86400 = 0.520833.
  const double date = dateValid ? static_cast<double>(shared::DateToDays(
                                      year, static_cast<int>(month), static_cast<int>(day)))
                                : std::floor(now);
  return date + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

void FillChartPoints(std::span<TChartPoint, kChartPoints> points, const TChartRingReader& ring,
                     std::int64_t pointer, double newestMs, double stepSeconds,
                     std::int64_t divisor) {
  const double scale = ChartSlotScale(divisor);
  const double stepMs = stepSeconds * 1000.0;
  // Point i goes back i ring places and i steps; e.g. with a step of 5 s, point 2 lies 10000 ms
  // before the newest, and a raw 2345 on a power slot shows as 23.45.
  for (int i = 0; i < kChartPoints; ++i) {
    points[static_cast<std::size_t>(i)] = {
        newestMs - i * stepMs, static_cast<double>(ring(ChartRingPosition(pointer, i))) / scale};
  }
}

void TChartReadCycle::Restart() noexcept {
  FDue = true;
  FCountdown = 0;
  FTicksSinceQueued = 0;
}

bool TChartReadCycle::Tick(bool delivered, std::int64_t periodIndex) noexcept {
  ++FTicksSinceQueued;
  // An index outside the table counts as 2 seconds, which matches the 2000 ms timer interval used
  // for it.
  const std::int64_t periodMs = std::int64_t{ChartPeriodSeconds(periodIndex).value_or(2)} * 1000;
  const std::int64_t intervalMs = ChartTimerInterval(periodIndex);
  // Ceiling division gives the ticks per period; e.g. 300 s at 2000 ms is 150 ticks, and 1 s at
  // 1000 ms is 1 tick.
  const std::int64_t periodTicks = std::max<std::int64_t>(1, (periodMs + intervalMs - 1) / intervalMs);
  if (delivered && FTicksSinceQueued >= periodTicks) FDue = true;
  // The countdown runs only after Queued; if it reaches zero without a delivery, the read is due
  // again. FDue stays true until Queued clears it.
  if (FCountdown > 0 && --FCountdown == 0 && !delivered) FDue = true;
  return FDue;
}

void TChartReadCycle::Queued() noexcept {
  FDue = false;
  FCountdown = kRetryTicks;
  FTicksSinceQueued = 0;
}

double ChartAxisMs(shared::TDateTime time) {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  const double days = std::floor(time);
  shared::DaysToDate(static_cast<std::int64_t>(days), year, month, day);
  // The day's fraction is rounded to whole milliseconds; the QDateTime built from a date and a
  // time counts as local time, so the result includes the local offset.
  const auto msOfDay = static_cast<int>(std::llround((time - days) * 86400000.0));
  const QDateTime local(QDate(static_cast<int>(year), month, day), QTime(0, 0).addMSecs(msOfDay));
  return static_cast<double>(local.toMSecsSinceEpoch());
}

}  // namespace surpio::desk
