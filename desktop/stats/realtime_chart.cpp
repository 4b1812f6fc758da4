/*
 * Drives the live view's two line charts, one of powers and one of temperatures, each holding
 * kChartSlots series made hidden at construction. BuildChartSeries turns each slot's source index
 * and divisor into a chart and a series, refills the source combos and sets the timer; DrawChart
 * then fills the assigned series from the device's ring items and ranges the axes. Combo choices
 * reach the items only through StoreToItems, and until they do, UpdatePendingNote shows a note.
 * SetItems supplies the item pointers; a null pointer makes the steps that use it do less or
 * nothing.
 */
#include "desktop/stats/realtime_chart.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QTimer>
#include <QValueAxis>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/binding/message_lookup.h"
#include "desktop/pages/page_item.h"
#include "desktop/stats/k_chart.h"
#include "desktop/widgets/chart_styles.h"
#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// The series' source index lives in a property, so the hints read it
// without knowing this class.
constexpr char kSourceProperty[] = "Tag";

QString QText(const std::string& text) { return QString::fromStdString(text); }

// A missing item reads as fallback: 0 by default, -1 for the period handed to the timer.
std::int64_t ValueOf(TPageItem* item, std::int64_t fallback = 0) {
  return item != nullptr ? item->GetValueAsInt() : fallback;
}

double NowMs() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()); }

// Whole days from DateToDays plus the elapsed fraction of today; at noon the fraction is 43200000
// / 86400000 = 0.5.
shared::TDateTime NowDateTime() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  return static_cast<double>(shared::DateToDays(date.year(), date.month(), date.day())) +
         now.time().msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

std::int32_t ChartSeriesSource(const QObject& series) {
  const QVariant tag = series.property(kSourceProperty);
  // BuildChartSeries clears the property on unused series, so they read -1 here.
  return tag.isValid() ? tag.toInt() : -1;
}

TRealtimeChart::TRealtimeChart(const TControls& controls, const TRealtimeChartHost& host,
                               QObject* parent)
    : QObject(parent), FControls(controls), FHost(host) {
  SetUpChart(*FControls.CHPowers, FPowerSeries, FPowerAxes);
  SetUpChart(*FControls.CHTemperatures, FTemperatureSeries, FTemperatureAxes);
  // The list is filled only when empty, in kChartPeriods order, so a combo index is the period
  // index that StoreToItems writes into the Period item.
  if (FControls.CoBChartTimeBase->count() == 0) {
    for (const std::int32_t seconds : kChartPeriods)
      FControls.CoBChartTimeBase->addItem(
          QText(shared::PascalFormat("%d %s", seconds, MessageText("second", "s"))));
  }
  const auto& colors = Helpers::RealtimeSeriesColors();
  for (int s = 0; s < kChartSlots; ++s) {
    QComboBox* combo = FControls.CoBChartSeries[static_cast<std::size_t>(s)];
    // Combo s takes slot s's line colour, the same colour BuildChartSeries gives the series that
    // slot feeds.
    QPalette palette = combo->palette();
    palette.setColor(QPalette::ButtonText, colors[static_cast<std::size_t>(s)]);
    palette.setColor(QPalette::Text, colors[static_cast<std::size_t>(s)]);
    combo->setPalette(palette);
    QFont font = combo->font();
    font.setPointSize(8);
    font.setBold(true);
    combo->setFont(font);
    // A choice takes effect at the next write; until then the note says so.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdatePendingNote(); });
  }
  connect(FControls.CoBChartTimeBase, &QComboBox::currentIndexChanged, this,
          [this] { UpdatePendingNote(); });
  // The note starts hidden; UpdatePendingNote shows it once a choice differs from its item.
  if (FControls.LBChartPending != nullptr) FControls.LBChartPending->setVisible(false);
  UpdateTexts();
}

void TRealtimeChart::SetUpChart(KChartView& view,
                                std::array<TKFastLineSeries*, kChartSlots>& series,
                                TChartAxes& axes) {
  QChart& chart = *view.Chart();
  chart.legend()->hide();
  // The axes are parented to the chart, which therefore owns them.
  axes.Time = new QDateTimeAxis(&chart);
  axes.Time->setFormat(QStringLiteral("HH:mm:ss"));
  axes.Values = new QValueAxis(&chart);
  chart.addAxis(axes.Time, Qt::AlignBottom);
  chart.addAxis(axes.Values, Qt::AlignLeft);
  const auto& colors = Helpers::RealtimeSeriesColors();
  const double now = NowMs();
  QList<QPointF> points;
  points.reserve(kChartPoints);
  // Zero points run back from now in one-second steps, newest first, so every series holds
  // kChartPoints points before any data arrives.
  for (int i = 0; i < kChartPoints; ++i) points.append(QPointF(now - i * 1000.0, 0));
  for (int i = 0; i < kChartSlots; ++i) {
    auto* line = new TKFastLineSeries(&chart);
    QPen pen(colors[static_cast<std::size_t>(i)]);
    pen.setWidth(2);
    line->setPen(pen);
    line->replace(points);
    chart.addSeries(line);
    line->attachAxis(axes.Time);
    line->attachAxis(axes.Values);
    // Nothing is assigned before the first read.
    line->setVisible(false);
    // Every series of both charts exists from here on; BuildChartSeries only shows, hides and
    // recolours them.
    series[static_cast<std::size_t>(i)] = line;
  }
  axes.Time->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now) - 143'000),
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now)));
  axes.Values->setRange(0, 1);
}

