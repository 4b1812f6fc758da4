/*
 * Implements TStatWindow. CreateStatFrame builds the statistics page once on the sheet, gives it a
 * real-time chart host and registers it in the window's pages. Init, output visibility and forced
 * updates are passed on to that page. The page is held in a QPointer, so each of these calls does
 * nothing before CreateStatFrame has run or after the page is destroyed. The TStatHost questions
 * the page asks are answered from the main window's project, item lists, firmware checks and tab
 * control.
 */
#include "desktop/stats/stat_window.h"

#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/program_texts.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/shell/items/main_items.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/main_chart_host.h"
#include "desktop/stats/realtime_chart_page.h"
#include "desktop/stats/stat_own_list.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {

TStatWindow::TStatWindow(TMainForm& window, QTabWidget* tabs, QWidget* sheet)
    : FWindow(window), FTabs(tabs), FSheet(sheet) {}

TFrmStat* TStatWindow::CreateStatFrame() {
  // A second call returns the page already made instead of building another.
  if (FPage) return FPage.data();
  FPage = new TFrmStat(FWindow, *this, FSheet);
  // The page is handed a new TMainChartHost for the window; the unique_ptr moves its ownership
  // into InstallRealtimeChart.
  InstallRealtimeChart(*FPage, std::make_unique<TMainChartHost>(FWindow));
  // Zero margins let the page fill the whole sheet.
  auto* layout = new QVBoxLayout(FSheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPage.data());
  FWindow.Pages().Statistics = FPage.data();
  return FPage.data();
}

void TStatWindow::InitStatItems(bool remote) {
  if (!FPage) return;
  // The page defines its items first; only then are the remote output views switched on or off.
  FPage->Init(0);
  ShowStatOutputs(remote);
}

void TStatWindow::ShowStatOutputs(bool on) {
  if (FPage) FPage->SetRemoteOutputsVisible(on);
}

void TStatWindow::SetUpDefaultTab(QComboBox* combo, std::int32_t stored) {
  // The combo is emptied even when no page exists, so it never keeps entries from an earlier
  // setup.
  combo->clear();
  if (!FPage) return;
  // The last tab is left out of the combo. With 5 tabs the combo gets entries 0 to 3, and a stored
  // 7 selects combo entry 3.
  const int tabs = FPage->PCStat->count() - 1;
  for (int i = 0; i < tabs; ++i) combo->addItem(FPage->PCStat->tabText(i));
  // The page's tab comes from Helpers::StatTabIndex of stored, while the combo takes stored
  // directly; each is clamped to its own range.
  FPage->PCStat->setCurrentIndex(std::clamp(Helpers::StatTabIndex(stored), 0, tabs - 1));
  combo->setCurrentIndex(combo->count() == 0 ? -1 : std::clamp(stored, 0, combo->count() - 1));
}

void TStatWindow::ForceUpdate() {
  if (FPage) FPage->ForceUpdate();
}

std::unique_ptr<TStatOwnList> TStatWindow::NewOwnList() {
  TQVProject* project = FWindow.Project();
  // Without a project no own list can be made, and the caller gets null.
  if (project == nullptr) return nullptr;
  return std::make_unique<TQVStatOwnList>(*project);
}

bool TStatWindow::HasMainList() const { return FWindow.MainItemList() != nullptr; }

bool TStatWindow::Connected() const {
  TQVProject* project = FWindow.Project();
  if (project == nullptr) return false;
  // Idle is connected too: the last pass merely had nothing to read.
  const std::int32_t status = project->GetConnectionStatus();
  // Any other status, and a missing project, count as disconnected.
  return status == shared::qv::kStatusConnected || status == shared::qv::kStatusIdle;
}

bool TStatWindow::DownloadRunning() const {
  TQVProject* project = FWindow.Project();
  // Only a value of exactly 1 counts as a running download.
  return project != nullptr && project->GetIsDownloadInProgress() == 1;
}

bool TStatWindow::MainDataReceived() const {
  TDataItemList* list = FWindow.MainItemList();
  // Data counts as received only when the runtime list reports exactly 1.
  return list != nullptr && list->RuntimeList().GetDataReceived() == 1;
}

bool TStatWindow::ReadAllowed() const { return FWindow.FirmwareChecks().FReadAllowed; }

bool TStatWindow::WriteAllowed() const { return FWindow.FirmwareChecks().FWriteAllowed; }

bool TStatWindow::StatTabShown() const {
  // The statistics tab is shown when the control's current index is the sheet's page index; a null
  // tab control gives false.
  return FTabs != nullptr && FTabs->currentIndex() == PageIndex(FTabs, FSheet);
}

bool TStatWindow::Running() const { return FWindow.Running(); }

TStatHost::TDeviceDate DeviceDateOf(TMainForm& window) {
  const auto value = [&window](std::string_view title) -> std::int64_t {
    // An item that is not found reads as 0, so a window lacking these items gives the date 0, 0,
    // 0.
    TQVDataItem* item = window.Items().Find(title);
    return item != nullptr ? item->GetValueAsInt() : 0;
  };
  return {value("Year"), value("Month"), value("Day")};
}

TStatHost::TDeviceDate TStatWindow::DeviceDate() const { return DeviceDateOf(FWindow); }

}  // namespace surpio::desk
