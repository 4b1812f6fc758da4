#include "desktop/stats/stat_frame.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/binding/value_forms.h"
#include "desktop/binding/xml_loc.h"
#include "desktop/shell/file_dialog_shell.h"
#include "desktop/shell/form_controls.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/message_table.h"
#include "desktop/shell/s_label.h"
#include "desktop/shell/s_panel.h"
#include "desktop/shell/value_display.h"
#include "desktop/widgets/chart_styles.h"
#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Language keys that caption a control directly.
struct TCaptionKey {
  const char* Key;
  const char* Control;
};
constexpr std::array<TCaptionKey, 15> kCaptionKeys = {{
    {"stat_timebase", "LBChartTimeBase"},
    {"stat_chart", "TSChart"},
    {"stat_day", "TSDay"},
    {"stat_week", "TSWeek"},
    {"stat_month", "TSMonth"},
    {"stat_year", "TSYear"},
    {"stat_all_time", "TSAllTime"},
    {"stat_disp_day", "LBStatDay"},
    {"stat_all_time_day", "LBAllTimeDate"},
    {"stat_outputs", "LBOutStats"},
    {"stat_export", "BUExportMonth"},
    {"stat_import", "BUImportMonth"},
    {"stat_export_sdcard", "BUMMCRead"},
    {"stat_clear", "BUStatReset"},
    {"stat_clear_sdcard", "BUMMCClear"},
}};

// The page's own texts, read from the file's root.
constexpr std::array<TMsg, 22> kPageTexts = {
    TMsg::StatPowers,   TMsg::StatTemperatures, TMsg::StatUnassigned, TMsg::StatSeries,
    TMsg::StatNote,     TMsg::StatPhase,        TMsg::StatCons,       TMsg::StatConsSelf,
    TMsg::StatConsHt,   TMsg::StatConsLt,       TMsg::StatProd,       TMsg::StatSurplus,
    TMsg::StatTotal,    TMsg::StatFileChart,    TMsg::StatWeekChart,  TMsg::StatFileMonth,
    TMsg::StatFileYear, TMsg::StatFileWeek,     TMsg::StatFileSdcard, TMsg::StatFileAllTime,
    TMsg::StatDate,     TMsg::StatInputs};

// The page's tabs in their order, with their built-in captions.
constexpr std::array<const char*, TFrmStat::kTabs> kTabNames = {"TSChart", "TSDay",  "TSWeek",
                                                                "TSMonth", "TSYear", "TSAllTime"};
constexpr std::array<const char*, TFrmStat::kTabs> kTabCaptions = {
    "Realtime Chart", "Day", "Week", "Month", "Year", "All Time"};

// Seconds of the real-time chart's periods, as its time base offers them.
constexpr std::array<int, 9> kChartPeriods = {1, 2, 5, 10, 20, 30, 60, 300, 600};

shared::TDateTime NowDateTime() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return static_cast<double>(shared::DateToDays(date.year(), date.month(), date.day())) +
         time.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

TFrmStat::TFrmStat(TPageHost& host, TStatHost& statHost, QWidget* parent)
    : TPageFrame(host, parent), FStatHost(statHost) {
  setObjectName(QStringLiteral("FrmStat"));
  BuildForm();
  // The date-dependent texts follow the device's date once it arrives.
  FStatDate = NowDateTime();
  SetDates();
  CaptionPhaseFrames();
  TSAllTime->setVisible(false);
  PCStat->setTabVisible(kTabs - 1, false);
  PCStat->setCurrentWidget(TSDay);
  BUMMCRead->setVisible(false);
  BUMMCClear->setVisible(false);
}

TFrmStat::~TFrmStat() = default;

