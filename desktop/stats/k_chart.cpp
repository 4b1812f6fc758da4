/*
 * Wraps a Qt chart view so that mouse moves, leaving and double clicks arrive as signals carrying
 * positions in the chart's own coordinates, and offers free routines around Qt Charts series. The
 * get and set routines check the index first, and the setters write only a value or colour that
 * differs. PointHitTest, BarRect with BarHitTest, and PieHitTest turn such a position into the
 * index of a line point, a bar of one set or a pie slice, working from the chart's current plot
 * area.
 */
#include "desktop/stats/k_chart.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace surpio::desk {

// Given to the view at construction: a chart set later would leave the
// view's own first chart behind, unowned.
KChartView::KChartView(QWidget* parent) : QChartView(new QChart(), parent), FChart(chart()) {
  FChart->legend()->hide();
  FChart->setAnimationOptions(QChart::NoAnimation);
  setRenderHint(QPainter::Antialiasing);
  // Tracking is switched on for both the view and its viewport, since the mouse moves reach the
  // viewport; without it MouseMoved would fire only while a button is held.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
}

// Maps view pixels to scene coordinates and then into the chart item's own coordinates, the space
// mapToPosition produces, so hit tests compare like with like.
QPointF KChartView::ToChart(const QPoint& viewPosition) const {
  return FChart->mapFromScene(mapToScene(viewPosition));
}

void KChartView::mouseMoveEvent(QMouseEvent* event) {
  // The base handler runs first, so the view keeps its own mouse handling before the position is
  // reported.
  QChartView::mouseMoveEvent(event);
  emit MouseMoved(ToChart(event->position().toPoint()));
}

void KChartView::leaveEvent(QEvent* event) {
  QChartView::leaveEvent(event);
  emit MouseLeft();
}

void KChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  QChartView::mouseDoubleClickEvent(event);
  emit DoubleClicked(ToChart(event->position().toPoint()));
}

