#pragma once
// The real-time chart's rules as plain data: the period table, the source
// list, which chart and series each slot goes to, how the two charts share
// the tab's height, the points drawn from a slot's ring, and the time of its
// newest sample. The statistics page applies them to its controls; the chart
// export uses the same period, ring and time rules, so its file and the
// chart agree.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/base/date_time.h"

namespace surpio::desk {

inline constexpr int kChartSlots = 7;
// The device samples each slot into a ring of this many values ...
inline constexpr int kChartRingLength = 146;
// ... of which the newest this many are drawn and exported.
inline constexpr int kChartPoints = 144;
inline constexpr std::array<std::int32_t, 9> kChartPeriods = {1, 2, 5, 10, 30, 60, 120, 300, 600};
inline constexpr std::int32_t kDefaultChartPeriodIndex = 5;
// Sources 6 to 11 name outputs 1 to 6, 12 to 17 outputs 7 to 12.
inline constexpr int kChartFirstOutputSource = 6;

// The seconds of a period index; nullopt outside the table.
[[nodiscard]] std::optional<std::int32_t> ChartPeriodSeconds(std::int64_t index) noexcept;
// The page timer's interval: the period's milliseconds, at most 2000; 2000
// for an index outside the table.
[[nodiscard]] std::int32_t ChartTimerInterval(std::int64_t index) noexcept;

// The ring position `back` samples before the one at pointer, wrapping from
// 0 to 145. A pointer outside the ring is first brought into it.
[[nodiscard]] std::int32_t ChartRingPosition(std::int64_t pointer, std::int32_t back) noexcept;

// A slot with a divisor of 1 holds temperatures (tenths of a degree), any
// other divisor powers (hundredths of a kilowatt).
[[nodiscard]] constexpr bool ChartSlotIsTemperature(std::int64_t divisor) noexcept {
  return divisor == 1;
}
[[nodiscard]] constexpr double ChartSlotScale(std::int64_t divisor) noexcept {
  return ChartSlotIsTemperature(divisor) ? 10.0 : 100.0;
}

// Which series of which chart each slot fills.
struct TChartSlotPlan {
  enum class TChart : std::uint8_t { None, Powers, Temperatures };
  std::array<TChart, kChartSlots> Chart{};
  // The series number within its chart; -1 for an unassigned slot.
  std::array<std::int32_t, kChartSlots> Series{};
  std::int32_t Powers = 0;
  std::int32_t Temperatures = 0;
};
// Assigned slots (index above 0) fill their chart's series in slot order.
[[nodiscard]] TChartSlotPlan PlanChartSlots(std::span<const std::int64_t, kChartSlots> indexes,
                                            std::span<const std::int64_t, kChartSlots> divisors);

// The charts' places on the tab: the powers chart on top, the temperatures
// chart below it, the control panel under the lower one.
struct TChartLayout {
  bool PowersVisible = false;
  bool TemperaturesVisible = false;
  std::int32_t PowersTop = 0, PowersHeight = 0;
  std::int32_t TemperaturesTop = 0, TemperaturesHeight = 0;
  std::int32_t PanelTop = 0;
};
// With nothing assigned the empty powers chart shows; a chart alone takes
// the whole height.
[[nodiscard]] TChartLayout LayoutCharts(std::int32_t containerHeight, std::int32_t panelHeight,
                                        std::int32_t powers, std::int32_t temperatures) noexcept;

// What the source list is built from.
struct TChartSourceTexts {
  std::string Unassigned;  // "Unassigned"
  std::string PowerPhase;  // "Power on phase"
  std::string PhaseLetter; // "L"
  // The total power label's caption, its last character (":") dropped.
  std::string PowerSumCaption;
  // The name field of output page i (0 to 11); empty without that page.
  std::array<std::string, 12> OutputPageNames;
};
// Index = source index: 0 unassigned, 1 to 3 the phases, 4 the sum, 5 the FB
// input, 6 to 11 outputs 1 to 6, and with remote outputs 12 to 17 outputs 7
// to 12.
[[nodiscard]] std::vector<std::string> BuildChartSourceNames(const TChartSourceTexts& texts,
                                                             bool remoteOutputs);

// The time of a slot's newest sample: the device's date with the stamp's
// time of day (hour bits 0..7, minute 8..15, second 16..23). The PC's date
// stands in when the device's date is no date; the PC's clock (now) when the
// stamp is no time.
[[nodiscard]] shared::TDateTime ChartStampTime(std::int64_t year, std::int64_t month,
                                               std::int64_t day, std::uint32_t stamp,
                                               shared::TDateTime now);

// One drawn point: x in milliseconds of local time since the Unix epoch (as
// the time axis counts), y in degrees or kilowatts.
struct TChartPoint {
  double X = 0;
  double Y = 0;
};
// Element i of a slot's ring (0 to 145).
using TChartRingReader = std::function<std::int64_t(std::int32_t)>;
// The slot's newest 144 samples, newest first: point i is the element i
// places before the pointer, at newest - i × step seconds, scaled by the
// slot's divisor.
void FillChartPoints(std::span<TChartPoint, kChartPoints> points, const TChartRingReader& ring,
                     std::int64_t pointer, double newestMs, double stepSeconds,
                     std::int64_t divisor);

// When the page timer reads the rings again. A read is due once the last one
// delivered and a chart period has passed since it was queued (at least one
// tick), so a long period does not re-read unchanged samples; a read that
// has not delivered five ticks after it was queued is queued again.
class TChartReadCycle {
 public:
  static constexpr std::int32_t kRetryTicks = 5;

  // A configuration read starts: the next tick may read at once.
  void Restart() noexcept;
  // One timer tick: delivered = the rings' list reports its data received,
  // periodIndex = "StatChartPeriod". True when a read is due.
  [[nodiscard]] bool Tick(bool delivered, std::int64_t periodIndex) noexcept;
  // The read was queued (only when Tick said it is due and reading is allowed).
  void Queued() noexcept;
  [[nodiscard]] bool Due() const noexcept { return FDue; }

 private:
  bool FDue = false;
  std::int32_t FCountdown = 0;
  std::int32_t FTicksSinceQueued = 0;
};

// A local date-time as the time axis counts it.
[[nodiscard]] double ChartAxisMs(shared::TDateTime time);

}  // namespace surpio::desk
