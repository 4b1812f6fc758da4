// The day, week, month and year views of the statistics page: how the day
// and history items reach the phase frames, the day charts and the bar
// charts, and the date axes of the history charts.

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QValueAxis>
#include <algorithm>

#include "desktop/binding/value_forms.h"
#include "desktop/shell/controls/toolkit_colors.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/stats/day_chart_frame.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/stats/stat_view_rules.h"
#include "desktop/widgets/chart_styles.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// The category texts of a history chart before thinning.
constexpr const char* kLabelsProperty = "fullLabels";
// The label step the categories were thinned with.
constexpr const char* kStepProperty = "labelStep";
// Room a date axis label needs besides its text: the axis' padding either
// side and the text item's margins.
constexpr double kLabelPadding = 2 * 5 + 4;

// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Only red, green and blue are kept; the colour's alpha is dropped.
TColor ToTColor(const QColor& colour) {
  return RgbColor(colour.red(), colour.green(), colour.blue());
}

// The colour of statistic kind k in the edits' encoding.
TColor KindColour(int kind) { return ToTColor(Helpers::StatKindColors().at(kind)); }

// How the views show the storage energies as statistic kinds.
int KindOf(TStatEnergy energy) {
  // Each storage energy has its own kind. A value outside the four enumerators leaves the switch
  // and is shown as produced.
  switch (energy) {
    case seSurplus:
      return kKindSurplus;
    case seConsHT:
      return kKindConsHT;
    case seConsLT:
      return kKindConsLT;
    case seProd:
      return kKindProduced;
  }
  return kKindProduced;
}

// Returns the first series of the chart that is a QBarSeries, or null for a null chart or one
// without bars; every helper below finds its series this way.
QBarSeries* BarSeriesOf(KChartView* chart) {
  if (chart == nullptr) return nullptr;
  for (QAbstractSeries* series : chart->Chart()->series()) {
    if (auto* bars = qobject_cast<QBarSeries*>(series)) return bars;
  }
  return nullptr;
}

// Takes the first horizontal axis and gives null unless it is a QCategoryAxis, the type
// CreateBarSeries adds.
QCategoryAxis* DateAxisOf(KChartView* chart) {
  if (chart == nullptr) return nullptr;
  const auto axes = chart->Chart()->axes(Qt::Horizontal);
  return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
}