namespace kchart {
namespace {

bool InRange(int i, qsizetype count) { return i >= 0 && i < count; }

// Pixels of a chart position. Far-away points are held to a billion pixels
// so that squared distances stay inside 64 bits.
std::int64_t Pixel(double value) {
  // Example: with each coordinate held within plus or minus 1e9, a difference is at most 2e9, each
  // square at most 4e18 and their sum 8e18, below the int64 limit of about 9.22e18.
  constexpr double kFar = 1e9;
  return static_cast<std::int64_t>(std::nearbyint(std::clamp(value, -kFar, kFar)));
}

std::int64_t Squared(std::int64_t value) { return value * value; }

bool Between(std::int64_t value, std::int64_t a, std::int64_t b) {
  return value >= std::min(a, b) && value <= std::max(a, b);
}

}  // namespace

double GetXValue(const QXYSeries& series, int i) {
  return InRange(i, series.count()) ? series.at(i).x() : 0.0;
}

double GetYValue(const QXYSeries& series, int i) {
  return InRange(i, series.count()) ? series.at(i).y() : 0.0;
}

void SetXValue(QXYSeries& series, int i, double x) {
  if (!InRange(i, series.count())) return;
  const QPointF old = series.at(i);
  // An equal value is not written, so no pointReplaced signal or repaint follows.
  if (old.x() != x) series.replace(i, QPointF(x, old.y()));
}

void SetYValue(QXYSeries& series, int i, double y) {
  if (!InRange(i, series.count())) return;
  const QPointF old = series.at(i);
  if (old.y() != y) series.replace(i, QPointF(old.x(), y));
}

double GetYValue(const QBarSet& set, int i) { return InRange(i, set.count()) ? set.at(i) : 0.0; }

void SetYValue(QBarSet& set, int i, double y) {
  if (InRange(i, set.count()) && set.at(i) != y) set.replace(i, y);
}

void SetPointColor(QXYSeries& series, int i, const QColor& color) {
  if (InRange(i, series.count()))
    series.setPointConfiguration(i, QXYSeries::PointConfiguration::Color, color);
}

void SetPointColor(QPieSeries& series, int i, const QColor& color) {
  if (!InRange(i, series.count())) return;
  QPieSlice* slice = series.slices().at(i);
  if (slice->color() != color) slice->setColor(color);
}

bool SetAxisMax(QValueAxis& axis, double maximum) {
  axis.setMax(maximum);
  return true;
}

void SetChartTitle(QChart& chart, const QString& text) {
  if (chart.title() != text) chart.setTitle(text);
}

// The mouse and every point are rounded to whole pixels, and squared distances are compared
// against radius squared. A point skipped for NaN leaves the last drawn point in place, so the
// segment test spans the gap. Example: last (0,0), point (10,4), mouse (5,3), radius 2: the point
// lies 26 away squared, over 4; the mouse is inside the segment's box and the segment is flat, the
// line's y at x 5 is 4 + round(-5 * 0.4) = 2, so d is 1 and (10,4) is the hit.
int PointHitTest(std::span<const QPointF> points, QPointF mouse, int radius) {
  constexpr std::int64_t kCap = 2147483647;
  if (std::isnan(mouse.x()) || std::isnan(mouse.y())) return -1;
  const std::int64_t mouseX = Pixel(mouse.x());
  const std::int64_t mouseY = Pixel(mouse.y());
  const std::int64_t reach = Squared(radius);
  int result = -1;
  bool previous = false;  // a point before this one was drawn
  std::int64_t lastX = 0;
  std::int64_t lastY = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const QPointF& point = points[i];
    if (std::isnan(point.x()) || std::isnan(point.y())) continue;
    const std::int64_t x = Pixel(point.x());
    const std::int64_t y = Pixel(point.y());
    // d starts as the squared distance to the point itself, held at most 2147483647.
    std::int64_t d = std::min(kCap, Squared(mouseX - x) + Squared(mouseY - y));
    if (d > reach && previous && (lastX != x || lastY != y) && Between(mouseX, lastX, x) &&
        Between(mouseY, lastY, y)) {
      // The distance to the segment, measured along its shorter extent.
      const std::int64_t dx = lastX - x;
      const std::int64_t dy = lastY - y;
      // A flat segment is measured vertically and a steep one horizontally, so the slope used
      // never exceeds 1 in size, and the divisor, dx or dy, cannot be zero because the two points
      // differ.
      if (std::abs(dy) < std::abs(dx)) {
        const double slope = static_cast<double>(dy) / static_cast<double>(dx);
        const auto lineY =
            y + static_cast<std::int64_t>(std::nearbyint(static_cast<double>(mouseX - x) * slope));
        d = std::min(kCap, Squared(mouseY - lineY));
      } else {
        const double slope = static_cast<double>(dx) / static_cast<double>(dy);
        const auto lineX =
            x + static_cast<std::int64_t>(std::nearbyint(static_cast<double>(mouseY - y) * slope));
        d = std::min(kCap, Squared(mouseX - lineX));
      }
    }
    previous = true;
    lastX = x;
    lastY = y;
    if (d <= reach) {
      result = static_cast<int>(i);
      // An exact hit ends the search; otherwise a later point in reach replaces an earlier one.
      if (d == 0) return result;
    }
  }
  return result;
}

int PointHitTest(const QXYSeries& series, QPointF mouse, int radius) {
  QChart* chart = series.chart();
  if (chart == nullptr || !series.isVisible() || series.count() == 0) return -1;
  // The cast only satisfies mapToPosition's non-const series parameter.
  auto* mapped = const_cast<QXYSeries*>(&series);
  std::vector<QPointF> positions;
  positions.reserve(static_cast<std::size_t>(series.count()));
  for (const QPointF& point : series.points()) {
    // NaN points pass through unmapped so the span overload still skips them and indexes stay
    // aligned with the series.
    positions.push_back(std::isnan(point.x()) || std::isnan(point.y())
                            ? point
                            : chart->mapToPosition(point, mapped));
  }
  return PointHitTest(positions, mouse, radius);
}

