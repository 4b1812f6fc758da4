#pragma once
// TFrmDayChart: the day's charts of one phase group: a consumption pie
// (self-consumption, consumption HT and LT, and the grey rest: the other
// phases' share) and two production bars (produced, surplus). The page sets
// the slice values and bars; RedrawPie brings the pie up to date. Moving
// the mouse over a slice or bar shows its value in a hint. GUI thread only.

#include <QFrame>
#include <QPointer>
#include <array>
#include <string>

#include "desktop/shell/controls/toolkit_colors.h"
#include "desktop/stats/k_chart.h"

class QBarSet;
class QLabel;
class QPieSeries;
class QStackedBarSeries;
class QValueAxis;

namespace surpio::desk {

class TFrmDayChart : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kSlices = 4;  // self-consumption, HT, LT, rest
  static constexpr int kRest = 3;

  explicit TFrmDayChart(QWidget* parent);

  // Titles and slice names from the current texts.
  void LoadLanguage();
  // "L1", "L2", "L3" or "L1+L2+L3"; shown in the title and hints.
  void SetGroupName(const std::string& name) { FGroupName = name; }
  [[nodiscard]] const std::string& GroupName() const noexcept { return FGroupName; }
  // Slice values (i 0 to 3); the pie shows them at the next RedrawPie.
  [[nodiscard]] double GetSlice(int i) const;
  void SetSlice(int i, double value);
  // Production bar 0 (produced) or 1 (surplus).
  [[nodiscard]] double GetBar(int bar) const;
  void SetBar(int bar, double value);
  // The production axis' maximum (shared by the page's four charts).
  void SetProdAxisMax(double maximum);
  [[nodiscard]] double ProdAxisMax() const;
  // Both charts' background.
  void SetChartColour(TColor colour);
  // One slice per positive value, in their colours; a day without any
  // shows one grey full circle.
  void RedrawPie();

  // The mouse handlers of the two charts (chart coordinates).
  void CHConsMouseMove(const QPointF& position);
  void CHProdMouseMove(const QPointF& position);
  void CHConsMouseLeave();

  // The hint window (null until first shown) and its state.
  [[nodiscard]] QLabel* HintWindow() const { return FHint; }
  [[nodiscard]] bool HintShown() const;

  TKChart* CHCons;
  TKChart* CHProd;
  QPieSeries* ConsPie;
  QStackedBarSeries* ProdBars;

 private:
  // Makes the pie and the two bars (once, from the constructor).
  void SetupCharts();
  // Shows the hint of slice or bar index (-1 hides it) at the chart point.
  void ShowHint(TKChart& chart, int index, const std::string& label, double value,
                const QPointF& position);

  int FHintIndex = -1;
  QPointer<QLabel> FHint;
  std::string FGroupName;
  std::string FHintLabel;
  std::array<double, kSlices> FSlices{};
  std::array<QColor, kSlices> FSliceColours;
  std::array<std::string, kSlices> FSliceNames;
  std::array<QBarSet*, 2> FBarSets{};
  QValueAxis* FProdAxis = nullptr;
};

}  // namespace surpio::desk
