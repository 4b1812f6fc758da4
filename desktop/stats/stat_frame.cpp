/*
 * Builds and runs the statistics page: a tab widget holding the real-time chart, day, week, month,
 * year and a hidden all-time tab, with controls placed in design pixels that Scaled turns into
 * screen pixels and Design turns back. Construction must run BuildForm first, because it creates
 * the tab widget and tabs that BuildDayTab and BuildHistoryTabs fill. Init defines the page's data
 * items once, in the fixed order of StatItems(), and records a route per main-list item so that
 * ItemUpdated can send each update to the right display. A one-second timer queues reads of the
 * real-time chart's own item list. The optional ChartHooks callbacks receive the chart work, and
 * resize events caught by eventFilter lay out the charts again.
 */
#include "desktop/stats/stat_frame.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/binding/value_forms.h"
#include "desktop/binding/xml_loc.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/files/language_loader.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/value_display.h"
#include "desktop/shell/language/language_keys.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/stats/day_chart_frame.h"
#include "desktop/stats/k_chart.h"
#include "desktop/stats/realtime_chart_rules.h"
#include "desktop/stats/small_frames.h"
#include "desktop/widgets/chart_styles.h"
#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {
namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The page's own texts, read from the file's root.
constexpr std::array<TMsg, 22> kPageTexts = {
    TMsg::StatPowers,   TMsg::StatTemperatures, TMsg::StatUnassigned, TMsg::StatSeries,
    TMsg::StatNote,     TMsg::StatPhase,        TMsg::StatCons,       TMsg::StatConsSelf,
    TMsg::StatConsHt,   TMsg::StatConsLt,       TMsg::StatProd,       TMsg::StatSurplus,
    TMsg::StatTotal,    TMsg::StatFileChart,    TMsg::StatWeekChart,  TMsg::StatFileMonth,
    TMsg::StatFileYear, TMsg::StatFileWeek,     TMsg::StatFileSdcard, TMsg::StatFileAllTime,
    TMsg::StatDate,     TMsg::StatInputs};

// The page's tabs in their order.
constexpr std::array<const char*, TFrmStat::kTabs> kTabNames = {"TSChart", "TSDay",  "TSWeek",
                                                                "TSMonth", "TSYear", "TSAllTime"};