QRectF BarRect(const QAbstractBarSeries& series, int set, int i) {
  QChart* chart = series.chart();
  if (chart == nullptr || !InRange(set, series.count())) return {};
  const QList<QBarSet*> sets = series.barSets();
  const QBarSet& bars = *sets.at(set);
  if (!InRange(i, bars.count())) return {};
  const double value = bars.at(i);
  if (std::isnan(value)) return {};
  const double width = series.barWidth();
  // x runs in category units: bar i is centred on i and barWidth wide.
  double left = i - width / 2;
  double right = i + width / 2;
  double bottom = 0;
  if (series.type() == QAbstractSeries::SeriesTypeStackedBar) {
    // Positive values stack on the positive ones below them, negative on
    // the negative.
    for (int k = 0; k < set; ++k) {
      const double below = sets.at(k)->count() > i ? sets.at(k)->at(i) : 0.0;
      // Zero counts with the positive values; a set too short for i, or NaN at i, adds nothing.
      if (!std::isnan(below) && (below >= 0) == (value >= 0)) bottom += below;
    }
  } else if (series.type() == QAbstractSeries::SeriesTypeBar) {
    // Example: barWidth 0.6 with 3 sets, set 1 of bar 2: left 1.7, each 0.2, so the bar spans 1.9
    // to 2.1.
    const double each = width / static_cast<double>(series.count());
    left += each * set;
    right = left + each;
  } else {
    // Other bar kinds, such as horizontal or percent series, get an empty rectangle and so are
    // never hit.
    return {};
  }
  auto* mapped = const_cast<QAbstractBarSeries*>(&series);
  const QPointF a = chart->mapToPosition(QPointF(left, bottom), mapped);
  const QPointF b = chart->mapToPosition(QPointF(right, bottom + value), mapped);
  // Normalizing gives a valid rectangle whether the bar grows up or down on screen.
  return QRectF(a, b).normalized();
}

int BarHitTest(const QAbstractBarSeries& series, int set, QPointF position) {
  if (!series.isVisible() || !InRange(set, series.count())) return -1;
  const qsizetype count = series.barSets().at(set)->count();
  for (int i = 0; i < count; ++i)
    if (BarRect(series, set, i).contains(position)) return i;
  return -1;
}

int PieHitTest(const QPieSeries& series, QPointF position) {
  QChart* chart = series.chart();
  if (chart == nullptr || !series.isVisible()) return -1;
  // The pie's centre and radius as the chart lays it out in its plot area.
  const QRectF area = chart->plotArea();
  const QPointF centre(area.left() + area.width() * series.horizontalPosition(),
                       area.top() + area.height() * series.verticalPosition());
  const double full = std::min(area.width(), area.height()) / 2;
  const double dx = position.x() - centre.x();
  const double dy = position.y() - centre.y();
  const double distance = std::hypot(dx, dy);
  // A point beyond the outer radius or inside the hole misses; both sizes are fractions of half
  // the plot area's shorter side.
  if (distance > full * series.pieSize() || distance < full * series.holeSize()) return -1;
  // Degrees clockwise from twelve o'clock, as the slices count them.
  double angle = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
  // Example: a point straight right of the centre gives 90 degrees, one straight below 180, one up
  // and to the left -45, which becomes 315.
  if (angle < 0) angle += 360.0;
  const QList<QPieSlice*> slices = series.slices();
  for (int i = 0; i < slices.size(); ++i) {
    const QPieSlice& slice = *slices.at(i);
    if (slice.angleSpan() <= 0) continue;
    // Adding 720 keeps the difference positive before fmod: angle 10 against a slice starting at
    // 350 gives 380 mod 360 = 20, a hit when the span exceeds 20.
    const double offset = std::fmod(angle - slice.startAngle() + 720.0, 360.0);
    if (offset < slice.angleSpan() || slice.angleSpan() >= 360.0) return i;
  }
  return -1;
}

}  // namespace kchart
}  // namespace surpio::desk
