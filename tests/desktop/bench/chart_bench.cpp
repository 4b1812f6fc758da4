// Real-time chart benchmark (not a test): one DrawChart with every slot
// assigned (four power and three temperature series of 144 points), timed
// over many draws on an offscreen chart tab of the window's size; prints the
// mean and the slowest draw in milliseconds.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "desktop/pages/page_item.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/realtime_chart.h"

namespace {

using namespace surpio::desk;

// Holds count values, all zero at first. The single-value accessors use element 0, and the indexed
// ones need an index below count. The other setters and triggers do nothing, so the chart sees
// only what main writes.
class TMemItem final : public TPageItem {
 public:
  explicit TMemItem(int count) : FValues(static_cast<std::size_t>(count), 0) {}
  const void* Handle() const noexcept override { return this; }
  std::int64_t GetValueAsInt() override { return FValues[0]; }
  void SetValueAsInt(std::int64_t value) override { FValues[0] = value; }
  std::string GetValueAsText() override { return std::to_string(FValues[0]); }
  std::int64_t GetValuesAsInt(std::int32_t index) override {
    return FValues[static_cast<std::size_t>(index)];
  }
  void SetValuesAsInt(std::int32_t index, std::int64_t value) override {
    FValues[static_cast<std::size_t>(index)] = value;
  }
  std::string GetAllValuesAsText() override { return {}; }
  void SetAllValuesAsText(const std::string&) override {}
  void SetValueToWriteAsInt(std::int64_t) override {}
  void ForceUpdate() override {}
  void TriggerRead() override {}
  void SetUsage(std::int32_t) override {}

 private:
  std::vector<std::int64_t> FValues;
};

// Reports no remote outputs, a fixed caption and a fixed device date, so a draw needs no device.
class THost final : public TRealtimeChartHost {
 public:
  bool RemoteOutputs() const override { return false; }
  std::string OutputPageName(std::int32_t) const override { return {}; }
  std::string PowerSumCaption() const override { return "Power sum L1+L2+L3:"; }
  std::array<std::int64_t, 3> DeviceDate() const override { return {2024, 5, 20}; }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The draw count comes from the first argument, 500 without one.
  const int draws = argc > 1 ? std::atoi(argv[1]) : 500;
  QWidget tab;
  tab.resize(1100, 560);
  TRealtimeChart::TControls controls;
  controls.PNChartContainer = new QWidget(&tab);
  // The container has the tab's size; the selector strip below fills its bottom 100 pixels, from y
  // 460.
  controls.PNChartContainer->setGeometry(0, 0, 1100, 560);
  controls.CHPowers = new KChartView(controls.PNChartContainer);
  controls.CHTemperatures = new KChartView(controls.PNChartContainer);
  controls.PNChart = new QWidget(controls.PNChartContainer);
  controls.PNChart->setGeometry(0, 460, 1100, 100);
  controls.CoBChartTimeBase = new QComboBox(controls.PNChart);
  for (int s = 0; s < kChartSlots; ++s) {
    controls.CoBChartSeries[s] = new QComboBox(controls.PNChart);
    controls.LBChartSeries[s] = new QLabel(controls.PNChart);
  }
  controls.TIMain = new QTimer(&tab);
  THost host;
  TRealtimeChart chart(controls, host);
  std::vector<std::unique_ptr<TMemItem>> items;
  const auto make = [&](int count) {
    items.push_back(std::make_unique<TMemItem>(count));
    return items.back().get();
  };
  TRealtimeChart::TItems chartItems;
  chartItems.Period = make(1);
  // Modified, Stamp and DataPtr stay at the constructor's 0 until the draw loop sets the last two.
  chartItems.Period->SetValueAsInt(0);
  chartItems.Modified = make(1);
  chartItems.Stamp = make(1);
  chartItems.DataPtr = make(1);
  for (int s = 0; s < kChartSlots; ++s) {
    chartItems.Index[s] = make(1);
    // Every slot gets index s + 1, so none stays at 0. Slots from 4 on get divisor 1, the first
    // four get 100.
    chartItems.Index[s]->SetValueAsInt(s + 1);
    chartItems.Divisor[s] = make(1);
    chartItems.Divisor[s]->SetValueAsInt(s >= 4 ? 1 : 100);
    chartItems.Values[s] = make(kChartRingLength);
    for (int e = 0; e < kChartRingLength; ++e)
      chartItems.Values[s]->SetValuesAsInt(e, (e * 37 + s * 101) % 900 - 300);
  }
  chart.SetItems(chartItems);
  tab.show();
  // The series are built once the items are set and the tab is shown. The event pass lets layout
  // finish before anything is timed.
  chart.BuildChartSeries();
  QCoreApplication::processEvents();
  std::vector<double> times;
  QElapsedTimer timer;
  for (int i = 0; i < draws; ++i) {
    // Each draw moves the data pointer and the stamp, e.g. i = 61 gives pointer 61 and stamp 1 <<
    // 16 = 65536.
    chartItems.DataPtr->SetValueAsInt(i % kChartRingLength);
    chartItems.Stamp->SetValueAsInt((i % 60) << 16);
    timer.start();
    chart.DrawChart();
    // Only DrawChart lies in the timed span, converted from nanoseconds to milliseconds; the event
    // pass after it is left out.
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    QCoreApplication::processEvents();
  }
  double sum = 0;
  for (double t : times) sum += t;
  // The mean is summed before sorting. The sort then puts the median at size / 2 and the slowest
  // draw at the back.
  std::sort(times.begin(), times.end());
  std::printf(
      "DrawChart, 7 slots x 144 points: mean %.3f ms, median %.3f ms, max %.3f ms over %d draws\n",
      sum / static_cast<double>(times.size()), times[times.size() / 2], times.back(), draws);
  return 0;
}