// A control's built-in caption.
QString Builtin(std::string_view control) {
  // The view carries its own length, so the text needs no terminator.
  const std::string_view text = StatCaption(control);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Design sizes of the Day tab's parts.
constexpr int kPhaseStep = 114;
// Column and row pitch of the day charts: chart g goes to column g % 2 and row g / 2.
constexpr int kDayChartColumn = 200;
constexpr int kDayChartRow = 190;
constexpr int kCommandsHeight = 32;
// Height of the week chart; the month and year charts take half of it each, and the button row at
// y 485 sits just below 5 + 480.
constexpr int kWeekHeight = 480;
// Light yellow of the sum group ($9CFFFF: red in the low byte).
constexpr TColor kSumColour = 0x9CFFFF;

// A tab that asks for the room of its design and makes do with its minimum.
class TDesignTab : public QWidget {
 public:
  using QWidget::QWidget;
  // A tab whose Design was never set falls back to QWidget's own hint; the constructor sets Design
  // for every tab except the all-time one.
  [[nodiscard]] QSize sizeHint() const override {
    return Design.isValid() ? Design : QWidget::sizeHint();
  }
  // Filled by the constructor from the children's bounding rect plus a 10-pixel margin.
  QSize Design;
};

// Below the history charts: the buttons and the legend in one row.
constexpr int kBelowCharts = 35;
// The history charts' least height each.
constexpr int kLeastChartHeight = 110;

// Local time as a day count from DateToDays plus the elapsed fraction of the day, e.g. noon adds
// 43200000 / 86400000 = 0.5.
shared::TDateTime NowDateTime() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return static_cast<double>(shared::DateToDays(date.year(), date.month(), date.day())) +
         time.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

// Order matters: BuildForm creates PCStat and the tabs that the two later builders parent to, and
// the design sizes below are measured only after every child is placed.
TFrmStat::TFrmStat(TPageHost& host, TStatHost& statHost, QWidget* parent)
    : TPageFrame(host, parent), FStatHost(statHost) {
  setObjectName(QStringLiteral("FrmStat"));
  BuildForm();
  BuildDayTab();
  BuildHistoryTabs();
  connect(BUStatReset, &QPushButton::clicked, this, &TFrmStat::BUStatResetClick);
  ConnectCsvButtons();
  // Only the day combo carries the day change.
  connect(CoBStatDay, qOverload<int>(&QComboBox::activated), this, &TFrmStat::CoBStatDayChange);
  // The date-dependent texts follow the device's date once it arrives.
  FStatDate = NowDateTime();
  // Until the Date item arrives, the texts use the local clock.
  SetDates();
  CaptionPhaseFrames();
  // Each tab asks for the room its controls have by design; it makes do with
  // less: the history charts share the height left above their buttons.
  for (QWidget* tab : {TSChart, TSDay, TSWeek, TSMonth, TSYear}) {
    // The Day tab's controls lie on the scrolled sheet PNDay, so that sheet's rect stands for the
    // tab's.
    const QRect used = (tab == TSDay ? PNDay : tab)->childrenRect();
    static_cast<TDesignTab*>(tab)->Design =
        QSize(used.right() + Scaled(this, 10), used.bottom() + Scaled(this, 10));
  }
  // The week legend's right edge plus 10 fixes one minimum width shared by all three history tabs.
  const int historyWidth = FLegends.at(PCStat->indexOf(TSWeek))->geometry().right() + Scaled(this, 10);
  // The least height is a 5-pixel top, one chart at its least height and the button row; month and
  // year below hold two charts.
  TSWeek->setMinimumSize(historyWidth, Scaled(this, 5 + kLeastChartHeight + kBelowCharts));
  for (QWidget* tab : {TSMonth, TSYear})
    tab->setMinimumSize(historyWidth, Scaled(this, 5 + 2 * kLeastChartHeight + kBelowCharts));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PCStat);
  TSAllTime->setVisible(false);
  // The all-time tab is the last one (index kTabs - 1), hidden both as a widget and in the tab
  // bar.
  PCStat->setTabVisible(kTabs - 1, false);
  PCStat->setCurrentWidget(TSDay);
  // A hidden tab stays out of reach: the tab bar still lists it to
  // assistive tools and code, and choosing it returns to the last shown tab.
  connect(PCStat, &QTabWidget::currentChanged, this, [this](int index) {
    // currentChanged reports -1 when no tab is current.
    if (index < 0) return;
    if (PCStat->isTabVisible(index)) {
      FLastTab = index;
    } else if (PCStat->isTabVisible(FLastTab)) {
      PCStat->setCurrentIndex(FLastTab);
    }
  });
  // The memory card buttons are built and placed but stay hidden.
  BUMMCRead->setVisible(false);
  BUMMCClear->setVisible(false);
}

// Unregisters the page as a command owner with the host before it goes away.
TFrmStat::~TFrmStat() { Host().ForgetOwner(*this); }

// Completions of the page's own writes, such as the reset, need no follow-up.
void TFrmStat::CommandDone(TCommandKind /*kind*/, std::int32_t /*result*/) {}

