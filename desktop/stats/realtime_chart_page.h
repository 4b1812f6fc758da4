#pragma once
// Puts the real-time chart into the statistics page: the chart tab's
// charts, series, axes and control panel, the page's chart hooks (draw after
// a ring read, rebuild after a read or an opened file, store, defaults,
// language), the ring read cycle of the page timer, and the hints of every
// chart of the page. What it makes lives as the page's children. GUI thread
// only.

#include <memory>

namespace surpio::desk {

class TChartHints;
class TChartReadCycle;
class TFrmStat;
class TRealtimeChart;
class TRealtimeChartHost;

// The page's chart objects; null before InstallRealtimeChart.
struct TRealtimeChartParts {
  TRealtimeChart* Chart = nullptr;
  TChartHints* Hints = nullptr;
  TChartReadCycle* ReadCycle = nullptr;
};

// host tells the chart about the window; the page keeps it.
TRealtimeChartParts InstallRealtimeChart(TFrmStat& page, std::unique_ptr<TRealtimeChartHost> host);

// The parts installed on page (all null when none are).
[[nodiscard]] TRealtimeChartParts RealtimeChartOf(const TFrmStat& page);

}  // namespace surpio::desk