// Takes the first vertical axis and gives null unless it is a QValueAxis.
QValueAxis* ValueAxisOf(KChartView* chart) {
  if (chart == nullptr) return nullptr;
  const auto axes = chart->Chart()->axes(Qt::Vertical);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

// Sets point index of the chart's bar set of that kind; false without one.
bool SetKindValue(KChartView* chart, int kind, int index, double value) {
  // Sets are matched by the kind CreateBarSeries stored in their kBarSetKindProperty. The first
  // match decides, so an out-of-range index returns false without trying later sets.
  QBarSeries* series = BarSeriesOf(chart);
  if (series == nullptr) return false;
  for (QBarSet* set : series->barSets()) {
    if (set->property(kBarSetKindProperty).toInt() != kind) continue;
    if (index < 0 || index >= set->count()) return false;
    // Only a changed value is written, so repeating a value causes no replace.
    if (set->at(index) != value) set->replace(index, value);
    return true;
  }
  return false;
}

// The first bar under position, the chart's sets tried in order; -1 when
// none.
int BarIndexAt(KChartView* chart, const QPointF& position) {
  // Sets are tested in series order with kchart::BarHitTest, and the index from the first set that
  // reports a hit is returned.
  const QBarSeries* series = BarSeriesOf(chart);
  if (series == nullptr) return -1;
  for (int set = 0; set < series->count(); ++set) {
    const int index = kchart::BarHitTest(*series, set, position);
    if (index >= 0) return index;
  }
  return -1;
}

// The value axis runs from 0 to a round number above the chart's values.
void FitValueAxis(KChartView* chart) {
  QBarSeries* series = BarSeriesOf(chart);
  QValueAxis* axis = ValueAxisOf(chart);
  if (series == nullptr || axis == nullptr) return;
  // Starting at 0 keeps negative values from moving the axis below 0. A chart of zeros gets
  // NiceAxisTop(0), the same top CreateBarSeries starts with.
  double largest = 0;
  for (const QBarSet* set : series->barSets()) {
    for (int i = 0; i < set->count(); ++i) largest = std::max(largest, set->at(i));
  }
  const double top = NiceAxisTop(largest);
  // An axis already fitted is left alone, so fitting twice costs nothing.
  if (axis->min() == 0 && axis->max() == top) return;
  axis->setRange(0, top);
  axis->setTickCount(NiceAxisTicks(top));
}

// Shows every step-th label from the newest on, so that shown labels stand
// far enough apart. A label stands under its bar group (group i at x = i);
// the axis gives each shown label the room of its neighbours, where a bar
// category axis would cut every label down to one group's width.
void ThinCategoryLabels(KChartView* chart) {
  QCategoryAxis* axis = DateAxisOf(chart);
  if (axis == nullptr) return;
  // These are the texts SetCategoryLabels stored. On an axis without them the list is empty and no
  // label is appended.
  const QStringList full = axis->property(kLabelsProperty).toStringList();
  // The axis gives each label an even share of its width, one share more
  // than it shows labels, less padding either side, and cuts a longer label
  // short: show so few that the widest stands whole.
  const QFontMetricsF metrics(axis->labelsFont());
  double widest = 0;
  for (const QString& label : full) widest = std::max(widest, metrics.horizontalAdvance(label));
  const auto count = static_cast<int>(full.size());
  const double width = chart->Chart()->plotArea().width();
  // LabelStep gives a first step from the label count, the plot width and the room each label
  // needs: its widest text plus padding, but at least kMinLabelDistance.
  int step = LabelStep(count, width, std::max(kMinLabelDistance, widest + kLabelPadding));
  while (step < count && width / ((count + step - 1) / step + 2) - kLabelPadding < widest) ++step;
  // An unchanged step means the axis already shows the right labels, so a resize that keeps the
  // step does no work.
  if (axis->property(kStepProperty).toInt() == step) return;
  axis->setProperty(kStepProperty, step);
  // Every shown label is removed before the thinned set is appended, so no label is left over from
  // an earlier step.
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
  // Entries 0, step, 2·step and so on are appended, each at the x of its bar group. With step 4
  // and 31 labels these are groups 0, 4, …, 28.
  for (int i = 0; i < full.size(); i += step) axis->append(full.at(i), i);
  // Start and range are set after the appends, so group i spans i − 0.5 to i + 0.5, the same
  // layout CreateBarSeries gives the axis.
  axis->setStartValue(-0.5);
  axis->setRange(-0.5, full.size() - 0.5);
}

void SetCategoryLabels(KChartView* chart, const std::vector<std::string>& labels) {
  QCategoryAxis* axis = DateAxisOf(chart);
  if (axis == nullptr) return;
  QStringList full;
  for (const std::string& label : labels) full.append(Q(label));
  // Identical texts return early, so repeated SetDates calls neither reset the step nor re-thin.
  if (axis->property(kLabelsProperty).toStringList() == full) return;
  axis->setProperty(kLabelsProperty, full);
  // Clearing the stored step makes the step check in ThinCategoryLabels fail for any positive
  // step, so the new texts are appended.
  axis->setProperty(kStepProperty, 0);
  ThinCategoryLabels(chart);
}

}  // namespace

// ---- Day tab -------------------------------------------------------------------------------

