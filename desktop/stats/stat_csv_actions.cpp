// The statistics page's CSV buttons: the month, year and real-time chart
// exports and the month and year imports. The files' lines are built and
// read by stat_csv; this file fills them from the page's items and
// controls, asks for the files and shows the results.

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <cmath>
#include <optional>

#include "desktop/pages/page_item.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/stats/realtime_chart_rules.h"
#include "desktop/stats/stat_csv.h"
#include "desktop/stats/stat_csv_file.h"
#include "desktop/stats/stat_frame.h"
#include "desktop/widgets/chart_styles.h"
#include "shared/base/tick_count.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Numbers the page formats itself follow the user's locale.
std::string DecimalPoint() { return QLocale().decimalPoint().toStdString(); }

std::int64_t Today(const TFrmStat& page) {
  return static_cast<std::int64_t>(std::floor(page.FStatDate));
}

// Items the window could not make are null: they read as empty and 0 and
// take nothing.
std::string Text(TPageItem* item) {
  return item != nullptr ? item->GetValueAsText() : std::string();
}
std::int64_t Int(TPageItem* item) { return item != nullptr ? item->GetValueAsInt() : 0; }
void Set(TPageItem* item, std::int64_t value) {
  if (item != nullptr) item->SetValueAsInt(value);
}

StatCsv::TEnergyTexts EnergyTexts(const TFrmStat::TEnergyItems& items) {
  StatCsv::TEnergyTexts texts;
  texts.Prod = Text(items[seProd]);
  texts.Surplus = Text(items[seSurplus]);
  texts.ConsHT = Text(items[seConsHT]);
  texts.ConsLT = Text(items[seConsLT]);
  texts.ProdRaw = Int(items[seProd]);
  texts.SurplusRaw = Int(items[seSurplus]);
  return texts;
}

void StoreEnergies(const TFrmStat::TEnergyItems& items, const StatCsv::TEnergyValues& values) {
  Set(items[seProd], values.Prod);
  Set(items[seSurplus], values.Surplus);
  Set(items[seConsHT], values.ConsHT);
  Set(items[seConsLT], values.ConsLT);
}

StatCsv::THeaderTexts HeaderTexts() {
  StatCsv::THeaderTexts header;
  header.DateCaption = Message(TMsg::StatDate);
  const auto& kinds = Helpers::StatKindNames();
  std::copy(kinds.begin(), kinds.end(), header.KindNames.begin());
  for (int g = 0; g < kStatSumGroup; ++g)
    header.GroupNames[g] = shared::PascalFormat("%s%d", "L", g + 1);
  header.GroupNames[kStatSumGroup] = shared::PascalFormat("%0:s1+%0:s2+%0:s3", "L");
  header.Note = Message(TMsg::StatNote);
  return header;
}

// The caption of a small frame's label as the page shows it.
std::string FrameLabel(const TFrmStat& page, const QString& frame, const char* label,
                       const std::string& fallback) {
  if (const auto* widget = page.findChild<QWidget*>(frame)) {
    if (const auto* caption = widget->findChild<QLabel*>(QString::fromLatin1(label))) {
      return caption->text().toStdString();
    }
  }
  return fallback;
}

bool ItemsReady(const TFrmStat& page) { return page.ItemsDefined(); }

// Asks for the file; false when the user cancelled.
bool ChooseFile(TFrmStat& page, TFileDialogShell& dialog, TMsg name) {
  dialog.Filter = QString::fromStdString(Message(TMsg::FltCsv));
  dialog.DefaultExt = QStringLiteral("csv");
  dialog.ProposedName = QString::fromStdString(Message(name)) + QStringLiteral(".csv");
  return dialog.Execute(&page);
}

void ShowStop(TFrmStat& page, const std::string& text) {
  ShowMessageBox(&page, text, TMsgButtons::Ok, TMsgIcon::Stop);
}

void Save(TFrmStat& page, const std::string& text) {
  if (!StatCsv::SaveText(page.SDExport->FileName, text)) {
    ShowStop(page, Message(TMsg::ErrStatExport));
  }
}

void StoreMonthRow(TFrmStat& page, const StatCsv::TMonthRow& row) {
  if (row.Day < kStatStoredDays) {
    for (int g = 0; g < kStatGroups; ++g) StoreEnergies(page.FWeekItems[row.Day][g], row.Groups[g]);
    for (int o = 0; o < kStatOutputs; ++o) Set(page.FWeekOutputItems[row.Day][o], row.Outputs[o]);
    Set(page.FWeekInputItems[row.Day], row.Input);
  }
  StoreEnergies(page.FMonthItems[row.Day], row.Month);
}

// The month or year import; store takes one line and says whether it was
// accepted. A file whose header has otherHeaderCells cells is the other
// kind's and is refused whole: its rows would pass for this kind's and put
// a month's total into a day or zeroes into months.
template <typename TStore>
void Import(TFrmStat& page, TMsg name, int otherHeaderCells, TStore store) {
  if (!ItemsReady(page)) return;
  if (ShowMessageBox(&page, Message(TMsg::QueryStatImport), TMsgButtons::YesNo,
                     TMsgIcon::Question) != 1) {
    return;
  }
  if (!ChooseFile(page, *page.ODImport, name)) return;
  const auto lines = StatCsv::LoadLines(page.ODImport->FileName);
  if (!lines) {
    ShowStop(page, Message(TMsg::ErrStatImport));
    return;
  }
  if (!lines->empty() && StatCsv::HeaderCellCount(lines->front()) == otherHeaderCells) {
    ShowStop(page, Message(TMsg::ErrFileEmptyInvalid));
    return;
  }
  const std::int64_t today = Today(page);
  bool accepted = false;
  for (const std::string& line : *lines) {
    accepted = store(line, today, accepted) || accepted;
  }
  if (accepted) {
    page.SetStatImported();
    ShowMessageBox(&page, Message(TMsg::InfStatImport), TMsgButtons::Ok, TMsgIcon::Information);
  } else {
    ShowStop(page, Message(TMsg::ErrFileEmptyInvalid));
  }
}

}  // namespace