void TFrmStat::BuildForm() {
  PCStat = new QTabWidget(this);
  PCStat->setObjectName(QStringLiteral("PCStat"));
  std::array<QWidget*, kTabs> tabs{};
  for (int i = 0; i < kTabs; ++i) {
    tabs.at(i) = new QWidget(PCStat);
    tabs.at(i)->setObjectName(QString::fromLatin1(kTabNames.at(i)));
    PCStat->addTab(tabs.at(i), QString::fromLatin1(kTabCaptions.at(i)));
  }
  TSChart = tabs[0];
  TSDay = tabs[1];
  TSWeek = tabs[2];
  TSMonth = tabs[3];
  TSYear = tabs[4];
  TSAllTime = tabs[5];

  // Chart tab: the charts above, their controls at the right.
  PNChartContainer = NewPanel(TSChart, "PNChartContainer");
  PNChart = NewPanel(TSChart, "PNChart");
  LBChartTimeBase = NewLabel(PNChart, "LBChartTimeBase", QStringLiteral("Time base:"));
  CoBChartTimeBase = NewCombo(PNChart, "CoBChartTimeBase");
  Place(LBChartTimeBase, 5, 5, 150, 18);
  Place(CoBChartTimeBase, 5, 23, 150, 22);
  for (int s = 0; s < kStatChartSeries; ++s) {
    LBChartSeries.at(s) =
        NewLabel(PNChart, shared::PascalFormat("LBChartSeries%d", s + 1).c_str(), QString());
    CoBChartSeries.at(s) =
        NewCombo(PNChart, shared::PascalFormat("CoBChartSeries%d", s + 1).c_str());
    Place(LBChartSeries.at(s), 5, 55 + 48 * s, 150, 18);
    Place(CoBChartSeries.at(s), 5, 73 + 48 * s, 150, 22);
    QFont font = CoBChartSeries.at(s)->font();
    font.setPointSize(8);
    font.setBold(true);
    CoBChartSeries.at(s)->setFont(font);
    QPalette colours = CoBChartSeries.at(s)->palette();
    colours.setColor(QPalette::Text, Helpers::RealtimeSeriesColors().at(s));
    colours.setColor(QPalette::ButtonText, Helpers::RealtimeSeriesColors().at(s));
    CoBChartSeries.at(s)->setPalette(colours);
  }
  BUExportChart = NewButton(PNChart, "BUExportChart", QStringLiteral("Export..."));
  Place(BUExportChart, 5, 55 + 48 * kStatChartSeries, 150, 25);
  for (int seconds : kChartPeriods) {
    CoBChartTimeBase->addItem(Q(shared::PascalFormat("%d %s", seconds, Message(TMsg::Second))));
  }

  BuildDayTab();

  // Week, month and year tabs.
  BUExportMonth = NewButton(TSMonth, "BUExportMonth", QStringLiteral("Export..."));
  BUImportMonth = NewButton(TSMonth, "BUImportMonth", QStringLiteral("Import..."));
  BUExportYear = NewButton(TSYear, "BUExportYear", QStringLiteral("Export..."));
  BUImportYear = NewButton(TSYear, "BUImportYear", QStringLiteral("Import..."));
  for (QPushButton* button : {BUExportMonth, BUExportYear}) Place(button, 10, 485, 100, 25);
  for (QPushButton* button : {BUImportMonth, BUImportYear}) Place(button, 115, 485, 100, 25);

  // All-time tab: hidden, nothing fills it.
  LBStatNoteAllTime = NewLabel(TSAllTime, "LBStatNoteAllTime", QString());
  BUExportAllTime = NewButton(TSAllTime, "BUExportAllTime", QStringLiteral("Export..."));
  PNCommandsAllTime = NewPanel(TSAllTime, "PNCommandsAllTime");
  LBAllTimeDate =
      NewLabel(PNCommandsAllTime, "LBAllTimeDate", QStringLiteral("Counted from date:"));
  EDAllTimeDate = NewEdit(PNCommandsAllTime, "EDAllTimeDate", true);

  SDExport = new TFileDialogShell(this, "SDExport", TFileDialogShell::TKind::Save);
  SDExport->DefaultExt = QStringLiteral("csv");
  ODImport = new TFileDialogShell(this, "ODImport", TFileDialogShell::TKind::Open);
  ODImport->DefaultExt = QStringLiteral("csv");
  TIMain = new QTimer(this);
  TIMain->setObjectName(QStringLiteral("TIMain"));
  TIMain->setInterval(1000);
  connect(TIMain, &QTimer::timeout, this, &TFrmStat::TIMainTimer);

  connect(BUStatReset, &QPushButton::clicked, this, &TFrmStat::BUStatResetClick);
  ConnectCsvButtons();
  // Only the day combo carries the day change.
  connect(CoBStatDay, qOverload<int>(&QComboBox::activated), this, &TFrmStat::CoBStatDayChange);
}