void TFrmStat::ShowDayValue(TStatEnergy kind, int group, TPageItem& item, std::int32_t divisor) {
  // A zero divisor is turned away before any scaling.
  if (group < 0 || group >= kStatGroups || divisor == 0) return;
  TFrmPhaseStat* phase = FPhaseStats.at(group);
  TFrmDayChart* chart = FDayCharts.at(group);
  if (phase == nullptr || chart == nullptr) return;
  const std::int64_t value = item.GetValueAsInt();
  // Charts get the item's integer scaled by divisor and rounded, while the edit shows the item
  // through ShowScaledEnergyItem.
  const double rounded = Helpers::RoundHundredths(static_cast<double>(value), divisor);
  // Production and surplus fill bars 0 and 1. Either one refits the shared production axis and
  // recomputes this group's self slice from both bars. Every kind then recomputes the rest slices,
  // because each depends on all the consumption slices.
  switch (kind) {
    case seSurplus:
      ShowScaledEnergyItem(phase->EDSurplus, item, divisor, KindColour(kKindSurplus));
      chart->SetBar(1, rounded);
      UpdateProdAxis();
      UpdateSelfSlice(group);
      UpdateRestSlices();
      break;
    case seConsHT:
      ShowScaledEnergyItem(phase->EDConsHT, item, divisor, KindColour(kKindConsHT));
      chart->SetSlice(kSliceConsHT, rounded);
      UpdateRestSlices();
      break;
    case seConsLT:
      ShowScaledEnergyItem(phase->EDConsLT, item, divisor, KindColour(kKindConsLT));
      chart->SetSlice(kSliceConsLT, rounded);
      UpdateRestSlices();
      break;
    case seProd:
      ShowScaledEnergyItem(phase->EDProd, item, divisor, KindColour(kKindProduced));
      chart->SetBar(0, rounded);
      UpdateProdAxis();
      UpdateSelfSlice(group);
      UpdateRestSlices();
      break;
  }
  // Pies are not redrawn here; the flag lets RedrawDayCharts do it once after a whole day has been
  // shown.
  FDayChartsPending = true;
}

void TFrmStat::ShowOutputDayValue(int output, TPageItem& item, std::int32_t divisor) {
  if (output < 0 || output >= kStatOutputs || FOutDayStats.at(output) == nullptr) return;
  QLineEdit* edit = FOutDayStats.at(output)->EDOut;
  // Stored days go through ShowEnergyItem unscaled, any other non-zero divisor is scaled, and a
  // zero divisor shows nothing.
  if (divisor == kStoredDayDivisor) {
    ShowEnergyItem(edit, item, clRed);
  } else if (divisor != 0) {
    ShowScaledEnergyItem(edit, item, divisor, clRed);
  }
}

void TFrmStat::ShowInputDayValue(TPageItem& item, std::int32_t divisor) {
  // Only the first input frame is filled.
  if (FInDayStats[0] == nullptr) return;
  QLineEdit* edit = FInDayStats[0]->EDIn;
  if (divisor == kStoredDayDivisor) {
    ShowEnergyItem(edit, item, clRed);
  } else if (divisor != 0) {
    ShowScaledEnergyItem(edit, item, divisor, clRed);
  }
}

void TFrmStat::UpdateProdAxis() {
  std::vector<double> bars;
  // Both bars of every present chart are collected; a missing chart adds nothing.
  for (TFrmDayChart* chart : FDayCharts) {
    if (chart == nullptr) continue;
    bars.push_back(chart->GetBar(0));
    bars.push_back(chart->GetBar(1));
  }
  // One scale for the four production charts.
  const double top = ProdAxisMax(bars);
  // Each present chart gets the same maximum, so bars compare across groups.
  for (TFrmDayChart* chart : FDayCharts) {
    if (chart != nullptr) chart->SetProdAxisMax(top);
  }
}

void TFrmStat::UpdateSelfSlice(int group) {
  if (group < 0 || group >= kStatGroups || FDayCharts.at(group) == nullptr) return;
  TFrmDayChart* chart = FDayCharts.at(group);
  // The self slice is worked out from this chart's production bar (0) and surplus bar (1) only.
  chart->SetSlice(kSliceSelf, SelfSlice(chart->GetBar(0), chart->GetBar(1)));
}

void TFrmStat::UpdateRestSlices() {
  std::array<double, kStatGroups> consumption{};
  for (int g = 0; g < kStatGroups; ++g) {
    const TFrmDayChart* chart = FDayCharts.at(g);
    // If any chart is missing, no rest slice changes.
    if (chart == nullptr) return;
    // A group's consumption is its self, HT and LT slices added together.
    consumption.at(g) =
        chart->GetSlice(kSliceSelf) + chart->GetSlice(kSliceConsHT) + chart->GetSlice(kSliceConsLT);
  }
  const std::array<double, 3> rest = RestSlices(consumption);
  // Only the first three charts get a rest slice.
  for (int g = 0; g < 3; ++g) FDayCharts.at(g)->SetSlice(kSliceRest, rest.at(g));
}