void TRealtimeChart::SetItems(const TItems& items) { FItems = items; }

void TRealtimeChart::UpdateTexts() {
  const auto title = [](const char* key, const char* text, const char* unitKey, const char* unit) {
    return QText(
        shared::PascalFormat("%s [%s]", MessageText(key, text), MessageText(unitKey, unit)));
  };
  FControls.CHPowers->Chart()->setTitle(title("stat_powers", "Powers", "kw", "kW"));
  FControls.CHTemperatures->Chart()->setTitle(
      title("stat_temperatures", "Temperatures", "deg_celsius", "\u00B0C"));
  const std::string series = MessageText("stat_series", "Series");
  for (int s = 0; s < kChartSlots; ++s) {
    if (QLabel* label = FControls.LBChartSeries[static_cast<std::size_t>(s)])
      label->setText(QText(shared::PascalFormat("%s %d:", series, s + 1)));
  }
}

void TRealtimeChart::BuildSourceNames() {
  TChartSourceTexts texts;
  texts.Unassigned = MessageText("stat_unassigned", "Unassigned");
  texts.PowerPhase = MessageText("power_phase", "Power on phase");
  texts.PhaseLetter = MessageText("phase_s", "L");
  texts.PowerSumCaption = FHost.PowerSumCaption();
  // The check is needed because pop_back on an empty string is undefined; a non-empty caption
  // loses its last character.
  if (!texts.PowerSumCaption.empty()) texts.PowerSumCaption.pop_back();
  // Twelve output names are asked for; TMainChartHost gives an empty name for an index outside its
  // output slots.
  for (int i = 0; i < 12; ++i)
    texts.OutputPageNames[static_cast<std::size_t>(i)] = FHost.OutputPageName(i);
  FSourceNames = BuildChartSourceNames(texts, FHost.RemoteOutputs());
}

void TRealtimeChart::RefillCombo(QComboBox& combo, std::int64_t itemValue) {
  // The combo is rebuilt only when its texts differ from FSourceNames, so an unchanged list keeps
  // the user's unstored choice and fires no index change.
  bool same = combo.count() == static_cast<int>(FSourceNames.size());
  for (int i = 0; same && i < combo.count(); ++i)
    same = combo.itemText(i) == QText(FSourceNames[static_cast<std::size_t>(i)]);
  if (same) return;
  // A combo that never had its list shows its item's source: the item
  // arrived with the read before the list was built.
  const std::int64_t selected = combo.currentIndex() >= 0 ? combo.currentIndex() : itemValue;
  combo.clear();
  for (const std::string& name : FSourceNames) combo.addItem(QText(name));
  // Example: a never-filled combo (index -1) with item value 3 and five names selects 3; a value
  // of 7 or -2 falls back to 0.
  combo.setCurrentIndex(selected >= 0 && selected < combo.count() ? static_cast<int>(selected) : 0);
}

