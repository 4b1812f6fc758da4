#include "desktop/stats/realtime_chart_page.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "desktop/binding/message_lookup.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/stats/chart_hints.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/realtime_chart.h"
#include "desktop/stats/stat_frame.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

constexpr char kPartName[] = "RealtimeChartPart";
// Width of one label and combo pair of the control panel, design pixels.
constexpr int kColumn = 200;
// The charts' least height together, design pixels.
constexpr int kLeastCharts = 120;

// The chart objects as one child of the page; the tab's resizes lay the
// charts out again.
class TRealtimeChartPart final : public QObject {
 public:
  TRealtimeChartPart(TFrmStat& page, std::unique_ptr<TRealtimeChartHost> host)
      : QObject(&page), FPage(page), FHost(std::move(host)) {
    setObjectName(QString::fromLatin1(kPartName));
  }

  void Build() {
    ArrangeTab();
    TRealtimeChart::TControls controls;
    controls.CHPowers = FPage.CHPowers;
    controls.CHTemperatures = FPage.CHTemperatures;
    controls.PNChartContainer = FPage.PNChartContainer;
    controls.PNChart = FPage.PNChart;
    controls.CoBChartTimeBase = FPage.CoBChartTimeBase;
    controls.CoBChartSeries = FPage.CoBChartSeries;
    controls.LBChartSeries = FPage.LBChartSeries;
    controls.LBChartPending = FPending;
    controls.TIMain = FPage.TIMain;
    Chart = new TRealtimeChart(controls, *FHost, this);
    Hints = new TChartHints(FPage.FSourceNames, FPage.CHTemperatures, this);
    for (KChartView* chart : {FPage.CHPowers, FPage.CHTemperatures, FPage.CHWeek, FPage.CHMonthProd,
                              FPage.CHMonthCons, FPage.CHYearProd, FPage.CHYearCons}) {
      if (chart != nullptr) Hints->Attach(*chart);
    }
    FTab = FPage.TSChart;
    FContainer = FPage.PNChartContainer;
    FPanel = FPage.PNChart;
    // At the least, two pairs to a row (five rows with Export) above short
    // charts.
    FTab->setMinimumSize(Scaled(&FPage, 5 + 2 * kColumn + 5),
                         Scaled(&FPage, 4 + 5 * 46 + 4 + kLeastCharts));
    FTab->installEventFilter(this);
  }

  // The page's items, as they stand now (the ring's go with the own list).
  void SyncItems() {
    TRealtimeChart::TItems items;
    items.Period = FPage.FChartPeriodItem;
    items.Modified = FPage.FChartModifiedItem;
    items.Stamp = FPage.FChartStampItem;
    items.DataPtr = FPage.FChartDataPtrItem;
    for (std::size_t s = 0; s < kChartSlots; ++s) {
      items.Index[s] = FPage.FChartIndexItems[s];
      items.Divisor[s] = FPage.FChartDivisorItems[s];
      items.Values[s] = FPage.FChartValueItems[s];
    }
    Chart->SetItems(items);
  }

  void Rebuild() {
    SyncItems();
    Chart->BuildChartSeries();
    // The hints name the sources the combos list.
    FPage.FSourceNames = Chart->SourceNames();
  }

  void Draw() {
    SyncItems();
    Chart->DrawChart();
  }

  TRealtimeChart* Chart = nullptr;
  TChartHints* Hints = nullptr;
  TChartReadCycle ReadCycle;

 protected:
  // Sees only the tab's own widgets: the page may be half gone when the
  // tab's last events arrive.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == FTab) {
      FContainer->setGeometry(FTab->contentsRect());
      PlaceControls(FContainer->width());
      Chart->Relayout();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The charts fill the container; the control panel lies below them, its
  // label and combo pairs in two rows.
  void ArrangeTab() {
    QWidget* container = FPage.PNChartContainer;
    for (KChartView** chart : {&FPage.CHPowers, &FPage.CHTemperatures}) {
      if (*chart == nullptr) *chart = new KChartView(container);
      (*chart)->setParent(container);
    }
    FPage.CHPowers->setObjectName(QStringLiteral("CHPowers"));
    FPage.CHTemperatures->setObjectName(QStringLiteral("CHTemperatures"));
    FPage.PNChart->setParent(container);
    FPending = new QLabel(FPage.PNChart);
    FPending->setObjectName(QStringLiteral("LBChartPending"));
    FPending->setWordWrap(true);
    FPending->setStyleSheet(QStringLiteral("color: #c00000;"));
    PlaceControls(container->width());
    // The time base lists the period table.
    FPage.CoBChartTimeBase->clear();
  }