void TFrmStat::ShowRunningDay() {
  // Nothing is shown before the main list exists and the items are defined.
  if (!FStatHost.HasMainList() || !FItemsDefined) return;
  for (int g = 0; g < kStatGroups; ++g) {
    for (int k = 0; k < kStatEnergies; ++k) {
      if (FDayItems[g][k] != nullptr)
        ShowDayValue(static_cast<TStatEnergy>(k), g, *FDayItems[g][k], kRunningDayDivisor);
    }
  }
  for (int o = 0; o < kStatOutputs; ++o) {
    if (FDayOutputItems[o] != nullptr)
      ShowOutputDayValue(o, *FDayOutputItems[o], kRunningDayDivisor);
  }
  if (FDayInputItem != nullptr) ShowInputDayValue(*FDayInputItem, kRunningDayDivisor);
  // -1 marks the running day as shown, as opposed to a stored day index.
  FShownDay = -1;
  // Combo entry 0 stands for the running day; stored day d sits at entry d + 1.
  if (CoBStatDay->count() > 0) CoBStatDay->setCurrentIndex(0);
}

void TFrmStat::ShowStoredDay(int day) {
  // day indexes the stored week items, from 0 up to kStatStoredDays − 1.
  if (day < 0 || day >= kStatStoredDays || !FItemsDefined) return;
  for (int g = 0; g < kStatGroups; ++g) {
    for (int k = 0; k < kStatEnergies; ++k) {
      if (FWeekItems[day][g][k] != nullptr)
        ShowDayValue(static_cast<TStatEnergy>(k), g, *FWeekItems[day][g][k], kStoredDayDivisor);
    }
  }
  for (int o = 0; o < kStatOutputs; ++o) {
    if (FWeekOutputItems[day][o] != nullptr)
      ShowOutputDayValue(o, *FWeekOutputItems[day][o], kStoredDayDivisor);
  }
  if (FWeekInputItems[day] != nullptr) ShowInputDayValue(*FWeekInputItems[day], kStoredDayDivisor);
  FShownDay = day;
  if (CoBStatDay->count() > day + 1) CoBStatDay->setCurrentIndex(day + 1);
  // Unlike the running day, a stored day redraws the pies at once.
  RedrawDayCharts();
}

void TFrmStat::CoBStatDayChange(int index) {
  // Entry 0 is the running day and entry n is stored day n − 1; -1, as an empty combo reports,
  // does nothing.
  if (index == 0) {
    ShowRunningDay();
  } else if (index > 0) {
    ShowStoredDay(index - 1);
  }
}

void TFrmStat::RedrawDayCharts() {
  // With no pending values the charts are not repainted.
  if (!FDayChartsPending) return;
  for (TFrmDayChart* chart : FDayCharts) {
    if (chart == nullptr) continue;
    chart->RedrawPie();
    chart->CHCons->update();
    chart->CHProd->update();
  }
  FDayChartsPending = false;
}

void TFrmStat::CaptionPhaseFrames() {
  for (int g = 0; g < kStatGroups; ++g) {
    if (FPhaseStats.at(g) != nullptr) {
      // The sum group is captioned with the total word, every other group with the phase word,
      // each followed by the group's name.
      const TMsg word = g == kStatSumGroup ? TMsg::StatTotal : TMsg::StatPhase;
      FPhaseStats.at(g)->LBPhase->setText(
          Q(shared::PascalFormat("%s %s", Message(word), StatGroupName(g))));
    }
    if (FDayCharts.at(g) != nullptr) FDayCharts.at(g)->LoadLanguage();
  }
  // The same note goes to both the day tab's and the all-time tab's label.
  const QString note = Q(Message(TMsg::StatNote));
  LBStatNote->setText(note);
  LBStatNoteAllTime->setText(note);
}

// ---- Week, month and year ------------------------------------------------------------------