void TFrmStat::BuildForm() {
  PCStat = new QTabWidget(this);
  PCStat->setObjectName(QStringLiteral("PCStat"));
  std::array<QWidget*, kTabs> tabs{};
  // Tab i takes kTabNames[i] both as object name and as key of its built-in caption; LoadLanguage
  // finds tabs by the same names.
  for (int i = 0; i < kTabs; ++i) {
    tabs.at(i) = new TDesignTab(PCStat);
    tabs.at(i)->setObjectName(QString::fromLatin1(kTabNames.at(i)));
    PCStat->addTab(tabs.at(i), Builtin(kTabNames.at(i)));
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
  LBChartTimeBase = NewLabel(PNChart, "LBChartTimeBase", Builtin("LBChartTimeBase"));
  CoBChartTimeBase = NewCombo(PNChart, "CoBChartTimeBase");
  Place(LBChartTimeBase, 5, 5, 150, 18);
  Place(CoBChartTimeBase, 5, 23, 150, 22);
  // Each label and combo pair takes 48 design pixels: for s = 2 the label sits at y 151 and the
  // combo at 169.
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
    // The combo's text takes the colour of its series in the real-time chart.
    colours.setColor(QPalette::Text, Helpers::RealtimeSeriesColors().at(s));
    colours.setColor(QPalette::ButtonText, Helpers::RealtimeSeriesColors().at(s));
    CoBChartSeries.at(s)->setPalette(colours);
  }
  BUExportChart = NewButton(PNChart, "BUExportChart", QStringLiteral("Export..."));
  // The export button goes below the last pair, at 55 + 48 * kStatChartSeries.
  Place(BUExportChart, 5, 55 + 48 * kStatChartSeries, 150, 25);
  // One entry per period, "seconds unit"; the ChartPeriod item selects among them by index.
  for (const std::int32_t seconds : kChartPeriods) {
    CoBChartTimeBase->addItem(Q(shared::PascalFormat("%d %s", seconds, Message(TMsg::Second))));
  }

  // The real-time chart's two charts, one above the other, its controls at
  // their right.
  CHPowers = NewChart(PNChartContainer, "CHPowers");
  CHTemperatures = NewChart(PNChartContainer, "CHTemperatures");
  // Two charts, each kWeekHeight / 2 high, stacked in a 700-wide container; the control panel
  // starts at x 705, just right of it.
  Place(PNChartContainer, 0, 0, 700, kWeekHeight + 10);
  Place(CHPowers, 0, 5, 700, kWeekHeight / 2);
  Place(CHTemperatures, 0, 5 + kWeekHeight / 2, 700, kWeekHeight / 2);
  Place(PNChart, 705, 5, 160, 55 + 48 * kStatChartSeries + 30);

  // All-time tab: hidden, nothing fills it.
  LBStatNoteAllTime = NewLabel(TSAllTime, "LBStatNoteAllTime", QString());
  BUExportAllTime = NewButton(TSAllTime, "BUExportAllTime", QStringLiteral("Export..."));
  PNCommandsAllTime = NewPanel(TSAllTime, "PNCommandsAllTime");
  LBAllTimeDate = NewLabel(PNCommandsAllTime, "LBAllTimeDate", Builtin("LBAllTimeDate"));
  EDAllTimeDate = NewEdit(PNCommandsAllTime, "EDAllTimeDate", true);

  // Both dialogs add the csv extension when none is typed.
  SDExport = new TFileDialogShell(this, "SDExport", TFileDialogShell::TKind::Save);
  SDExport->DefaultExt = QStringLiteral("csv");
  ODImport = new TFileDialogShell(this, "ODImport", TFileDialogShell::TKind::Open);
  ODImport->DefaultExt = QStringLiteral("csv");
  TIMain = new QTimer(this);
  TIMain->setObjectName(QStringLiteral("TIMain"));
  // The one-second tick drives TIMainTimer from construction on, whether or not the page is shown.
  TIMain->setInterval(1000);
  connect(TIMain, &QTimer::timeout, this, &TFrmStat::TIMainTimer);
  TIMain->start();
  // The Day tab is not watched here: the scroll area resizes the sheet PNDay, which BuildDayTab
  // watches instead.
  for (QWidget* tab : {TSChart, TSWeek, TSMonth, TSYear}) tab->installEventFilter(this);
}

