/*
 * Draws one phase group's day: a consumption pie, with a narrow stacked-bar production chart
 * beside it, and its own hint label. The constructor places both charts, SetupCharts builds the
 * pie, two bar sets and hidden axes, and LoadLanguage sets the titles. The page writes slice and
 * bar values through the setters. Slices reach the pie only at RedrawPie, while bars change at
 * once. A mouse move on either chart maps the hit back to a slice or bar and shows its value;
 * leaving either chart hides the hint.
 */
#include "desktop/stats/day_chart_frame.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/widgets/chart_styles.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {
namespace {

// The rest slice: the other phases' consumption.
QColor RestColour() { return QColor(128, 128, 128); }
// What an empty pie shows: a value no slice search can miss.
constexpr double kTinySlice = 0.00001;

// Positions and sizes are design units, scaled for the control.
void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(Scaled(control, left), Scaled(control, top), Scaled(control, width),
                       Scaled(control, height));
}

void PrepareChart(QChart& chart, int titlePoints) {
  chart.setMargins(QMargins(0, 0, 0, 0));
  chart.layout()->setContentsMargins(0, 0, 0, 0);
  chart.setBackgroundRoundness(0);
  QFont font = chart.titleFont();
  font.setPointSize(titlePoints);
  font.setBold(true);
  chart.setTitleFont(font);
}

// Slice indices outside 0 to 3 read as zero, and writes to them are ignored.
bool ValidSlice(int i) { return i >= 0 && i < TFrmDayChart::kSlices; }

}  // namespace

TFrmDayChart::TFrmDayChart(QWidget* parent) : QFrame(parent) {
  const auto& colours = Helpers::StatKindColors();
  // Slices take stat-kind colours 2 to 4, matching names 2 to 4 further down, plus a fixed grey
  // for the rest slice, which has an empty name.
  FSliceColours = {colours[2], colours[3], colours[4], RestColour()};
  CHCons = new TKChart(this);
  CHCons->setObjectName(QStringLiteral("CHCons"));
  CHProd = new TKChart(this);
  CHProd->setObjectName(QStringLiteral("CHProd"));
  for (TKChart* chart : {CHCons, CHProd}) chart->SetColorPaletteIndex(kFormPaletteIndex);
  Place(CHCons, 0, 0, 136, 177);
  Place(CHProd, 136, 0, 50, 177);
  SetupCharts();
  const auto& names = Helpers::StatKindNames();
  FSliceNames = {names[2], names[3], names[4], std::string()};
  // The frame's size follows the production chart's right and bottom edges, plus a scaled margin
  // of 5.
  setFixedSize(CHProd->geometry().right() + 1 + Scaled(this, 5),
               CHProd->geometry().bottom() + 1 + Scaled(this, 5));
  LoadLanguage();
}

void TFrmDayChart::SetupCharts() {
  QChart& cons = *CHCons->Chart();
  PrepareChart(cons, 8);
  ConsPie = new QPieSeries();
  ConsPie->setPieSize(0.9);
  cons.addSeries(ConsPie);
  connect(CHCons, &KChartView::MouseMoved, this, &TFrmDayChart::CHConsMouseMove);
  connect(CHCons, &KChartView::MouseLeft, this, &TFrmDayChart::CHConsMouseLeave);

  QChart& prod = *CHProd->Chart();
  // The narrow production chart's title in a smaller font.
  PrepareChart(prod, 6);
  // One set per bar, each non-zero in its own category: two bars in two
  // colours.
  const auto& colours = Helpers::StatKindColors();
  ProdBars = new QStackedBarSeries();
  // Set 0 is produced and set 1 is surplus. Each holds two values, and only the value at its own
  // index is ever set, so each category shows one coloured bar.
  for (std::size_t bar = 0; bar < FBarSets.size(); ++bar) {
    auto* set = new QBarSet(QString());
    set->setColor(colours[bar]);
    set->setBorderColor(colours[bar].darker(130));
    *set << 0.0 << 0.0;
    ProdBars->append(set);
    FBarSets[bar] = set;
  }
  ProdBars->setBarWidth(0.85);
  prod.addSeries(ProdBars);
  auto* categories = new QBarCategoryAxis();
  categories->append({QStringLiteral("1"), QStringLiteral("2")});
  categories->setVisible(false);
  FProdAxis = new QValueAxis();
  // This range holds until SetProdAxisMax changes it.
  FProdAxis->setRange(0, 500);
  FProdAxis->setVisible(false);
  prod.addAxis(categories, Qt::AlignBottom);
  prod.addAxis(FProdAxis, Qt::AlignLeft);
  ProdBars->attachAxis(categories);
  ProdBars->attachAxis(FProdAxis);
  connect(CHProd, &KChartView::MouseMoved, this, &TFrmDayChart::CHProdMouseMove);
  // Leaving the production chart uses the pie's leave handler, because both charts share one hint.
  connect(CHProd, &KChartView::MouseLeft, this, &TFrmDayChart::CHConsMouseLeave);
}

void TFrmDayChart::LoadLanguage() {
  kchart::SetChartTitle(*CHProd->Chart(), QString::fromStdString(Message(TMsg::StatProd)));
  kchart::SetChartTitle(*CHCons->Chart(), QString::fromStdString(shared::PascalFormat(
                                              "%s %s", Message(TMsg::StatCons), FGroupName)));
  const auto& names = Helpers::StatKindNames();
  FSliceNames = {names[2], names[3], names[4], std::string()};
}

double TFrmDayChart::GetSlice(int i) const {
  return ValidSlice(i) ? FSlices[static_cast<std::size_t>(i)] : 0.0;
}

