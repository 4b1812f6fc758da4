#pragma once
// TFrmStat: the statistics page on the window's statistics tab: the running
// day and the seven stored days on the Day tab, the week, month and year
// histories, the real-time chart of the device's ring and the statistics
// reset. The day, week, month and year items stand in the window's main
// list; the ring has a list of its own, read by the page timer while the
// chart tab is shown. GUI thread only.
//
// Other files fill parts of this class: the views (stat_views.cpp), the
// real-time chart through ChartHooks, the CSV export and import.

#include <QDateTime>
#include <QFrame>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/pages/page_frame.h"
#include "desktop/shell/device/command_gateway.h"
#include "desktop/stats/stat_host.h"
#include "desktop/stats/stat_items.h"
#include "shared/base/date_time.h"

class QAbstractSeries;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace surpio::desk {

class KChartView;
class TFileDialogShell;
class TFrmDayChart;
class TFrmInDayStat;
class TFrmOutDayStat;
class TFrmPhaseStat;
class TFrmStatLegend;
class TXmlLoc;

// The history charts a value goes to.
enum class THistoryChart : std::uint8_t { Week, Month, Year };

class TFrmStat final : public TPageFrame, public TCommandOwner {
  Q_OBJECT

 public:
  static constexpr int kTabs = 6;  // chart, day, week, month, year, all time
  static constexpr int kChartTab = 0;
  static constexpr int kDayTab = 1;
  // The running day's counters run this much finer than the stored days'.
  static constexpr std::int32_t kRunningDayDivisor = 3600;

  // Both hosts must outlive the page.
  TFrmStat(TPageHost& host, TStatHost& statHost, QWidget* parent);
  ~TFrmStat() override;

  // ---- The window's calls ----
  void Init(std::int32_t index) override;
  bool ItemUpdated(const void* handle) override;
  void Refresh() override;
  void StoreToItems() override;
  void ReloadChart() override;
  void SetDefaults() override;
  void LoadLanguage(TXmlLoc& document) override;
  void ResetOnRead() override;
  void ForceUpdate() override;
  void TriggerWrite() override;
  [[nodiscard]] bool StatWritePending() const override { return FStatImported; }
  bool RequestStatWrite(TCommandGateway& gateway, TCommandOwner& owner) override;
  void EndStatWrite() override;
  [[nodiscard]] TDataItemList* OwnItems() override;
  void SetRemoteOutputsVisible(bool on) override;
  // The erase request's completion (the device's cleared values come with
  // the next read).
  void CommandDone(TCommandKind kind, std::int32_t result) override;

  // Usage of every week, month and year item (1: written with the next
  // configuration write).
  void SetStatUsage(std::int32_t usage);
  // Imported statistics wait for the next configuration write.
  void SetStatImported() { FStatImported = true; }
  [[nodiscard]] TStatOwnList* GetItemList() const noexcept { return FItems.get(); }
  [[nodiscard]] TFrmOutDayStat* GetOutDayStat(int output) const;
  void FreeItems();
  [[nodiscard]] bool ItemsDefined() const noexcept { return FItemsDefined; }

  // ---- Handlers ----
  void TIMainTimer();
  void BUStatResetClick();
  void CoBStatDayChange(int index);
  void TSChartResize();
  void TSDayResize();
  void TSWeekResize();
  void TSMonthResize();
  void TSYearResize();

  // ---- CSV export and import (stat_csv_actions.cpp) ----
  void BUExportMonthClick();
  void BUExportYearClick();
  void BUExportChartClick();
  void BUImportMonthClick();
  void BUImportYearClick();

  // ---- Views ----
  // One day display: storage energy k of group g from item, divided by divisor.
  void ShowDayValue(TStatEnergy kind, int group, TPageItem& item, std::int32_t divisor);
  // The energy of output o or of the FB input: the running day's divided
  // by divisor, a stored day's (divisor 1) as the item shows it.
  void ShowOutputDayValue(int output, TPageItem& item, std::int32_t divisor);
  void ShowInputDayValue(TPageItem& item, std::int32_t divisor);
  void UpdateProdAxis();
  void UpdateSelfSlice(int group);
  void UpdateRestSlices();
  void ShowRunningDay();
  void ShowStoredDay(int day);
  void RedrawDayCharts();
  // Energy k at index (stored day, month day or month) of a history chart.
  void ShowHistoryValue(THistoryChart chart, TStatEnergy kind, int index, TPageItem& item);
  [[nodiscard]] static float SelfConsumption(double produced, double surplus);
  void SetDates();
  void ChartDblClick(KChartView* chart, int index);
  void CaptionPhaseFrames();
  // One bar series per statistic kind (Helpers' kind index) with points.
  void CreateBarSeries(KChartView* chart, std::span<const int> kinds, int points);
  // Axes, titles and handlers of the week, month and year charts.
  void SetUpHistoryCharts();

