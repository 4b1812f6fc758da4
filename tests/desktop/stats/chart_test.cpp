// The chart control's hit tests: the pure point search, and the bar and
// slice searches checked against what the chart actually draws.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QImage>
#include <QPieSeries>
#include <QPen>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "desktop/stats/k_chart.h"

namespace surpio::desk::test {
namespace {

// A quiet NaN in a point's coordinate; the cases expect such a point to be skipped, with the line
// running from the previous drawable point to the next.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ChartZoom, SettingZoomCopiesThePenIntoTheChartsOwnZoom) {
  KChartView chart;
  // The address of the chart's own zoom, kept to check that SetZoom copies into that object
  // instead of replacing it.
  TKZoom* own = &chart.Zoom();
  QPen pen(QColor(200, 10, 30), 3, Qt::DashLine, Qt::FlatCap, Qt::BevelJoin);
  {
    TKZoom other;
    other.SetPen(pen);
    chart.SetZoom(other);
  }  // the other zoom is gone; the chart keeps what it copied
  EXPECT_EQ(&chart.Zoom(), own);
  EXPECT_EQ(chart.Zoom().Pen(), pen);
  // Zoom's pen is its own: a later change of the given pen does not reach it.
  TKZoom zoom;
  zoom.SetPen(pen);
  // QPen is a value type, so widening it after SetPen must leave the zoom's copy at width 3.
  pen.setWidth(7);
  EXPECT_EQ(zoom.Pen().width(), 3);
  // Handing the chart its own zoom must leave the same object in place with its dashed pen intact.
  chart.SetZoom(chart.Zoom());
  EXPECT_EQ(&chart.Zoom(), own);
  EXPECT_EQ(chart.Zoom().Pen().style(), Qt::DashLine);
}

// PointHitTest returns the hit point's index or -1. Among points within the radius the last wins,
// unless one lies exactly under the mouse, which returns at once. A segment between neighbours
// counts as a hit on its later point, but only inside the segment's bounding box. In the "beside
// the line" case the line through (0,100) and (200,0) is at y 50 under x 100, so the mouse at y 60
// lies about 8.9 px from it, beyond radius 3.
TEST(ChartPointHitTest, FindsTheLastNearPointUnlessOneIsHitExactly) {
  struct TCase {
    const char* What;
    std::vector<QPointF> Points;
    QPointF Mouse;
    int Radius;
    int Expected;
  };
  // 46,341² is 2,147,488,281, just past the 32-bit signed range. The large cases therefore need
  // squared distances no int holds: the mouse at (50000, 30000) is 50,000 px from the segment on x
  // = 0.
  const std::vector<TCase> cases = {
      {"no points", {}, {5, 5}, 3, -1},
      {"all beyond the radius", {{0, 0}, {100, 100}, {200, 0}}, {50, 0}, 4, -1},
      {"two within: the later", {{10, 10}, {12, 10}, {300, 300}}, {11, 11}, 3, 1},
      {"exact hit returns at once", {{10, 10}, {12, 10}, {13, 10}}, {10, 10}, 5, 0},
      {"on the line between far points: the later", {{0, 100}, {200, 0}}, {100, 50}, 3, 1},
      {"steep line, measured across", {{100, 0}, {110, 400}}, {105, 200}, 2, 1},
      {"near the line but outside the segment's box", {{0, 0}, {200, 0}}, {250, 1}, 3, -1},
      {"beside the line beyond the radius", {{0, 100}, {200, 0}}, {100, 60}, 3, -1},
      {"NaN points are skipped", {{10, 10}, {kNaN, 10}, {10, kNaN}}, {10, 12}, 3, 0},
      {"the line joins across a NaN point", {{0, 0}, {kNaN, 5}, {100, 10}}, {50, 6}, 2, 2},
      {"a NaN first point draws no line from the corner", {{kNaN, 0}, {100, 100}}, {50, 50}, 2, -1},
      {"distances past 46,341 px do not overflow", {{0, 0}, {0, 70000}}, {50000, 30000}, 3, -1},
      {"a radius past 46,341 px still reaches", {{0, 0}}, {50000, 0}, 50000, 0},
      {"far off the image", {{1e15, -1e15}, {3, 3}}, {3, 4}, 1, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(kchart::PointHitTest(c.Points, c.Mouse, c.Radius), c.Expected) << c.What;
}

// A shown chart, laid out, whose drawing the test can look at.
class ChartView : public ::testing::Test {
 protected:
  void SetUp() override { View.resize(400, 300); }
  // Shows the view and runs pending events so the chart lays itself out; each test calls it after
  // building its series and before reading any bar rectangle or pixel.
  void Settle() {
    View.show();
    QApplication::processEvents();
  }
  // Maps a point from chart item coordinates to the scene, then to view pixels, and reads it from
  // a fresh grab, so a test sees the colour actually painted there.
  QColor Drawn(QPointF chartPosition) {
    const QImage image = View.grab().toImage();
    const QPoint at = View.mapFromScene(View.Chart()->mapToScene(chartPosition));
    return image.pixelColor(at);
  }
  QChart& Chart() { return *View.Chart(); }

  KChartView View;
};

// Each set uses one colour for fill and border, so the centre pixel of any of its bars must be
// that colour.
TEST_F(ChartView, BarRectanglesAreWhereTheBarsAreDrawn) {
  auto* series = new TKBarSeries();
  const std::vector<QColor> colors = {QColor(200, 0, 0), QColor(0, 150, 0), QColor(0, 0, 220)};
  // Set k holds 3 + k, 5 and 2 in categories a, b and c, except set 1, whose middle value is 0.
  for (int k = 0; k < 3; ++k) {
    auto* set = new QBarSet(QString::number(k));
    set->setColor(colors[k]);
    set->setBorderColor(colors[k]);
    // Qt refuses NaN values; a zero bar stands in for a bar without area.
    *set << 3.0 + k << (k == 1 ? 0.0 : 5.0) << 2.0;
    series->append(set);
  }
  Chart().addSeries(series);
  auto* categories = new QBarCategoryAxis();
  categories->append({"a", "b", "c"});
  auto* values = new QValueAxis();
  values->setRange(0, 10);
  Chart().addAxis(categories, Qt::AlignBottom);
  Chart().addAxis(values, Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  Settle();

  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) {
      const QRectF bar = kchart::BarRect(*series, k, i);
      // Set 1's zero value in category b must give an empty rectangle.
      if (k == 1 && i == 1) {
        EXPECT_TRUE(bar.isEmpty());
        continue;
      }
      ASSERT_FALSE(bar.isEmpty()) << k << " " << i;
      EXPECT_EQ(Drawn(bar.center()), colors[k]) << k << " " << i;
      EXPECT_EQ(kchart::BarHitTest(*series, k, bar.center()), i) << k << " " << i;
    }
  }
  // The zero bar's place hits nothing of its set.
  const QRectF left = kchart::BarRect(*series, 0, 1);
  const QRectF right = kchart::BarRect(*series, 2, 1);
  // Halfway between the category-b bars of sets 0 and 2, 2 px above their bottom edge: where set
  // 1's zero bar would stand.
  const QPointF gap((left.right() + right.left()) / 2, left.bottom() - 2);
  EXPECT_EQ(kchart::BarHitTest(*series, 1, gap), -1);
  // Once the series is hidden no bar is hit, even at the centre of one that was drawn.
  series->hide();
  EXPECT_EQ(kchart::BarHitTest(*series, 0, left.center()), -1);
}

TEST_F(ChartView, StackedBarsEachInTheirOwnCategory) {
  // The day chart's production bars: one set per bar, each non-zero in its
  // own category, so the two bars take two colours.
  auto* series = new QStackedBarSeries();
  auto* produced = new QBarSet("p");
  auto* surplus = new QBarSet("s");
  produced->setColor(Qt::darkYellow);
  surplus->setColor(Qt::darkCyan);
  *produced << 4 << 0;
  *surplus << 0 << 2;
  series->append(produced);
  series->append(surplus);
  series->setBarWidth(0.85);
  Chart().addSeries(series);
  auto* values = new QValueAxis();
  values->setRange(0, 5);
  Chart().addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
  Settle();

  const QRectF first = kchart::BarRect(*series, 0, 0);
  const QRectF second = kchart::BarRect(*series, 1, 1);
  EXPECT_EQ(Drawn(first.center()), QColor(Qt::darkYellow));
  EXPECT_EQ(Drawn(second.center()), QColor(Qt::darkCyan));
  // On the 0..5 axis the first bar spans 4 units and the second 2, so the first is twice as tall
  // within 2 px.
  EXPECT_NEAR(first.height(), 2 * second.height(), 2);
  EXPECT_EQ(kchart::BarHitTest(*series, 0, first.center()), 0);
  EXPECT_EQ(kchart::BarHitTest(*series, 1, second.center()), 1);
  // The zero bars have no area.
  EXPECT_EQ(kchart::BarHitTest(*series, 1, first.center()), -1);
  EXPECT_EQ(kchart::BarHitTest(*series, 0, second.center()), -1);
}

TEST_F(ChartView, PieSlicesAreFoundWhereTheyAreDrawn) {
  auto* pie = new QPieSeries();
  const std::vector<QColor> colors = {QColor(220, 0, 0), QColor(0, 160, 0), QColor(0, 0, 200)};
  for (int i = 0; i < 3; ++i) pie->append(QString::number(i), 1.0 + i)->setColor(colors[i]);
  Chart().addSeries(pie);
  Settle();

  const QRectF area = Chart().plotArea();
  const QPointF centre = area.center();
  // The drawn pie's radius: half the plot area's shorter side, scaled by the series' pie size.
  const double radius = std::min(area.width(), area.height()) / 2 * pie->pieSize();
  for (int i = 0; i < 3; ++i) {
    const QPieSlice& slice = *pie->slices().at(i);
    // Qt measures slice angles in degrees clockwise from twelve o'clock, hence sine for x and
    // minus cosine for y. Values 1, 2 and 3 span 60°, 120° and 180°, and half the radius along the
    // middle angle lies inside each slice.
    const double angle = (slice.startAngle() + slice.angleSpan() / 2) * std::numbers::pi / 180;
    const QPointF inside(centre.x() + radius / 2 * std::sin(angle),
                         centre.y() - radius / 2 * std::cos(angle));
    EXPECT_EQ(Drawn(inside), colors[i]) << i;
    EXPECT_EQ(kchart::PieHitTest(*pie, inside), i);
  }
  EXPECT_EQ(kchart::PieHitTest(*pie, QPointF(centre.x() + radius + 3, centre.y())), -1);

  // A single slice is the full circle.
  pie->clear();
  pie->append("all", 0.00001);
  // A lone slice spans the whole circle even with a tiny value, so a point left of the centre
  // still finds it.
  EXPECT_EQ(kchart::PieHitTest(*pie, QPointF(centre.x() - radius / 2, centre.y() + 1)), 0);
}

TEST_F(ChartView, LineSeriesPointsAreSearchedWhereTheyAreDrawn) {
  auto* series = new TKFastLineSeries();
  *series << QPointF(0, 0) << QPointF(5, 10) << QPointF(10, 0);
  Chart().addSeries(series);
  Chart().createDefaultAxes();
  Settle();

  // The view position of the peak (5, 10); the lines fall away from it on both sides.
  const QPointF top = Chart().mapToPosition(QPointF(5, 10), series);
  // Beside the top, off both lines.
  EXPECT_EQ(kchart::PointHitTest(*series, top + QPointF(-1, -1), 3), 1);
  // Just below it on the way down: the later point's line.
  EXPECT_EQ(kchart::PointHitTest(*series, top + QPointF(1, 1), 3), 2);
  series->hide();
  EXPECT_EQ(kchart::PointHitTest(*series, top, 3), -1);
}

}  // namespace
}  // namespace surpio::desk::test