void TFrmStat::BuildDayTab() {
  LBOutStats = NewLabel(TSDay, "LBOutStats", QStringLiteral("Daily output status:"));
  LBInStats = NewLabel(TSDay, "LBInStats", QString());
  LBStatNote = NewLabel(TSDay, "LBStatNote", QString());
  PNCommands = NewPanel(TSDay, "PNCommands");
  LBStatDay = NewLabel(PNCommands, "LBStatDay", QStringLiteral("Show for day:"));
  CoBStatDay = NewCombo(PNCommands, "CoBStatDay");
  Place(LBStatDay, 5, 8, 95, 18);
  Place(CoBStatDay, 100, 5, 140, 22);
  for (int i = 0; i <= kStatStoredDays; ++i) CoBStatDay->addItem(QString());
  PNMMC = NewPanel(TSDay, "PNMMC");
  BUStatReset = NewButton(PNMMC, "BUStatReset", QStringLiteral("Erase internal stats..."));
  BUMMCRead = NewButton(PNMMC, "BUMMCRead", QStringLiteral("Read from SD card..."));
  BUMMCClear = NewButton(PNMMC, "BUMMCClear", QStringLiteral("Erase SD card stats..."));
  Place(BUStatReset, 0, 0, 190, 25);
  Place(BUMMCRead, 0, 30, 190, 25);
  Place(BUMMCClear, 0, 60, 190, 25);
}

// ---- Items -------------------------------------------------------------------------------

void TFrmStat::Init(std::int32_t /*index*/) {
  if (FItemsDefined) return;
  DefineItems();
  FItemsDefined = true;
}

void TFrmStat::DefineItems() {
  const std::vector<TStatItemDef>& defs = StatItems();
  std::size_t next = 0;
  const auto add = [&](TRoute route) -> TPageItem* {
    const TStatItemDef& def = defs.at(next++);
    TPageItem* item = nullptr;
    if (def.List == TStatList::Main) {
      item = AddItem(def.Title, def.Symbol, def.Usage, def.Digits, 0, def.Multiplier, def.Count, 4);
    } else if (FItems) {
      item = FItems->AddItem(def.Title, def.Symbol, def.Usage, def.Digits, 0, def.Multiplier,
                             def.Count, 4);
    }
    if (item != nullptr && def.List == TStatList::Main) FRoutes[item->Handle()] = route;
    return item;
  };
  using K = TRoute::TKind;

  for (int g = 0; g < kStatGroups; ++g)
    for (int k = 0; k < kStatEnergies; ++k) FDayItems[g][k] = add({K::DayEnergy, g, k, 0});
  for (int o = 0; o < kStatOutputs; ++o) FDayOutputItems[o] = add({K::DayOutput, o, 0, 0});
  FDayInputItem = add({K::DayInput, 0, 0, 0});
  for (int d = 0; d < kStatStoredDays; ++d) {
    for (int g = 0; g < kStatGroups; ++g)
      for (int k = 0; k < kStatEnergies; ++k) FWeekItems[d][g][k] = add({K::WeekEnergy, d, g, k});
    for (int o = 0; o < kStatOutputs; ++o) FWeekOutputItems[d][o] = add({K::WeekOther, d, o, 0});
    FWeekInputItems[d] = add({K::WeekOther, d, 0, 0});
  }
  for (int m = 0; m < kStatMonthDays; ++m)
    for (int k = 0; k < kStatEnergies; ++k) FMonthItems[m][k] = add({K::Month, m, 0, k});
  for (int m = 0; m < kStatMonths; ++m)
    for (int k = 0; k < kStatEnergies; ++k) FYearItems[m][k] = add({K::Year, m, 0, k});
  FStatDateItem = add({K::Date, 0, 0, 0});
  FStatResetItem = add({K::Other, 0, 0, 0});
  FChartModifiedItem = add({K::Other, 0, 0, 0});
  FStatWriteItem = add({K::Other, 0, 0, 0});
  FChartPeriodItem = add({K::ChartPeriod, 0, 0, 0});
  for (int s = 0; s < kStatChartSeries; ++s) {
    FChartIndexItems[s] = add({K::ChartIndex, s, 0, 0});
    FChartDivisorItems[s] = add({K::Other, s, 0, 0});
  }
  // The ring's list, read only when asked.
  FItems = FStatHost.NewOwnList();
  FChartStampItem = add({});
  FChartDataPtrItem = add({});
  for (int s = 0; s < kStatChartSeries; ++s) FChartValueItems[s] = add({});
}