float TFrmStat::SelfConsumption(double produced, double surplus) {
  return static_cast<float>(desk::SelfConsumption(produced, surplus));
}

void TFrmStat::ShowHistoryValue(THistoryChart chart, TStatEnergy kind, int index, TPageItem& item) {
  KChartView* prodChart = nullptr;
  KChartView* consChart = nullptr;
  TPageItem* prodItem = nullptr;
  TPageItem* surplusItem = nullptr;
  switch (chart) {
    case THistoryChart::Week:
      // The week chart holds production and consumption kinds in one chart, so both pointers name
      // CHWeek.
      if (index < 0 || index >= kStatStoredDays) return;
      prodChart = CHWeek;
      consChart = CHWeek;
      prodItem = FWeekItems[index][kStatSumGroup][seProd];
      surplusItem = FWeekItems[index][kStatSumGroup][seSurplus];
      FWeekRedraw = true;
      break;
    case THistoryChart::Month:
      if (index < 0 || index >= kStatMonthDays) return;
      prodChart = CHMonthProd;
      consChart = CHMonthCons;
      prodItem = FMonthItems[index][seProd];
      surplusItem = FMonthItems[index][seSurplus];
      FMonthRedraw = true;
      break;
    case THistoryChart::Year:
      if (index < 0 || index >= kStatMonths) return;
      prodChart = CHYearProd;
      consChart = CHYearCons;
      prodItem = FYearItems[index][seProd];
      surplusItem = FYearItems[index][seSurplus];
      FYearRedraw = true;
      break;
  }
  // Bars show the item's integer divided by 100.
  const double value = static_cast<double>(item.GetValueAsInt());
  const int statKind = KindOf(kind);
  // Production and surplus bars live on the production chart, HT and LT on the consumption chart.
  KChartView* own = kind == seProd || kind == seSurplus ? prodChart : consChart;
  SetKindValue(own, statKind, index, value / 100);
  // Self-consumption depends on production and surplus, so only these two kinds recompute it. The
  // incoming value stands in for its own kind, and a missing other item reads as 0.
  if (kind == seProd || kind == seSurplus) {
    // The other of the two comes from its item as last received.
    const double produced =
        kind == seProd ? value : static_cast<double>(prodItem ? prodItem->GetValueAsInt() : 0);
    const double surplus =
        kind == seSurplus ? value
                          : static_cast<double>(surplusItem ? surplusItem->GetValueAsInt() : 0);
    SetKindValue(consChart, kKindSelfCons, index, desk::SelfConsumption(produced, surplus));
    // The consumption chart is refitted because its self-consumption bar changed. For the week
    // chart this is the same chart as own, and the second fit at 374 returns early.
    FitValueAxis(consChart);
  }
  FitValueAxis(own);
}

void TFrmStat::SetDates() {
  const TStatDates dates = StatDates(FStatDate);
  // Only as many combo entries are renamed as both the combo and the day texts have.
  for (int i = 0; i < CoBStatDay->count() && i < static_cast<int>(dates.DayTexts.size()); ++i) {
    CoBStatDay->setItemText(i, Q(dates.DayTexts.at(i)));
  }
  std::vector<std::string> labels;
  for (const double x : dates.WeekX) labels.push_back(DateMarkText(x));
  SetCategoryLabels(CHWeek, labels);
  labels.clear();
  // Both month charts get the same labels, as do both year charts.
  for (const double x : dates.MonthX) labels.push_back(DateMarkText(x));
  SetCategoryLabels(CHMonthProd, labels);
  SetCategoryLabels(CHMonthCons, labels);
  labels.clear();
  for (const double x : dates.YearX) labels.push_back(MonthMarkText(x));
  SetCategoryLabels(CHYearProd, labels);
  SetCategoryLabels(CHYearCons, labels);
}

void TFrmStat::ChartDblClick(KChartView* chart, int index) {
  // -1 from BarIndexAt, a double-click on no bar, does nothing.
  if (chart == nullptr || index < 0) return;
  // A month day before the stored days still brings the Day tab forward.
  ShowStoredDay(index);
  PCStat->setCurrentWidget(TSDay);
}