  // The real-time chart's part, filled by its own code; empty does nothing.
  struct TChartHooks {
    std::function<void()> Draw;          // page timer, after the ring arrived
    std::function<void()> Rebuild;       // the series, after a read
    std::function<void()> StoreToItems;  // choices into items
    std::function<void()> SetDefaults;   // choices back to defaults
    std::function<void()> Reload;        // after a configuration file was opened
    std::function<void(TXmlLoc&)> LoadLanguage;
    // The ring's read cycle: told each tick whether the last read delivered,
    // says whether the next read is due; told when a read was queued.
    std::function<bool(bool delivered)> ReadDue;
    std::function<void()> ReadQueued;
    // A chart setting arrived from the device into its combo.
    std::function<void()> ItemShown;
  };
  TChartHooks ChartHooks;

  // ---- Controls ----
  QTabWidget* PCStat = nullptr;
  QWidget* TSChart = nullptr;
  QWidget* TSDay = nullptr;
  QWidget* TSWeek = nullptr;
  QWidget* TSMonth = nullptr;
  QWidget* TSYear = nullptr;
  QWidget* TSAllTime = nullptr;
  // The Day tab's sheet, scrolled in the tab.
  QWidget* PNDay = nullptr;
  // Chart tab.
  QFrame* PNChartContainer = nullptr;
  KChartView* CHPowers = nullptr;
  KChartView* CHTemperatures = nullptr;
  QFrame* PNChart = nullptr;
  QLabel* LBChartTimeBase = nullptr;
  QComboBox* CoBChartTimeBase = nullptr;
  std::array<QLabel*, kStatChartSeries> LBChartSeries{};
  std::array<QComboBox*, kStatChartSeries> CoBChartSeries{};
  QPushButton* BUExportChart = nullptr;
  // Day tab.
  QLabel* LBOutStats = nullptr;
  QLabel* LBInStats = nullptr;
  QLabel* LBStatNote = nullptr;
  QFrame* PNCommands = nullptr;
  QLabel* LBStatDay = nullptr;
  QComboBox* CoBStatDay = nullptr;
  QFrame* PNMMC = nullptr;
  QPushButton* BUStatReset = nullptr;
  QPushButton* BUMMCRead = nullptr;
  QPushButton* BUMMCClear = nullptr;
  // Week, month and year tabs.
  KChartView* CHWeek = nullptr;
  KChartView* CHMonthProd = nullptr;
  KChartView* CHMonthCons = nullptr;
  QPushButton* BUExportMonth = nullptr;
  QPushButton* BUImportMonth = nullptr;
  KChartView* CHYearProd = nullptr;
  KChartView* CHYearCons = nullptr;
  QPushButton* BUExportYear = nullptr;
  QPushButton* BUImportYear = nullptr;
  // All-time tab (hidden).
  QLabel* LBStatNoteAllTime = nullptr;
  QPushButton* BUExportAllTime = nullptr;
  QFrame* PNCommandsAllTime = nullptr;
  QLabel* LBAllTimeDate = nullptr;
  QLineEdit* EDAllTimeDate = nullptr;
  TFileDialogShell* SDExport = nullptr;
  TFileDialogShell* ODImport = nullptr;
  QTimer* TIMain = nullptr;

  // ---- Sub-frames ----
  std::array<TFrmPhaseStat*, kStatGroups> FPhaseStats{};
  std::array<TFrmDayChart*, kStatGroups> FDayCharts{};
  std::array<TFrmOutDayStat*, kStatOutputs> FOutDayStats{};
  std::array<TFrmInDayStat*, 1> FInDayStats{};
  std::array<TFrmStatLegend*, kTabs> FLegends{};