void TFrmDayChart::SetSlice(int i, double value) {
  if (ValidSlice(i)) FSlices[static_cast<std::size_t>(i)] = value;
}

double TFrmDayChart::GetBar(int bar) const {
  if (bar < 0 || bar >= static_cast<int>(FBarSets.size())) return 0.0;
  return kchart::GetYValue(*FBarSets[static_cast<std::size_t>(bar)], bar);
}

void TFrmDayChart::SetBar(int bar, double value) {
  if (bar < 0 || bar >= static_cast<int>(FBarSets.size())) return;
  kchart::SetYValue(*FBarSets[static_cast<std::size_t>(bar)], bar, value);
}

void TFrmDayChart::SetProdAxisMax(double maximum) {
  if (FProdAxis->max() != maximum) kchart::SetAxisMax(*FProdAxis, maximum);
}

double TFrmDayChart::ProdAxisMax() const { return FProdAxis->max(); }

void TFrmDayChart::SetChartColour(TColor colour) {
  for (TKChart* chart : {CHCons, CHProd}) {
    const QColor wanted = ToQColor(colour, chart->palette());
    chart->Chart()->setBackgroundBrush(wanted);
    chart->setBackgroundBrush(wanted);
  }
}

void TFrmDayChart::RedrawPie() {
  // For example, slices {2, 0, 1, 0.5} give three pie slices, coloured with slice colours 0, 2 and
  // 3 in that order.
  int shown = static_cast<int>(
      std::count_if(FSlices.begin(), FSlices.end(), [](double value) { return value > 0; }));
  if (shown == 0) {
    // With no positive value, the rest slice gets a tiny value so the pie shows one grey full
    // circle; that value stays in the slice array until the page overwrites it.
    FSlices[kRest] = kTinySlice;
    shown = 1;
  }
  while (ConsPie->count() > shown) ConsPie->remove(ConsPie->slices().back());
  while (ConsPie->count() < shown) {
    // No outline: a full circle would show its seam.
    auto* slice = new QPieSlice(QString(), 0.0);
    slice->setPen(Qt::NoPen);
    ConsPie->append(slice);
  }
  int next = 0;
  for (std::size_t i = 0; i < FSlices.size(); ++i) {
    if (!(FSlices[i] > 0)) continue;
    QPieSlice* slice = ConsPie->slices().at(next);
    if (slice->value() != FSlices[i]) slice->setValue(FSlices[i]);
    kchart::SetPointColor(*ConsPie, next, FSliceColours[i]);
    ++next;
  }
}

void TFrmDayChart::CHConsMouseMove(const QPointF& position) {
  const int hit = kchart::PieHitTest(*ConsPie, position);
  // The hit counts the slices shown, one per positive value.
  int value = -1;
  // Only positive values count as shown slices. For example, slices {0, 3, 2, 1} with hit 1 give
  // value 2 (consumption LT).
  for (int i = 0, n = -1; i < kSlices && hit >= 0; ++i) {
    if (FSlices[static_cast<std::size_t>(i)] > 0 && ++n == hit) {
      value = i;
      break;
    }
  }
  // The rest slice gets no hint; hovering over it hides the hint, just as a miss does.
  if (value >= 0 && value < kRest) {
    ShowHint(*CHCons, value, FSliceNames[static_cast<std::size_t>(value)],
             FSlices[static_cast<std::size_t>(value)], position);
  } else {
    ShowHint(*CHCons, -1, std::string(), 0.0, position);
  }
}

void TFrmDayChart::CHProdMouseMove(const QPointF& position) {
  int bar = -1;
  // The index a set reports is used as the bar number, because set n has a value only in category
  // n.
  for (int set = 0; set < static_cast<int>(FBarSets.size()) && bar < 0; ++set)
    bar = kchart::BarHitTest(*ProdBars, set, position);
  if (bar >= 0 && bar < static_cast<int>(FBarSets.size())) {
    ShowHint(*CHProd, bar, Helpers::StatKindNames()[static_cast<std::size_t>(bar)], GetBar(bar),
             position);
  } else {
    ShowHint(*CHProd, -1, std::string(), 0.0, position);
  }
}

void TFrmDayChart::CHConsMouseLeave() {
  if (FHint) FHint->hide();
  FHintIndex = -1;
}

bool TFrmDayChart::HintShown() const { return FHint && FHint->isVisible(); }

void TFrmDayChart::ShowHint(TKChart& chart, int index, const std::string& label, double value,
                            const QPointF& position) {
  if (index >= 0) {
    // The hint is rebuilt only when the index or label changes, so moving within one slice leaves
    // it in place.
    if (index != FHintIndex || label != FHintLabel) {
      if (FHint) FHint->hide();
      if (!FHint) {
        FHint = new QLabel(this, Qt::ToolTip);
        FHint->setObjectName(QStringLiteral("DayChartHint"));
        FHint->setMargin(Scaled(this, 3));
      }
      FHint->setText(QString::fromStdString(
          shared::PascalFormat("%s %s %f %s", label, FGroupName, value, Message(TMsg::Kwh))));
      FHint->adjustSize();
      const QPoint at = chart.mapFromScene(chart.Chart()->mapToScene(position));
      // Here the 10-pixel offset is added after mapping into view coordinates, not in chart
      // coordinates.
      FHint->move(chart.mapToGlobal(at + QPoint(10, 10)));
      FHint->show();
    }
  } else if (FHint) {
    FHint->hide();
  }
  // The index and label are recorded on a miss too, so returning to the same slice shows its hint
  // again.
  FHintIndex = index;
  FHintLabel = label;
}

}  // namespace surpio::desk