void TRealtimeChart::BuildChartSeries() {
  // Names come first because RefillCombo compares against them.
  BuildSourceNames();
  std::array<std::int64_t, kChartSlots> indexes{};
  std::array<std::int64_t, kChartSlots> divisors{};
  for (std::size_t s = 0; s < kChartSlots; ++s) {
    indexes[s] = ValueOf(FItems.Index[s]);
    divisors[s] = ValueOf(FItems.Divisor[s]);
  }
  // The plan gives each slot a chart or none and a series index in it, plus the counts of power
  // and temperature series in use.
  const TChartSlotPlan plan = PlanChartSlots(indexes, divisors);
  const auto& colors = Helpers::RealtimeSeriesColors();
  for (std::size_t s = 0; s < kChartSlots; ++s) {
    if (plan.Chart[s] != TChartSlotPlan::TChart::None) {
      auto& series =
          plan.Chart[s] == TChartSlotPlan::TChart::Temperatures ? FTemperatureSeries : FPowerSeries;
      TKFastLineSeries& line = *series[static_cast<std::size_t>(plan.Series[s])];
      QPen pen = line.pen();
      pen.setColor(colors[s]);
      line.setPen(pen);
      // ChartSeriesSource reads this index back for the hints.
      line.setProperty(kSourceProperty, static_cast<int>(indexes[s]));
    }
    RefillCombo(*FControls.CoBChartSeries[s], indexes[s]);
  }
  FPowerCount = plan.Powers;
  FTemperatureCount = plan.Temperatures;
  // Relayout uses the new counts, so it follows their assignment.
  Relayout();
  for (int i = 0; i < kChartSlots; ++i) {
    const auto n = static_cast<std::size_t>(i);
    FPowerSeries[n]->setVisible(i < plan.Powers);
    FTemperatureSeries[n]->setVisible(i < plan.Temperatures);
    // Series beyond the counts are hidden and lose their source, so hints read -1 for them.
    if (i >= plan.Powers) FPowerSeries[n]->setProperty(kSourceProperty, QVariant());
    if (i >= plan.Temperatures) FTemperatureSeries[n]->setProperty(kSourceProperty, QVariant());
  }
  if (FControls.TIMain != nullptr)
    FControls.TIMain->setInterval(ChartTimerInterval(ValueOf(FItems.Period, -1)));
  UpdateTickCounts();
  // The items may now differ from the combos' choices, so the note is recomputed.
  UpdatePendingNote();
}

void TRealtimeChart::Relayout() {
  // LayoutCharts decides from both heights and the series counts which charts show and where the
  // charts and the panel sit; all three span the container's width.
  const int containerHeight = FControls.PNChartContainer->height();
  const int panelHeight = FControls.PNChart->height();
  const TChartLayout layout =
      LayoutCharts(containerHeight, panelHeight, FPowerCount, FTemperatureCount);
  const int width = FControls.PNChartContainer->width();
  FControls.CHPowers->setVisible(layout.PowersVisible);
  FControls.CHTemperatures->setVisible(layout.TemperaturesVisible);
  FControls.CHPowers->setGeometry(0, layout.PowersTop, width, layout.PowersHeight);
  FControls.CHTemperatures->setGeometry(0, layout.TemperaturesTop, width,
                                        layout.TemperaturesHeight);
  FControls.PNChart->setGeometry(0, layout.PanelTop, width, panelHeight);
  UpdateTickCounts();
}

void TRealtimeChart::DrawChart() {
  // Drawing needs the period, the stamp and the ring pointer; without any of them, or with a
  // period ChartPeriodSeconds does not map, the series keep their points.
  if (FItems.Period == nullptr || FItems.Stamp == nullptr || FItems.DataPtr == nullptr) return;
  const auto seconds = ChartPeriodSeconds(FItems.Period->GetValueAsInt());
  if (!seconds) return;
  const auto date = FHost.DeviceDate();
  // The newest point's time comes from the device date, the stamp item and the PC's current time.
  const shared::TDateTime newest =
      ChartStampTime(date[0], date[1], date[2],
                     static_cast<std::uint32_t>(FItems.Stamp->GetValueAsInt()), NowDateTime());
  const double newestMs = ChartAxisMs(newest);
  const std::int64_t pointer = FItems.DataPtr->GetValueAsInt();
  // One buffer and one list serve every slot; each is rewritten before its series is replaced.
  std::array<TChartPoint, kChartPoints> points{};
  QList<QPointF> list(kChartPoints);
  int powers = 0;
  int temperatures = 0;
  for (std::size_t s = 0; s < kChartSlots; ++s) {
    // Slots are taken in order, and a skipped slot uses no series: with slot 0 a power, slot 1
    // unassigned and slot 2 a temperature, slot 0 fills power series 0 and slot 2 temperature
    // series 0.
    if (ValueOf(FItems.Index[s]) <= 0 || FItems.Values[s] == nullptr) continue;
    const std::int64_t divisor = ValueOf(FItems.Divisor[s]);
    TKFastLineSeries* line = ChartSlotIsTemperature(divisor)
                                 ? FTemperatureSeries[static_cast<std::size_t>(temperatures++)]
                                 : FPowerSeries[static_cast<std::size_t>(powers++)];
    TPageItem& ring = *FItems.Values[s];
    FillChartPoints(
        points, [&ring](std::int32_t e) { return ring.GetValuesAsInt(e); }, pointer, newestMs,
        *seconds, divisor);
    for (int i = 0; i < kChartPoints; ++i)
      list[i] =
          QPointF(points[static_cast<std::size_t>(i)].X, points[static_cast<std::size_t>(i)].Y);
    // Replacing the whole list updates the series with a single pointsReplaced signal.
    line->replace(list);
  }
  RangeAxes(FPowerSeries, FPowerAxes);
  RangeAxes(FTemperatureSeries, FTemperatureAxes);
  // The plot's width is known once the charts were laid out.
  UpdateTickCounts();
}

