#pragma once
// The chart control every chart of the window uses (KChartView, also named
// TKChart), the two series kinds the statistics page tells apart, and plain
// routines that read and write single points and find the point, bar or
// slice under the mouse. Positions are in the chart's own coordinates (those
// of QChart::mapToPosition); the view reports the mouse in them. GUI thread
// only.

#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <memory>
#include <span>

class QAbstractBarSeries;
class QBarSet;
class QPieSeries;
class QValueAxis;
class QXYSeries;

namespace surpio::desk {

// The zoom frame's look of a chart: one pen of its own.
class TKZoom {
 public:
  [[nodiscard]] const QPen& Pen() const noexcept { return FPen; }
  // Copies pen's properties into the own pen.
  void SetPen(const QPen& pen) { FPen = pen; }

 private:
  QPen FPen;
};

class KChartView : public QChartView {
  Q_OBJECT

 public:
  // A chart of its own: legend hidden, no animation, title shown, the
  // mouse followed without a button pressed.
  explicit KChartView(QWidget* parent = nullptr);

  [[nodiscard]] QChart* Chart() const noexcept { return FChart; }
  // The chart's own zoom object; it lives as long as the chart.
  [[nodiscard]] TKZoom& Zoom() const noexcept { return *FZoom; }
  // Copies other's pen into the own Zoom; the own object stays.
  void SetZoom(const TKZoom& other) { FZoom->SetPen(other.Pen()); }
  // A palette number the forms store (13); nothing draws with it.
  [[nodiscard]] std::int32_t ColorPaletteIndex() const noexcept { return FColorPaletteIndex; }
  void SetColorPaletteIndex(std::int32_t index) noexcept { FColorPaletteIndex = index; }
  // A view position in the chart's coordinates.
  [[nodiscard]] QPointF ToChart(const QPoint& viewPosition) const;

 signals:
  void MouseMoved(const QPointF& position);
  void MouseLeft();
  void DoubleClicked(const QPointF& position);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QChart* FChart;
  std::unique_ptr<TKZoom> FZoom = std::make_unique<TKZoom>();
  std::int32_t FColorPaletteIndex = 0;
};

using TKChart = KChartView;

// The ColorPaletteIndex every chart of the forms carries.
inline constexpr std::int32_t kFormPaletteIndex = 13;

// The statistics page's line and bar series, told apart by class; they
// behave exactly like their parents.
class TKFastLineSeries : public QLineSeries {
  Q_OBJECT

 public:
  using QLineSeries::QLineSeries;
};

class TKBarSeries : public QBarSeries {
  Q_OBJECT

 public:
  using QBarSeries::QBarSeries;
};

namespace kchart {

// Point i of a line series; an index outside the series reads 0 and writes
// nothing.
[[nodiscard]] double GetXValue(const QXYSeries& series, int i);
[[nodiscard]] double GetYValue(const QXYSeries& series, int i);
void SetXValue(QXYSeries& series, int i, double x);
void SetYValue(QXYSeries& series, int i, double y);
// Bar i of a bar set.
[[nodiscard]] double GetYValue(const QBarSet& set, int i);
void SetYValue(QBarSet& set, int i, double y);
void SetPointColor(QXYSeries& series, int i, const QColor& color);
// Slice i of a pie.
void SetPointColor(QPieSeries& series, int i, const QColor& color);
// The axis' maximum; its minimum stays. Always true.
bool SetAxisMax(QValueAxis& axis, double maximum);
void SetChartTitle(QChart& chart, const QString& text);

// The point near mouse among points already in chart coordinates, in their
// order (a NaN coordinate marks a point that is skipped): the last point
// within radius wins, unless one lies exactly under the mouse; the mouse on
// the straight line between two points counts for the later one. -1 when
// none is near.
[[nodiscard]] int PointHitTest(std::span<const QPointF> points, QPointF mouse, int radius);
// The same over a line series shown in a chart; -1 for a series that is
// hidden, empty or in no chart.
[[nodiscard]] int PointHitTest(const QXYSeries& series, QPointF mouse, int radius);

// The rectangle of bar i of the series' set (plain and stacked series), in
// chart coordinates; empty for a NaN bar or a series in no chart.
[[nodiscard]] QRectF BarRect(const QAbstractBarSeries& series, int set, int i);
// The first bar of that set that holds position; -1 when none.
[[nodiscard]] int BarHitTest(const QAbstractBarSeries& series, int set, QPointF position);
// The slice under position; -1 when none.
[[nodiscard]] int PieHitTest(const QPieSeries& series, QPointF position);

}  // namespace kchart
}  // namespace surpio::desk