  // ---- Items (null until Init) ----
  using TEnergyItems = std::array<TPageItem*, kStatEnergies>;
  std::array<TEnergyItems, kStatGroups> FDayItems{};
  std::array<TPageItem*, kStatOutputs> FDayOutputItems{};
  TPageItem* FDayInputItem = nullptr;
  std::array<std::array<TEnergyItems, kStatGroups>, kStatStoredDays> FWeekItems{};
  std::array<std::array<TPageItem*, kStatOutputs>, kStatStoredDays> FWeekOutputItems{};
  std::array<TPageItem*, kStatStoredDays> FWeekInputItems{};
  std::array<TEnergyItems, kStatMonthDays> FMonthItems{};
  std::array<TEnergyItems, kStatMonths> FYearItems{};
  TPageItem* FStatDateItem = nullptr;
  TPageItem* FStatResetItem = nullptr;
  TPageItem* FChartModifiedItem = nullptr;
  TPageItem* FStatWriteItem = nullptr;
  TPageItem* FChartPeriodItem = nullptr;
  std::array<TPageItem*, kStatChartSeries> FChartIndexItems{};
  std::array<TPageItem*, kStatChartSeries> FChartDivisorItems{};
  // In the own list.
  TPageItem* FChartStampItem = nullptr;
  TPageItem* FChartDataPtrItem = nullptr;
  std::array<TPageItem*, kStatChartSeries> FChartValueItems{};

  // ---- State ----
  bool FItemsDefined = false;
  bool FStatImported = false;
  bool FChartConfigModified = false;
  bool FChartReadDue = false;
  bool FHintActive = false;
  bool FWeekRedraw = false;
  bool FMonthRedraw = false;
  bool FYearRedraw = false;
  bool FChartRebuild = false;
  QWidget* FHint = nullptr;
  std::int32_t FHintIndex = -1;
  QAbstractSeries* FHintSeries = nullptr;
  // -1 the running day, 0 to 6 a stored day.
  std::int32_t FShownDay = -1;
  // The running day's date as the device reports it.
  shared::TDateTime FStatDate = 0;
  std::int32_t FChartReadCountdown = 0;
  // The day charts wait for their repaint at the next refresh.
  bool FDayChartsPending = false;
  std::vector<std::string> FSourceNames;

  [[nodiscard]] TStatHost& StatHost() const noexcept { return FStatHost; }

 protected:
  // The tabs' resize handlers.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  void ConnectCsvButtons();
  void BuildDayTab();
  void BuildHistoryTabs();
  static KChartView* NewChart(QWidget* parent, const char* name);
  // Moves the tab's buttons and legend to just below its charts.
  void PlaceBelowCharts(QWidget* tab, int chartsBottom);
  void FitHistoryCharts(QWidget* tab, KChartView* upper, KChartView* lower);
  // Places the Day tab's output column at left, top (design pixels);
  // returns its bottom edge.
  int PlaceDayOutputs(int left, int top);
  // Screen pixels back to design pixels.
  [[nodiscard]] int Design(int pixels) const;
  void DefineItems();
  void UpdateButtons();

  // Where an item of this page stands (indices by kind).
  struct TRoute {
    enum class TKind : std::uint8_t {
      DayEnergy,  // A group, B energy
      DayOutput,  // A output
      DayInput,
      WeekEnergy,  // A day, B group, C energy
      WeekOther,
      Month,  // A month day, C energy
      Year,   // A month, C energy
      Date,
      ChartPeriod,
      ChartIndex,  // A series
      Other
    };
    TKind Kind = TKind::Other;
    std::int32_t A = 0;
    std::int32_t B = 0;
    std::int32_t C = 0;
  };
  std::unordered_map<const void*, TRoute> FRoutes;
  // The views of outputs 7 to 12 are shown.
  bool FRemoteShown = false;
  // The Day tab's output column, design pixels: its left edge beside the
  // charts, the tab width that holds it there, its top when it goes below.
  int FDayOutLeft = 0;
  int FDayWideWidth = 0;
  int FDayBelowTop = 0;
  // The narrowest the Day tab's sheet gets, design pixels.
  int FDayLeastWidth = 0;
  // Only the shown tabs can be chosen; the last one that was.
  int FLastTab = kDayTab;

  TStatHost& FStatHost;
  std::unique_ptr<TStatOwnList> FItems;
};

}  // namespace surpio::desk