void TRealtimeChart::RangeAxes(const std::array<TKFastLineSeries*, kChartSlots>& series,
                               TChartAxes& axes) {
  double minX = std::numeric_limits<double>::infinity();
  double maxX = -minX;
  double minY = minX;
  double maxY = -minX;
  for (const TKFastLineSeries* line : series) {
    if (!line->isVisible()) continue;
    for (const QPointF& point : line->points()) {
      minX = std::min(minX, point.x());
      maxX = std::max(maxX, point.x());
      minY = std::min(minY, point.y());
      maxY = std::max(maxY, point.y());
    }
  }
  // With no visible points the bounds stay infinite and the axes keep their old range.
  if (!std::isfinite(minX)) return;
  axes.Time->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(minX)),
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(maxX)));
  // A flat line sits in the middle of a unit band; others get a margin.
  const double margin = maxY > minY ? (maxY - minY) * 0.05 : 0.5;
  // Example: values 10 to 30 give margin 1 and range 9 to 31; a flat 7 gives 6.5 to 7.5;
  // applyNiceNumbers then rounds the range to tidy tick values.
  axes.Values->setRange(minY - margin, maxY + margin);
  axes.Values->applyNiceNumbers();
}

void TRealtimeChart::UpdateTickCounts() {
  for (KChartView* view : {FControls.CHPowers, FControls.CHTemperatures}) {
    // One tick per 60 pixels of plot width, at least 2: a 500-pixel plot gets 8, a 100-pixel one
    // 2.
    const int ticks = std::max(2, static_cast<int>(view->Chart()->plotArea().width()) / 60);
    auto& axes = view == FControls.CHPowers ? FPowerAxes : FTemperatureAxes;
    // An unchanged count would lay the axis out again for nothing.
    if (axes.Time->tickCount() != ticks) axes.Time->setTickCount(ticks);
  }
}

void TRealtimeChart::StoreToItems(bool& configModified) {
  // configModified is only ever set to true here, so a caller can carry earlier changes in; the
  // item is written even when it is equal.
  const auto store = [&configModified](TPageItem* item, const QComboBox* combo) {
    // A combo without a choice (nothing read yet) leaves its item alone.
    if (item == nullptr || combo == nullptr || combo->currentIndex() < 0) return;
    if (item->GetValueAsInt() != combo->currentIndex()) configModified = true;
    item->SetValueAsInt(combo->currentIndex());
  };
  store(FItems.Period, FControls.CoBChartTimeBase);
  for (std::size_t s = 0; s < kChartSlots; ++s) store(FItems.Index[s], FControls.CoBChartSeries[s]);
  // Modified is raised when this call or an earlier one flagged a change, as configModified tells.
  if (configModified && FItems.Modified != nullptr) FItems.Modified->SetValueAsInt(1);
  UpdatePendingNote();
}

void TRealtimeChart::SetDefaults(bool& configModified) {
  const auto set = [&configModified](TPageItem* item, std::int64_t value) {
    if (item == nullptr) return;
    if (item->GetValueAsInt() != value) configModified = true;
    item->SetValueAsInt(value);
  };
  set(FItems.Period, kDefaultChartPeriodIndex);
  // Slots 0 to 2 default to sources 1, 2 and 3 and the rest to 0, which DrawChart skips.
  for (std::size_t s = 0; s < kChartSlots; ++s) set(FItems.Index[s], s < 3 ? s + 1 : 0);
}

void TRealtimeChart::UpdatePendingNote() {
  if (FControls.LBChartPending == nullptr) return;
  // A combo with no choice, or an absent item, never counts as pending.
  const auto differs = [](TPageItem* item, const QComboBox* combo) {
    return item != nullptr && combo != nullptr && combo->currentIndex() >= 0 &&
           item->GetValueAsInt() != combo->currentIndex();
  };
  bool pending = differs(FItems.Period, FControls.CoBChartTimeBase);
  for (std::size_t s = 0; s < kChartSlots && !pending; ++s)
    pending = differs(FItems.Index[s], FControls.CoBChartSeries[s]);
  // The text is set on every call, so it follows the current message lookup.
  FControls.LBChartPending->setText(
      QText(MessageText("stat_chart_pending", "Chart settings take effect after the next write.")));
  FControls.LBChartPending->setVisible(pending);
}

}  // namespace surpio::desk
