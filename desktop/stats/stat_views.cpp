// The day, week, month and year views of the statistics page.

#include "desktop/stats/stat_frame.h"

namespace surpio::desk {

void TFrmStat::ShowDayValue(TStatEnergy /*kind*/, int /*group*/, TPageItem& /*item*/,
                            std::int32_t /*divisor*/) {}
void TFrmStat::ShowOutputDayValue(int /*output*/, TPageItem& /*item*/, std::int32_t /*divisor*/) {}
void TFrmStat::ShowInputDayValue(TPageItem& /*item*/, std::int32_t /*divisor*/) {}
void TFrmStat::UpdateProdAxis() {}
void TFrmStat::UpdateSelfSlice(int /*group*/) {}
void TFrmStat::UpdateRestSlices() {}
void TFrmStat::ShowRunningDay() {}
void TFrmStat::ShowStoredDay(int /*day*/) {}
void TFrmStat::RedrawDayCharts() {}
void TFrmStat::ShowHistoryValue(THistoryChart /*chart*/, TStatEnergy /*kind*/, int /*index*/,
                                TPageItem& /*item*/) {}
float TFrmStat::SelfConsumption(double /*produced*/, double /*surplus*/) { return 0; }
void TFrmStat::SetDates() {}
void TFrmStat::ChartDblClick(KChartView* /*chart*/, int /*index*/) {}
void TFrmStat::CaptionPhaseFrames() {}
void TFrmStat::CreateBarSeries(KChartView* /*chart*/, std::span<const int> /*kinds*/,
                               int /*points*/) {}
void TFrmStat::SetUpHistoryCharts() {}
void TFrmStat::CoBStatDayChange(int /*index*/) {}

}  // namespace surpio::desk