void TFrmStat::BuildDayTab() {
  // The day's parts lie on a sheet that scrolls in the tab: they need more
  // height than the other tabs, which should not scroll for them.
  auto* box = new QScrollArea(TSDay);
  box->setObjectName(QStringLiteral("SBDay"));
  box->setFrameShape(QFrame::NoFrame);
  // The sheet follows the viewport's size down to the minimum that TSDayResize sets; below that,
  // scroll bars appear.
  box->setWidgetResizable(true);
  PNDay = new QWidget(box->viewport());
  PNDay->setObjectName(QStringLiteral("PNDay"));
  box->setWidget(PNDay);
  auto* fill = new QVBoxLayout(TSDay);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(box);
  QWidget* const sheet = PNDay;
  LBOutStats = NewLabel(sheet, "LBOutStats", Builtin("LBOutStats"));
  LBInStats = NewLabel(sheet, "LBInStats", QString());
  LBStatNote = NewLabel(sheet, "LBStatNote", QString());
  PNCommands = NewPanel(sheet, "PNCommands");
  LBStatDay = NewLabel(PNCommands, "LBStatDay", Builtin("LBStatDay"));
  CoBStatDay = NewCombo(PNCommands, "CoBStatDay");
  Place(LBStatDay, 5, 8, 95, 18);
  Place(CoBStatDay, 100, 5, 140, 22);
  // One more entry than stored days, left empty here.
  for (int i = 0; i <= kStatStoredDays; ++i) CoBStatDay->addItem(QString());
  PNMMC = NewPanel(sheet, "PNMMC");
  BUStatReset = NewButton(PNMMC, "BUStatReset", Builtin("BUStatReset"));
  BUMMCRead = NewButton(PNMMC, "BUMMCRead", Builtin("BUMMCRead"));
  BUMMCClear = NewButton(PNMMC, "BUMMCClear", Builtin("BUMMCClear"));
  Place(BUStatReset, 0, 0, 158, 25);
  Place(BUMMCRead, 0, 30, 158, 25);
  Place(BUMMCClear, 0, 60, 158, 25);

  // The four phase groups, one below the other, level with the charts
  // (the erase button stands above them, so that it shows without
  // scrolling); the sum group light yellow.
  int phaseWidth = 0;
  // Group g goes to y = 5 + 32 + 5 + 114 * g, e.g. g = 2 at 270, below the row of commands.
  for (int g = 0; g < kStatGroups; ++g) {
    auto* frame = new TFrmPhaseStat(sheet);
    frame->setObjectName(Q(shared::PascalFormat("%sPhaseStat%d", "TSDay", g)));
    // The frame's width is in screen pixels, so it is turned back into design pixels; all frames
    // have the same class, so the last one's value stands for all.
    phaseWidth = Design(frame->width());
    frame->move(Scaled(this, 5), Scaled(this, 5 + kCommandsHeight + 5 + kPhaseStep * g));
    frame->SetFrameWidth(phaseWidth);
    if (g == kStatSumGroup) frame->SetEditColour(kSumColour);
    FPhaseStats.at(g) = frame;
  }
  // The day charts in two columns right of them: groups 0 and 2 left, 1
  // and 3 right, 0 and 1 in the first row.
  const int chartsLeft = 5 + phaseWidth + 5;
  const int chartsTop = 5 + kCommandsHeight + 5;
  int chartWidth = 0;
  for (int g = 0; g < kStatGroups; ++g) {
    auto* chart = new TFrmDayChart(sheet);
    chart->setObjectName(Q(shared::PascalFormat("%sPhaseChart%d", "TSDay", g)));
    // The sum group's name repeats the one argument three times, giving "L1+L2+L3"; the others
    // give "L1" to "L3".
    chart->SetGroupName(g == kStatSumGroup ? shared::PascalFormat("%0:s1+%0:s2+%0:s3", "L")
                                           : shared::PascalFormat("%s%d", "L", g + 1));
    // Example: g = 3 goes to column 1 and row 1, at chartsLeft + 200 and chartsTop + 190.
    chart->move(Scaled(this, chartsLeft + (g % 2) * kDayChartColumn),
                Scaled(this, chartsTop + (g / 2) * kDayChartRow));
    if (g == kStatSumGroup) chart->SetChartColour(kSumColour);
    chartWidth = Design(chart->width());
    FDayCharts.at(g) = chart;
  }
  // The command panel spans both chart columns, less 10.
  Place(PNCommands, chartsLeft, 5, 2 * kDayChartColumn - 10, kCommandsHeight);
  // The note goes under the second row of charts.
  const int noteTop = chartsTop + 2 * kDayChartRow + 5;

  // Each output's and the FB input's energy, right of the charts.
  const int outLeft = chartsLeft + kDayChartColumn + chartWidth + 5;
  // The note may reach under the output column.
  Place(LBStatNote, chartsLeft + 5, noteTop, 600, 18);
  for (int o = 0; o < kStatOutputs; ++o) {
    auto* frame = new TFrmOutDayStat(sheet);
    frame->setObjectName(Q(shared::PascalFormat("OutDayStats%d", o)));
    frame->SetIndex(o);
    frame->OutputNameChanged("");
    // Only outputs 0 to 5 show at first; SetRemoteOutputsVisible switches the rest.
    frame->setVisible(o < 6);
    FOutDayStats.at(o) = frame;
  }
  auto* input = new TFrmInDayStat(sheet);
  input->setObjectName(QStringLiteral("InDayStats0"));
  input->LBInputName->setText(Q(TLegacy::InputName(4) + ":"));
  FInDayStats[0] = input;
  FDayOutLeft = outLeft;
  // The sheet width needed for the column to fit beside the charts: its left plus its 300-wide
  // rows plus a 10 margin.
  FDayWideWidth = outLeft + 300 + 10;
  PlaceDayOutputs(outLeft, 5);

  Place(PNMMC, 5, 5, phaseWidth, kCommandsHeight);
  auto* legend = new TFrmStatLegend(sheet);
  legend->setObjectName(QStringLiteral("FrmLegend1"));
  legend->move(Scaled(this, chartsLeft + 5), Scaled(this, noteTop + 18 + 10));
  FLegends[kDayTab] = legend;
  // The column's top when it goes below the charts: under whichever of the phase groups and the
  // legend ends lower, plus 10.
  FDayBelowTop = std::max(Design(FPhaseStats.back()->geometry().bottom() + 1),
                          Design(legend->geometry().bottom() + 1)) + 10;
  // The sheet never narrows below the output column's left or the legend's right edge plus 5.
  FDayLeastWidth = std::max(outLeft, Design(legend->geometry().right() + 1) + 5);
  // Resizing the sheet drives TSDayResize.
  PNDay->installEventFilter(this);
}

