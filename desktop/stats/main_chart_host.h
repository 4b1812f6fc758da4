#pragma once
// TMainChartHost: the real-time chart's view of the main window: its remote
// outputs, its output pages' names, its total power label and the device's
// date items. GUI thread only.

#include "desktop/stats/realtime_chart.h"

namespace surpio::desk {

class TMainForm;

class TMainChartHost final : public TRealtimeChartHost {
 public:
  // window outlives this object.
  explicit TMainChartHost(TMainForm& window) : FWindow(window) {}

  [[nodiscard]] bool RemoteOutputs() const override;
  [[nodiscard]] std::string OutputPageName(std::int32_t i) const override;
  [[nodiscard]] std::string PowerSumCaption() const override;
  [[nodiscard]] std::array<std::int64_t, 3> DeviceDate() const override;

 private:
  TMainForm& FWindow;
};

}  // namespace surpio::desk
