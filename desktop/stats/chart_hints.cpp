/*
 * Shows a tooltip label with the value under the mouse on the statistics charts. Attach installs
 * an event filter for the mouse entering the chart and connects the chart's move and leave
 * signals. Entering turns hints on; leaving hides the label and turns them off. Each move while
 * hints are on hit-tests the chart's series. One label, made on the first hit, serves every
 * attached chart and is rebuilt only when the hit series or index changes.
 */
#include "desktop/stats/chart_hints.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QVariant>
#include <QXYSeries>

#include "desktop/binding/message_lookup.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/realtime_chart.h"
#include "desktop/stats/stat_view_rules.h"
#include "desktop/widgets/chart_styles.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

constexpr int kPointRadius = 2;
constexpr int kHintOffset = 10;

// The first point found under the mouse: its owning object, index, label, unit and value; Index -1
// means no hit.
struct THit {
  QObject* Series = nullptr;
  int Index = -1;
  std::string Label;
  std::string Unit;
  double Value = 0;
};

// The name of the statistic kind a bar set shows, as the language names it
// now (the set's own label keeps the name of its creation); empty for a set
// of no kind.
std::string BarLabel(const QBarSet& set) {
  bool isKind = false;
  // A set whose kind property is not an integer, or whose kind lies outside the names list, gets
  // an empty label.
  const int kind = set.property(kBarSetKindProperty).toInt(&isKind);
  const auto& names = Helpers::StatKindNames();
  return isKind && kind >= 0 && kind < static_cast<int>(names.size())
             ? names[static_cast<std::size_t>(kind)]
             : std::string();
}

}  // namespace

TChartHints::TChartHints(const std::vector<std::string>& sourceNames,
                         const KChartView* temperatures, QObject* parent)
    : QObject(parent), FSourceNames(sourceNames), FTemperatures(temperatures) {}

// The label is made without a parent, so this destructor is what deletes it.
TChartHints::~TChartHints() { delete FHint; }

void TChartHints::Attach(KChartView& chart) {
  chart.installEventFilter(this);
  connect(&chart, &KChartView::MouseMoved, this,
          [this, view = &chart](const QPointF& position) { ChartMouseMove(*view, position); });
  connect(&chart, &KChartView::MouseLeft, this, [this] { ChartMouseLeave(); });
}

bool TChartHints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) ChartMouseEnter();
  // Only Enter is acted on, and the event is passed on unchanged, so the chart still receives it.
  return QObject::eventFilter(watched, event);
}

void TChartHints::ChartMouseEnter() { FHintActive = true; }

void TChartHints::ChartMouseLeave() {
  if (FHint != nullptr) HideHint();
  FHintActive = false;
}

void TChartHints::ChartMouseMove(KChartView& chart, QPointF position) {
  if (FHintActive) ShowChartHint(chart, position);
}

void TChartHints::HideHint() {
  FHint->hide();
  FHintIndex = -1;
  FHintSeries = nullptr;
}

void TChartHints::ShowChartHint(KChartView& chart, QPointF position) {
  THit hit;
  // Series are tested in the chart's order, and the first hit ends the search.
  for (QAbstractSeries* series : chart.Chart()->series()) {
    if (auto* bars = qobject_cast<TKBarSeries*>(series)) {
      const QList<QBarSet*> sets = bars->barSets();
      for (int set = 0; set < sets.size() && hit.Index < 0; ++set) {
        const int i = kchart::BarHitTest(*bars, set, position);
        if (i < 0) continue;
        // One object per bar: the set, so bars of two kinds at the same
        // index are told apart.
        hit = {sets[set], i, BarLabel(*sets[set]), MessageText("kwh", "kWh"),
               sets[set]->at(i)};
      }
    } else if (auto* line = qobject_cast<TKFastLineSeries*>(series)) {
      const int i = kchart::PointHitTest(*line, position, kPointRadius);
      if (i >= 0) {
        const int source = ChartSeriesSource(*line);
        std::string unit;
        // Source 0 gets no unit, so its hint shows the label alone.
        if (source != 0)
          unit = &chart == FTemperatures ? MessageText("deg_celsius", "\u00B0C")
                                         : MessageText("kw", "kW");
        std::string label = source >= 0 && source < static_cast<int>(FSourceNames.size())
                                ? FSourceNames[static_cast<std::size_t>(source)]
                                : std::string();
        hit = {line, i, std::move(label), std::move(unit), line->at(i).y()};
      }
    }
    if (hit.Index >= 0) break;
  }
  if (hit.Index < 0) {
    if (FHint != nullptr) HideHint();
    return;
  }
  // The same series and index as the shown hint leave the label untouched, so small moves within
  // one point do not redraw it.
  if (hit.Index == FHintIndex && hit.Series == FHintSeries) return;
  if (FHint == nullptr) {
    FHint = new QLabel(nullptr, Qt::ToolTip);
    FHint->setObjectName(QStringLiteral("ChartHint"));
    FHint->setMargin(3);
  }
  FHint->hide();
  const std::string text = hit.Unit.empty()
                               ? hit.Label
                               : shared::PascalFormat("%s %f %s", hit.Label, hit.Value, hit.Unit);
  FHint->setText(QString::fromStdString(text));
  FHint->adjustSize();
  // The offset is added in chart coordinates and then mapped through the scene and the view to the
  // screen, because the label is a top-level window.
  const QPointF scene = chart.Chart()->mapToScene(position + QPointF(kHintOffset, kHintOffset));
  FHint->move(chart.mapToGlobal(chart.mapFromScene(scene)));
  FHint->show();
  FHintIndex = hit.Index;
  FHintSeries = hit.Series;
}

}  // namespace surpio::desk