// The output column: its caption, a row a slot (outputs 7 to 12 keep
// theirs while hidden), then the FB input.
int TFrmStat::PlaceDayOutputs(int left, int top) {
  Place(LBOutStats, left, top, 300, 18);
  // The first row goes under the 18-high caption and a 5 gap; each output row is 25 further down.
  int y = top + 18 + 5;
  for (TFrmOutDayStat* frame : FOutDayStats) {
    frame->move(Scaled(this, left), Scaled(this, y));
    y += 25;
  }
  // After the loop y lies 25 past the last row: taking back 25, then adding the 22-high row and a
  // 5 gap, puts the FB caption 27 below the last row's top.
  y += 5 - 25 + 22;
  Place(LBInStats, left, y, 300, 18);
  FInDayStats[0]->move(Scaled(this, left), Scaled(this, y + 18 + 5));
  // The column's bottom in design pixels, for the sheet's height.
  return Design(FInDayStats[0]->geometry().bottom() + 1);
}

// The output column stands right of the charts where the sheet is wide
// enough, else below them; the sheet is as high as its parts.
void TFrmStat::TSDayResize() {
  // Compared in screen pixels, since the sheet's width is.
  const bool beside = PNDay->width() >= Scaled(this, FDayWideWidth);
  const int bottom = beside ? PlaceDayOutputs(FDayOutLeft, 5) : PlaceDayOutputs(5, FDayBelowTop);
  // Whichever of the column and the fixed parts reaches lower sets the height.
  const int height = std::max(bottom, FDayBelowTop) + 5;
  const QSize least(Scaled(this, FDayLeastWidth), Scaled(this, height));
  // Setting only on change keeps every resize from starting another relayout.
  if (PNDay->minimumSize() != least) PNDay->setMinimumSize(least);
}

void TFrmStat::BuildHistoryTabs() {
  CHWeek = NewChart(TSWeek, "CHWeek");
  CHMonthProd = NewChart(TSMonth, "CHMonthProd");
  CHMonthCons = NewChart(TSMonth, "CHMonthCons");
  CHYearProd = NewChart(TSYear, "CHYearProd");
  CHYearCons = NewChart(TSYear, "CHYearCons");
  Place(CHWeek, 5, 5, 860, kWeekHeight);
  // In month and year the production chart fills the upper half and consumption the lower.
  for (KChartView* chart : {CHMonthProd, CHYearProd}) Place(chart, 5, 5, 860, kWeekHeight / 2);
  for (KChartView* chart : {CHMonthCons, CHYearCons})
    Place(chart, 5, 5 + kWeekHeight / 2, 860, kWeekHeight / 2);
  BUExportMonth = NewButton(TSMonth, "BUExportMonth", Builtin("BUExportMonth"));
  BUImportMonth = NewButton(TSMonth, "BUImportMonth", Builtin("BUImportMonth"));
  BUExportYear = NewButton(TSYear, "BUExportYear", QStringLiteral("Export..."));
  BUImportYear = NewButton(TSYear, "BUImportYear", QStringLiteral("Import..."));
  // y 485 lies just below the 5 + 480 charts; PlaceBelowCharts moves the buttons later when the
  // tab resizes.
  for (QPushButton* button : {BUExportMonth, BUExportYear}) Place(button, 10, 485, 100, 25);
  for (QPushButton* button : {BUImportMonth, BUImportYear}) Place(button, 115, 485, 100, 25);
  SetUpHistoryCharts();
  // The legend right of the buttons, in their row.
  for (int tab = 2; tab <= 4; ++tab) {
    auto* legend = new TFrmStatLegend(PCStat->widget(tab));
    legend->setObjectName(Q(shared::PascalFormat("FrmLegend%d", tab)));
    legend->move(Scaled(this, 225), Scaled(this, kWeekHeight + 10));
    FLegends.at(tab) = legend;
  }
}

