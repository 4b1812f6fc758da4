#pragma once
// TChartHints: the value under the mouse for every chart of the statistics
// page. Over a bar it shows the statistic kind and its kWh; over a line
// point (within 2 pixels) the source's name and its kW or °C. The hint sits
// 10 pixels right of and below the point and stays unchanged while the same
// point is hit. GUI thread only.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace surpio::desk {

class KChartView;

class TChartHints : public QObject {
  Q_OBJECT

 public:
  // sourceNames: the real-time chart's source list (it outlives this object
  // and may change); temperatures: the chart whose lines are in °C (the
  // other line charts are in kW).
  TChartHints(const std::vector<std::string>& sourceNames, const KChartView* temperatures,
              QObject* parent = nullptr);
  ~TChartHints() override;

  // Follows the mouse over chart.
  void Attach(KChartView& chart);

  void ChartMouseEnter();
  void ChartMouseLeave();
  // position in the chart's coordinates.
  void ChartMouseMove(KChartView& chart, QPointF position);
  void ShowChartHint(KChartView& chart, QPointF position);

  // The hint window; null until the first hint.
  [[nodiscard]] QLabel* Hint() const noexcept { return FHint; }
  [[nodiscard]] int HintIndex() const noexcept { return FHintIndex; }
  [[nodiscard]] bool HintActive() const noexcept { return FHintActive; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HideHint();

  const std::vector<std::string>& FSourceNames;
  const KChartView* FTemperatures;
  QLabel* FHint = nullptr;
  int FHintIndex = -1;
  QPointer<QObject> FHintSeries;
  bool FHintActive = false;
};

}  // namespace surpio::desk