  // The label and combo pairs four to a row, Export and the pending note at
  // their right; where the panel is narrower than that, as many pairs to a
  // row as fit and Export with the note after the last pair.
  void PlaceControls(int width) {
    const auto scaled = [this](int value) { return Scaled(&FPage, value); };
    const int fit = (width - scaled(10)) / std::max(1, scaled(kColumn));
    const bool beside = width >= scaled(5 + 4 * kColumn + 100 + 5);
    const int columns = beside ? 4 : std::clamp(fit, 1, 4);
    const auto place = [&](QWidget* widget, int cell, int height, int top, int columnsWide) {
      widget->setGeometry(scaled(5 + (cell % columns) * kColumn),
                          scaled(4 + (cell / columns) * 46 + top),
                          scaled(columnsWide * kColumn - 10), scaled(height));
    };
    place(FPage.LBChartTimeBase, 0, 18, 0, 1);
    place(FPage.CoBChartTimeBase, 0, 22, 18, 1);
    for (int s = 0; s < kChartSlots; ++s) {
      place(FPage.LBChartSeries[static_cast<std::size_t>(s)], s + 1, 18, 0, 1);
      place(FPage.CoBChartSeries[static_cast<std::size_t>(s)], s + 1, 22, 18, 1);
    }
    const int pairs = kChartSlots + 1;
    int rows = (pairs + columns - 1) / columns;
    if (beside) {
      FPage.BUExportChart->setGeometry(scaled(5 + 4 * kColumn), scaled(4 + 18), scaled(100),
                                       scaled(25));
      FPending->setGeometry(scaled(5 + 4 * kColumn), scaled(4 + 46), scaled(kColumn), scaled(44));
    } else {
      const int cell = pairs;
      FPage.BUExportChart->setGeometry(scaled(5 + (cell % columns) * kColumn),
                                       scaled(4 + (cell / columns) * 46 + 18), scaled(100),
                                       scaled(25));
      // The note beside Export, or below it on a single column.
      const int noteCell = cell + 1;
      place(FPending, noteCell, 44, 0, 1);
      rows = (noteCell + columns) / columns;
    }
    FPage.PNChart->resize(width, scaled(4 + rows * 46 + 4));
  }

  TFrmStat& FPage;
  std::unique_ptr<TRealtimeChartHost> FHost;
  QLabel* FPending = nullptr;
  QWidget* FTab = nullptr;
  QWidget* FContainer = nullptr;
  QWidget* FPanel = nullptr;
};

TRealtimeChartPart* PartOf(const TFrmStat& page) {
  return page.findChild<TRealtimeChartPart*>(QString::fromLatin1(kPartName),
                                             Qt::FindDirectChildrenOnly);
}

}  // namespace

TRealtimeChartParts InstallRealtimeChart(TFrmStat& page, std::unique_ptr<TRealtimeChartHost> host) {
  auto* part = new TRealtimeChartPart(page, std::move(host));
  part->Build();
  TFrmStat::TChartHooks& hooks = page.ChartHooks;
  hooks.Draw = [part] { part->Draw(); };
  hooks.Rebuild = [part] { part->Rebuild(); };
  hooks.StoreToItems = [part, &page] {
    part->SyncItems();
    part->Chart->StoreToItems(page.FChartConfigModified);
  };
  hooks.SetDefaults = [part, &page] {
    part->SyncItems();
    part->Chart->SetDefaults(page.FChartConfigModified);
  };
  hooks.Reload = [part] {
    part->Rebuild();
    part->Draw();
  };
  hooks.LoadLanguage = [part](TXmlLoc&) { part->Chart->UpdateTexts(); };
  hooks.ReadDue = [part, &page](bool delivered) {
    const std::int64_t period =
        page.FChartPeriodItem != nullptr ? page.FChartPeriodItem->GetValueAsInt() : -1;
    return part->ReadCycle.Tick(delivered, period);
  };
  hooks.ReadQueued = [part] { part->ReadCycle.Queued(); };
  hooks.ItemShown = [part] { part->Chart->UpdatePendingNote(); };
  return {part->Chart, part->Hints, &part->ReadCycle};
}

TRealtimeChartParts RealtimeChartOf(const TFrmStat& page) {
  TRealtimeChartPart* part = PartOf(page);
  if (part == nullptr) return {};
  return {part->Chart, part->Hints, &part->ReadCycle};
}

}  // namespace surpio::desk