bool TFrmStat::ItemUpdated(const void* handle) {
  const auto found = FRoutes.find(handle);
  if (found == FRoutes.end()) return false;
  const TRoute& route = found->second;
  using K = TRoute::TKind;
  const auto energy = [](std::int32_t k) { return static_cast<TStatEnergy>(k); };
  switch (route.Kind) {
    case K::DayEnergy:
      if (FShownDay < 0 && FDayItems[route.A][route.B] != nullptr)
        ShowDayValue(energy(route.B), route.A, *FDayItems[route.A][route.B], kRunningDayDivisor);
      break;
    case K::DayOutput:
      if (FShownDay < 0 && FDayOutputItems[route.A] != nullptr)
        ShowOutputDayValue(route.A, *FDayOutputItems[route.A], kRunningDayDivisor);
      break;
    case K::DayInput:
      if (FShownDay < 0 && FDayInputItem != nullptr)
        ShowInputDayValue(*FDayInputItem, kRunningDayDivisor);
      break;
    case K::WeekEnergy:
      // The phase groups wait until their day is picked.
      if (route.B == kStatSumGroup)
        ShowHistoryValue(THistoryChart::Week, energy(route.C), route.A,
                         *FWeekItems[route.A][route.B][route.C]);
      break;
    case K::Month:
      ShowHistoryValue(THistoryChart::Month, energy(route.C), route.A,
                       *FMonthItems[route.A][route.C]);
      break;
    case K::Year:
      ShowHistoryValue(THistoryChart::Year, energy(route.C), route.A,
                       *FYearItems[route.A][route.C]);
      break;
    case K::Date:
      FStatDate =
          Helpers::PackedDateToDate(static_cast<std::uint32_t>(FStatDateItem->GetValueAsInt()));
      SetDates();
      if (FStatHost.Running()) ShowRunningDay();
      break;
    case K::ChartPeriod:
      SelectClamped(CoBChartTimeBase, FChartPeriodItem->GetValueAsInt());
      break;
    case K::ChartIndex: {
      QComboBox* combo = CoBChartSeries.at(route.A);
      const std::int64_t value = FChartIndexItems.at(route.A)->GetValueAsInt();
      combo->setCurrentIndex(value >= 0 && value < combo->count() ? static_cast<int>(value) : -1);
      break;
    }
    case K::WeekOther:
    case K::Other:
      break;
  }
  return true;
}

void TFrmStat::SetStatUsage(std::int32_t usage) {
  const auto set = [usage](TPageItem* item) {
    if (item != nullptr) item->SetUsage(usage);
  };
  for (int d = 0; d < kStatStoredDays; ++d) {
    for (const TEnergyItems& group : FWeekItems[d])
      for (TPageItem* item : group) set(item);
    for (TPageItem* item : FWeekOutputItems[d]) set(item);
    set(FWeekInputItems[d]);
  }
  for (const TEnergyItems& day : FMonthItems)
    for (TPageItem* item : day) set(item);
  for (const TEnergyItems& month : FYearItems)
    for (TPageItem* item : month) set(item);
}

void TFrmStat::SetDefaults() {
  if (ChartHooks.SetDefaults) ChartHooks.SetDefaults();
  const auto zero = [](TPageItem* item) {
    if (item != nullptr) item->SetValueAsInt(0);
  };
  for (const TEnergyItems& group : FDayItems)
    for (TPageItem* item : group) zero(item);
  for (TPageItem* item : FDayOutputItems) zero(item);
  zero(FDayInputItem);
  for (int d = 0; d < kStatStoredDays; ++d) {
    for (const TEnergyItems& group : FWeekItems[d])
      for (TPageItem* item : group) zero(item);
    for (TPageItem* item : FWeekOutputItems[d]) zero(item);
    zero(FWeekInputItems[d]);
  }
  for (const TEnergyItems& day : FMonthItems)
    for (TPageItem* item : day) zero(item);
  for (const TEnergyItems& month : FYearItems)
    for (TPageItem* item : month) zero(item);
  if (ChartHooks.Rebuild) ChartHooks.Rebuild();
}

void TFrmStat::ForceUpdate() {
  if (FItems) FItems->ForceUpdate();
}

void TFrmStat::FreeItems() {
  FItems.reset();
  FChartStampItem = nullptr;
  FChartDataPtrItem = nullptr;
  FChartValueItems.fill(nullptr);
}

TDataItemList* TFrmStat::OwnItems() { return FItems ? FItems->Items() : nullptr; }

TFrmOutDayStat* TFrmStat::GetOutDayStat(int output) const {
  if (output < 0 || output >= kStatOutputs) return nullptr;
  return FOutDayStats.at(output);
}

// ---- The write sequence ------------------------------------------------------------------

void TFrmStat::ResetOnRead() {
  FChartConfigModified = false;
  FChartRebuild = true;
  FChartReadCountdown = 0;
  FChartReadDue = true;
}

void TFrmStat::TriggerWrite() {
  if (FItems) FItems->TriggerWrite();
}

bool TFrmStat::RequestStatWrite(TCommandGateway& /*gateway*/, TCommandOwner& owner) {
  // The window's gateway records the completion for owner.
  if (FStatWriteItem == nullptr) return false;
  return Host().WriteNow(*FStatWriteItem, 1, owner);
}