void TFrmStat::PlaceBelowCharts(QWidget* tab, int chartsBottom) {
  const int top = chartsBottom + Scaled(this, 5);
  // Every button directly on the tab keeps its x and moves to the row under the charts; the legend
  // goes 5 lower, and a tab with no legend is skipped.
  for (QPushButton* button : tab->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    button->move(button->x(), top);
  const int index = PCStat->indexOf(tab);
  if (index >= 0 && FLegends.at(index) != nullptr)
    FLegends.at(index)->move(FLegends.at(index)->x(), top + Scaled(this, 5));
}

KChartView* TFrmStat::NewChart(QWidget* parent, const char* name) {
  auto* chart = new KChartView(parent);
  chart->setObjectName(QString::fromLatin1(name));
  // Every chart on the page uses the form's palette.
  chart->SetColorPaletteIndex(kFormPaletteIndex);
  return chart;
}

int TFrmStat::Design(int pixels) const {
  const int unit = Scaled(this, 1000);
  // The inverse of Scaled: unit is the screen size of 1000 design pixels, e.g. at 150 % unit is
  // 1500 and 300 pixels give 200. A unit of 0 or less returns pixels as given.
  return unit <= 0 ? pixels : static_cast<int>(std::lround(pixels * 1000.0 / unit));
}

// ---- Items -------------------------------------------------------------------------------

void TFrmStat::Init(std::int32_t /*index*/) {
  // Items are defined once; later calls, whatever their index, do nothing.
  if (FItemsDefined) return;
  DefineItems();
  FItemsDefined = true;
}

void TFrmStat::DefineItems() {
  // Each add call takes the next definition in order, so the calls below must follow the order of
  // StatItems(); at() throws when the calls outnumber the definitions.
  const std::vector<TStatItemDef>& defs = StatItems();
  std::size_t next = 0;
  const auto add = [&](TRoute route) -> TPageItem* {
    const TStatItemDef& def = defs.at(next++);
    TPageItem* item = nullptr;
    if (def.List == TStatList::Main) {
      // Main-list items go onto the page itself; other definitions go to the ring's list once
      // FItems exists, and get no item before that.
      item = AddItem(def.Title, def.Symbol, def.Usage, def.Digits, 0, def.Multiplier, def.Count, 4);
    } else if (FItems) {
      item = FItems->AddItem(def.Title, def.Symbol, def.Usage, def.Digits, 0, def.Multiplier,
                             def.Count, 4);
    }
    // Only main-list items get a route; ring items are read through their own list.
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
  // Handles without a route return false, so the caller can deal with them.
  const auto found = FRoutes.find(handle);
  if (found == FRoutes.end()) return false;
  const TRoute& route = found->second;
  using K = TRoute::TKind;
  const auto energy = [](std::int32_t k) { return static_cast<TStatEnergy>(k); };
  switch (route.Kind) {
    case K::DayEnergy:
      // FShownDay below 0 means the running day is shown; while a stored day is picked, running
      // values are not displayed.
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
      // The packed device date replaces the local clock's, the date texts follow, and the running
      // day is shown again when the host runs.
      FStatDate =
          Helpers::PackedDateToDate(static_cast<std::uint32_t>(FStatDateItem->GetValueAsInt()));
      SetDates();
      if (FStatHost.Running()) ShowRunningDay();
      break;
    case K::ChartPeriod:
      SelectClamped(CoBChartTimeBase, FChartPeriodItem->GetValueAsInt());
      if (ChartHooks.ItemShown) ChartHooks.ItemShown();
      break;
    case K::ChartIndex: {
      QComboBox* combo = CoBChartSeries.at(route.A);
      const std::int64_t value = FChartIndexItems.at(route.A)->GetValueAsInt();
      // A value outside the combo's entries clears its selection.
      combo->setCurrentIndex(value >= 0 && value < combo->count() ? static_cast<int>(value) : -1);
      if (ChartHooks.ItemShown) ChartHooks.ItemShown();
      break;
    }
    case K::WeekOther:
    // These items carry values but are not displayed.
    case K::Other:
      break;
  }
  return true;
}

void TFrmStat::SetStatUsage(std::int32_t usage) {
  // Only the week, month and year items are set; day and chart items keep their usage.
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
  // The chart hook resets first and Rebuild runs after every value is zeroed.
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
  // The ring's item pointers came from this list, so they are cleared with it.
  FItems.reset();
  FChartStampItem = nullptr;
  FChartDataPtrItem = nullptr;
  FChartValueItems.fill(nullptr);
}

TDataItemList* TFrmStat::OwnItems() { return FItems ? FItems->Items() : nullptr; }

TFrmOutDayStat* TFrmStat::GetOutDayStat(int output) const {
  // Out of range gives nullptr instead of throwing.
  if (output < 0 || output >= kStatOutputs) return nullptr;
  return FOutDayStats.at(output);
}

// ---- The write sequence ------------------------------------------------------------------

void TFrmStat::ResetOnRead() {
  // After a read, the chart's settings count as unchanged, a rebuild waits for the next Refresh,
  // and a chart read is due at the next tick.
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
  // Usage 0 on the history items, and the import mark cleared, end a write.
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
  // The same five host conditions that gate the chart read in TIMainTimer.
  const bool allowed = FStatHost.Connected() && !FStatHost.DownloadRunning() &&
                       FStatHost.MainDataReceived() && FStatHost.ReadAllowed() &&
                       FStatHost.WriteAllowed();
  for (QPushButton* button : {BUStatReset, BUImportMonth, BUImportYear}) {
    // Runs on every idle pass, so a button is touched only when its state changes.
    if (button->isEnabled() != allowed) button->setEnabled(allowed);
  }
}

void TFrmStat::TIMainTimer() {
  // True when the ring's list received data since the last ResetDataReceived.
  const bool delivered = FStatHost.Connected() && FItems && FItems->DataReceived();
  if (delivered && ChartHooks.Draw) ChartHooks.Draw();
  // With a ReadDue hook, the hook alone decides; without one, a read falls due after each
  // delivery, or after 5 ticks (about 5 s) with none.
  if (ChartHooks.ReadDue) {
    if (ChartHooks.ReadDue(delivered)) FChartReadDue = true;
  } else {
    if (delivered) FChartReadDue = true;
    if (FChartReadCountdown > 0) {
      --FChartReadCountdown;
      if (FChartReadCountdown == 0) FChartReadDue = true;
    }
  }
  // Reads go out only while the page and its chart tab are shown and the host allows both reading
  // and writing.
  if (FChartReadDue && FItems && FStatHost.StatTabShown() && PCStat->currentIndex() == kChartTab &&
      FStatHost.Connected() && !FStatHost.DownloadRunning() && FStatHost.MainDataReceived() &&
      FStatHost.ReadAllowed() && FStatHost.WriteAllowed()) {
    // Cleared before the read, so the next delivered refers to this read.
    FItems->ResetDataReceived();
    FItems->TriggerRead();
    FChartReadDue = false;
    // A retry after 5 ticks if nothing arrives.
    FChartReadCountdown = 5;
    if (ChartHooks.ReadQueued) ChartHooks.ReadQueued();
  }
}

void TFrmStat::BUStatResetClick() {
  const int answer =
      ShowMessageBox(this, Message(TMsg::QueryStatClear), TMsgButtons::YesNo, TMsgIcon::Question);
  // Through the window's gateway, so that the completion is the page's and
  // never taken for a step of a running write.
  if (answer == 1 && FStatResetItem != nullptr) Host().WriteNow(*FStatResetItem, 1, *this);
}

// ---- Language ----------------------------------------------------------------------------

void TFrmStat::LoadLanguage(TXmlLoc& document) {
  std::string text;
  for (const TCaptionKey& key : StatCaptionKeys()) {
    // Keys with no text or empty text keep the built-in caption.
    if (!document.GetText(key.Key, text) || text.empty()) continue;
    const QString name =
        QString::fromUtf8(key.Control.data(), static_cast<qsizetype>(key.Control.size()));
    // An index equal to kTabs means the name is no tab's, and the label and button lookups follow.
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
  ReadPageTexts(document, kPageTexts);

  // The inputs caption is a format filled with "FB".
  LBInStats->setText(Q(shared::PascalFormat(Message(TMsg::StatInputs), "FB")));
  // These buttons have no keys of their own and copy the month buttons' translated texts.
  for (QPushButton* button : {BUExportYear, BUExportAllTime, BUExportChart})
    button->setText(BUExportMonth->text());
  BUImportYear->setText(BUImportMonth->text());
  Helpers::InitStatSeries();
  for (int s = 0; s < kStatChartSeries; ++s) {
    LBChartSeries.at(s)->setText(
        Q(shared::PascalFormat("%s %d:", Message(TMsg::StatSeries), s + 1)));
  }
  const auto title = [](KChartView* chart, TMsg text, TMsg unit) {
    // Each title reads "text [unit]".
    kchart::SetChartTitle(*chart->Chart(),
                          Q(shared::PascalFormat("%s [%s]", Message(text), Message(unit))));
  };
  title(CHPowers, TMsg::StatPowers, TMsg::Kw);
  title(CHTemperatures, TMsg::StatTemperatures, TMsg::DegCelsius);
  title(CHWeek, TMsg::StatWeekChart, TMsg::Kwh);
  title(CHMonthProd, TMsg::StatProd, TMsg::Kwh);
  title(CHYearProd, TMsg::StatProd, TMsg::Kwh);
  title(CHMonthCons, TMsg::StatCons, TMsg::Kwh);
  title(CHYearCons, TMsg::StatCons, TMsg::Kwh);
  for (TFrmOutDayStat* frame : FOutDayStats) frame->LoadLanguage();
  for (TFrmPhaseStat* frame : FPhaseStats) frame->LoadLanguage();
  for (TFrmDayChart* chart : FDayCharts) chart->LoadLanguage();
  for (TFrmStatLegend* legend : FLegends)
    if (legend != nullptr) legend->LoadLanguage();
  if (ChartHooks.LoadLanguage) ChartHooks.LoadLanguage(document);
  // Run last, after the texts of every part are loaded.
  CaptionPhaseFrames();
}

// ---- Layout ------------------------------------------------------------------------------

void TFrmStat::TSChartResize() {
  // The container spans the tab; the real-time chart lays out its inside.
  PNChartContainer->resize(TSChart->contentsRect().width(), PNChartContainer->height());
}

// The history charts span the tab and share its height above the row of
// buttons and legend, down to their least height.
void TFrmStat::TSWeekResize() {
  const QRect room = TSWeek->contentsRect();
  // Example at scale 1: a 600-high room, the chart at y 5 and 35 below give 560; never less than
  // 110.
  const int height = std::max(Scaled(this, kLeastChartHeight),
                              room.height() - CHWeek->y() - Scaled(this, kBelowCharts));
  // The chart's x is kept as the margin on both sides.
  CHWeek->resize(room.width() - 2 * CHWeek->x(), height);
  PlaceBelowCharts(TSWeek, CHWeek->geometry().bottom() + 1);
}

void TFrmStat::TSMonthResize() { FitHistoryCharts(TSMonth, CHMonthProd, CHMonthCons); }

void TFrmStat::TSYearResize() { FitHistoryCharts(TSYear, CHYearProd, CHYearCons); }

void TFrmStat::FitHistoryCharts(QWidget* tab, KChartView* upper, KChartView* lower) {
  const QRect room = tab->contentsRect();
  const int width = room.width() - 2 * upper->x();
  // The two charts share the height: a 600-high room gives (600 - 5 - 35) / 2 = 280 each, never
  // less than 110.
  const int height = std::max(Scaled(this, kLeastChartHeight),
                              (room.height() - upper->y() - Scaled(this, kBelowCharts)) / 2);
  upper->resize(width, height);
  // The lower chart starts right under the upper one, whatever its former y.
  lower->setGeometry(lower->x(), upper->geometry().bottom() + 1, width, height);
  PlaceBelowCharts(tab, lower->geometry().bottom() + 1);
}

bool TFrmStat::eventFilter(QObject* watched, QEvent* event) {
  // Only resizes are handled, and every event is passed on, so none is consumed here.
  if (event->type() == QEvent::Resize) {
    if (watched == TSChart) TSChartResize();
    if (watched == PNDay) TSDayResize();
    if (watched == TSWeek) TSWeekResize();
    if (watched == TSMonth) TSMonthResize();
    if (watched == TSYear) TSYearResize();
  }
  return TPageFrame::eventFilter(watched, event);
}

void TFrmStat::SetRemoteOutputsVisible(bool on) {
  FRemoteShown = on;
  // Outputs 6 onward follow the switch, and FRemoteShown records it.
  for (int o = 6; o < kStatOutputs; ++o) FOutDayStats.at(o)->setVisible(on);
}

void TFrmStat::Refresh() {
  // The rebuild stays pending until the main data has been received.
  if (FChartRebuild && FStatHost.MainDataReceived()) {
    if (ChartHooks.Rebuild) ChartHooks.Rebuild();
    FChartRebuild = false;
  }
  // The charts repaint once per idle pass however many values arrived.
  const auto repaint = [](bool& flag, std::initializer_list<KChartView*> charts) {
    // A flag raised by several arrivals leads to one repaint, and is lowered after it.
    if (!flag) return;
    for (KChartView* chart : charts) chart->viewport()->update();
    flag = false;
  };
  repaint(FWeekRedraw, {CHWeek});
  repaint(FMonthRedraw, {CHMonthProd, CHMonthCons});
  repaint(FYearRedraw, {CHYearProd, CHYearCons});
  RedrawDayCharts();
  UpdateButtons();
}

}  // namespace surpio::desk