void TFrmStat::ConnectCsvButtons() {
  connect(BUExportMonth, &QPushButton::clicked, this, &TFrmStat::BUExportMonthClick);
  connect(BUImportMonth, &QPushButton::clicked, this, &TFrmStat::BUImportMonthClick);
  connect(BUExportYear, &QPushButton::clicked, this, &TFrmStat::BUExportYearClick);
  connect(BUImportYear, &QPushButton::clicked, this, &TFrmStat::BUImportYearClick);
  connect(BUExportChart, &QPushButton::clicked, this, &TFrmStat::BUExportChartClick);
}

void TFrmStat::BUExportMonthClick() {
  if (!ItemsReady(*this) || !ChooseFile(*this, *SDExport, TMsg::StatFileMonth)) return;
  StatCsv::TMonthFile file;
  file.Header = HeaderTexts();
  for (int o = 0; o < kStatOutputs; ++o) {
    file.OutputCaptions[o] = FrameLabel(*this, QStringLiteral("OutDayStats%1").arg(o),
                                        "LBOutputName", TLegacy::OutputName(o + 1) + ":");
  }
  file.InputCaption =
      FrameLabel(*this, QStringLiteral("InDayStats0"), "LBInputName", TLegacy::InputName(4) + ":");
  for (int d = 0; d < kStatStoredDays; ++d) {
    auto& day = file.StoredDays[d];
    for (int g = 0; g < kStatGroups; ++g) day.Groups[g] = EnergyTexts(FWeekItems[d][g]);
    for (int o = 0; o < kStatOutputs; ++o) day.Outputs[o] = Text(FWeekOutputItems[d][o]);
    day.Input = Text(FWeekInputItems[d]);
  }
  // Days 0 to 6 are written from the stored days.
  for (int m = kStatStoredDays; m < kStatMonthDays; ++m)
    file.MonthDays[m] = EnergyTexts(FMonthItems[m]);
  Save(*this, StatCsv::BuildMonthFile(file, Today(*this), DecimalPoint()));
}

void TFrmStat::BUExportYearClick() {
  if (!ItemsReady(*this) || !ChooseFile(*this, *SDExport, TMsg::StatFileYear)) return;
  StatCsv::TYearFile file;
  file.Header = HeaderTexts();
  for (int l = 0; l < kStatMonths; ++l) file.Months[l] = EnergyTexts(FYearItems[l]);
  Save(*this, StatCsv::BuildYearFile(file, Today(*this), DecimalPoint()));
}

void TFrmStat::BUExportChartClick() {
  if (!ItemsReady(*this)) return;
  // Refused before a file is asked for: nothing would match the device's ring.
  const std::int64_t period = Int(FChartPeriodItem);
  const std::optional<std::int32_t> step = ChartPeriodSeconds(period);
  if (!step) {
    ShowStop(*this, shared::PascalFormat(Message(TMsg::StatChartPeriodUnknown), period));
    return;
  }
  StatCsv::TChartFile file;
  file.DateCaption = Message(TMsg::StatDate);
  for (int s = 0; s < kStatChartSeries; ++s) {
    // Before the first read the combos have nothing selected.
    if (CoBChartSeries[s]->currentIndex() < 0) {
      ShowStop(*this, Message(TMsg::ErrStatExport));
      return;
    }
    file.SlotNames[s] = CoBChartSeries[s]->currentText().toStdString();
  }
  if (!ChooseFile(*this, *SDExport, TMsg::StatFileChart)) return;
  const TStatHost::TDeviceDate date = StatHost().DeviceDate();
  const shared::TDateTime newest =
      ChartStampTime(date.Year, date.Month, date.Day,
                     static_cast<std::uint32_t>(Int(FChartStampItem)), shared::NowFromTicks());
  const auto seconds = static_cast<std::int64_t>(std::llround(newest * kSecondsPerDay));
  file.Date = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);  // floor
  file.StampSeconds = static_cast<int>(seconds - file.Date * kSecondsPerDay);
  file.StepSeconds = *step;
  file.DataPtr = Int(FChartDataPtrItem);
  for (int s = 0; s < kStatChartSeries; ++s) {
    file.Temperature[s] = ChartSlotIsTemperature(Int(FChartDivisorItems[s]));
    TPageItem* ring = FChartValueItems[s];
    for (int i = 0; i < kStatChartValues && ring != nullptr; ++i)
      file.Rings[s][i] = ring->GetValuesAsInt(i);
  }
  Save(*this, StatCsv::BuildChartFile(file, DecimalPoint()));
}

void TFrmStat::BUImportMonthClick() {
  Import(*this, TMsg::StatFileMonth, StatCsv::kYearCells,
         [this](const std::string& line, std::int64_t today, bool started) {
           const auto row = StatCsv::ParseMonthLine(line, today);
           if (!row) return false;
           // The next configuration write sends the histories.
           if (!started) SetStatUsage(1);
           StoreMonthRow(*this, *row);
           return true;
         });
}

void TFrmStat::BUImportYearClick() {
  Import(*this, TMsg::StatFileYear, StatCsv::kMonthHeaderCells,
         [this](const std::string& line, std::int64_t today, bool started) {
           const auto row = StatCsv::ParseYearLine(line, today);
           if (!row) return false;
           if (!started) SetStatUsage(1);
           StoreEnergies(FYearItems[row->Month], row->Values);
           return true;
         });
}

}  // namespace surpio::desk