void TFrmStat::CreateBarSeries(KChartView* chart, std::span<const int> kinds, int points) {
  if (chart == nullptr) return;
  // Each set is parented to the series, and the chart takes the series once it is added.
  auto* series = new TKBarSeries();
  for (const int kind : kinds) {
    auto* set = new QBarSet(Q(Helpers::StatKindNames().at(kind)), series);
    // The kind is recorded on the set so that SetKindValue can find it again.
    set->setProperty(kBarSetKindProperty, kind);
    set->setColor(Helpers::StatKindColors().at(kind));
    set->setBorderColor(Helpers::StatKindColors().at(kind));
    for (int i = 0; i < points; ++i) set->append(0.0);
    series->append(set);
  }
  // The bar width depends on how many kinds stand side by side in a group.
  series->setBarWidth(BarGroupWidth(static_cast<int>(kinds.size())));
  series->setLabelsVisible(false);
  QChart* view = chart->Chart();
  view->addSeries(series);
  auto* dates = new QCategoryAxis(view);
  // Each label sits at its own value, the index of its group, rather than between category bounds.
  dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  dates->setGridLineVisible(false);
  dates->setStartValue(-0.5);
  // Group i spans i − 0.5 to i + 0.5, so bars and labels line up at whole numbers.
  dates->setRange(-0.5, points - 0.5);
  view->addAxis(dates, Qt::AlignBottom);
  series->attachAxis(dates);
  auto* values = new QValueAxis(view);
  // The value axis starts at the top FitValueAxis gives an all-zero chart.
  values->setRange(0, NiceAxisTop(0));
  values->setTickCount(NiceAxisTicks(NiceAxisTop(0)));
  values->setLabelFormat(QStringLiteral("%.2f"));
  view->addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
}

void TFrmStat::SetUpHistoryCharts() {
  // Ties each chart to its kinds, its number of groups, and whether double-clicking opens that
  // day.
  struct TChartSetUp {
    KChartView* Chart;
    std::span<const int> Kinds;
    int Points;
    bool DoubleClick;
  };
  const TChartSetUp charts[] = {
      {CHWeek, kWeekKinds, kStatStoredDays, true},
      {CHMonthProd, kProdKinds, kStatMonthDays, true},
      {CHMonthCons, kConsKinds, kStatMonthDays, true},
      {CHYearProd, kProdKinds, kStatMonths, false},
      {CHYearCons, kConsKinds, kStatMonths, false},
  };
  for (const TChartSetUp& setUp : charts) {
    KChartView* chart = setUp.Chart;
    if (chart == nullptr) continue;
    chart->Chart()->legend()->hide();
    CreateBarSeries(chart, setUp.Kinds, setUp.Points);
    // Labels are thinned again whenever the plot area changes, for instance when the window is
    // resized.
    connect(chart->Chart(), &QChart::plotAreaChanged, this,
            [chart](const QRectF&) { ThinCategoryLabels(chart); });
    // Only the week and month charts react to double-clicks; the year charts do not.
    if (setUp.DoubleClick) {
      connect(chart, &KChartView::DoubleClicked, this, [this, chart](const QPointF& position) {
        ChartDblClick(chart, BarIndexAt(chart, position));
      });
    }
  }
  const std::string unit = Message(TMsg::Kwh);
  // Each title is a message followed by the kilowatt-hour unit in brackets.
  const auto title = [&unit](TMsg text) {
    return Q(shared::PascalFormat("%s [%s]", Message(text), unit));
  };
  if (CHWeek != nullptr) CHWeek->Chart()->setTitle(title(TMsg::StatWeekChart));
  for (KChartView* chart : {CHMonthProd, CHYearProd}) {
    if (chart != nullptr) chart->Chart()->setTitle(title(TMsg::StatProd));
  }
  for (KChartView* chart : {CHMonthCons, CHYearCons}) {
    if (chart != nullptr) chart->Chart()->setTitle(title(TMsg::StatCons));
  }
  // Dates come last because SetCategoryLabels needs the date axes that CreateBarSeries added.
  SetDates();
}

}  // namespace surpio::desk