void TFrmStat::EndStatWrite() {
  SetStatUsage(0);
  FStatImported = false;
}

void TFrmStat::StoreToItems() {
  if (ChartHooks.StoreToItems) ChartHooks.StoreToItems();
}

void TFrmStat::ReloadChart() {
  if (ChartHooks.Reload) ChartHooks.Reload();
}

// ---- Idle refresh and page timer ---------------------------------------------------------

void TFrmStat::UpdateButtons() {
  const bool allowed = FStatHost.Connected() && !FStatHost.DownloadRunning() &&
                       FStatHost.MainDataReceived() && FStatHost.ReadAllowed() &&
                       FStatHost.WriteAllowed();
  for (QPushButton* button : {BUStatReset, BUImportMonth, BUImportYear}) {
    if (button->isEnabled() != allowed) button->setEnabled(allowed);
  }
}

void TFrmStat::TIMainTimer() {
  if (FStatHost.Connected() && FItems && FItems->DataReceived()) {
    if (ChartHooks.Draw) ChartHooks.Draw();
    FChartReadDue = true;
  }
  if (FChartReadCountdown > 0) {
    --FChartReadCountdown;
    if (FChartReadCountdown == 0) FChartReadDue = true;
  }
  if (FChartReadDue && FItems && FStatHost.StatTabShown() && PCStat->currentIndex() == kChartTab &&
      FStatHost.Connected() && !FStatHost.DownloadRunning() && FStatHost.MainDataReceived() &&
      FStatHost.ReadAllowed() && FStatHost.WriteAllowed()) {
    FItems->ResetDataReceived();
    FItems->TriggerRead();
    FChartReadDue = false;
    FChartReadCountdown = 5;
  }
}

void TFrmStat::BUStatResetClick() {
  const int answer =
      ShowMessageBox(this, Message(TMsg::QueryStatClear), TMsgButtons::YesNo, TMsgIcon::Question);
  if (answer == 1 && FStatResetItem != nullptr) FStatResetItem->SetValueToWriteAsInt(1);
}

// ---- Language ----------------------------------------------------------------------------

void TFrmStat::LoadLanguage(TXmlLoc& document) {
  std::string text;
  for (const TCaptionKey& key : kCaptionKeys) {
    if (!document.GetText(key.Key, text)) continue;
    const QString name = QString::fromLatin1(key.Control);
    const int tab = static_cast<int>(
        std::find_if(kTabNames.begin(), kTabNames.end(),
                     [&](const char* tabName) { return name == QLatin1String(tabName); }) -
        kTabNames.begin());
    if (tab < kTabs) {
      PCStat->setTabText(tab, Q(text));
    } else if (auto* label = findChild<QLabel*>(name)) {
      label->setText(Q(text));
    } else if (auto* button = findChild<QPushButton*>(name)) {
      button->setText(Q(text));
    }
  }
  for (TMsg slot : kPageTexts) {
    if (document.GetText(MessageKey(slot), text)) SetMessage(slot, text);
  }

  LBInStats->setText(Q(shared::PascalFormat(Message(TMsg::StatInputs), "FB")));
  for (QPushButton* button : {BUExportYear, BUExportAllTime, BUExportChart})
    button->setText(BUExportMonth->text());
  BUImportYear->setText(BUImportMonth->text());
  Helpers::InitStatSeries();
  for (int s = 0; s < kStatChartSeries; ++s) {
    LBChartSeries.at(s)->setText(
        Q(shared::PascalFormat("%s %d:", Message(TMsg::StatSeries), s + 1)));
  }
  if (ChartHooks.LoadLanguage) ChartHooks.LoadLanguage(document);
  CaptionPhaseFrames();
}

// ---- Layout ------------------------------------------------------------------------------

void TFrmStat::TSChartResize() {
  PNChartContainer->resize(TSChart->contentsRect().width(), PNChartContainer->height());
}

void TFrmStat::SetRemoteOutputsVisible(bool on) { FRemoteShown = on; }

void TFrmStat::TSWeekResize() {}

void TFrmStat::TSMonthResize() {}

void TFrmStat::TSYearResize() {}

void TFrmStat::Refresh() {
  if (FChartRebuild && FStatHost.MainDataReceived()) {
    if (ChartHooks.Rebuild) ChartHooks.Rebuild();
    FChartRebuild = false;
  }
  // The charts repaint once per idle pass however many values arrived.
  FWeekRedraw = false;
  FMonthRedraw = false;
  FYearRedraw = false;
  RedrawDayCharts();
  UpdateButtons();
}

}  // namespace surpio::desk
