// TMainForm's steps around its device page frames: making them at the first
// idle run, showing and hiding the remote outputs, and the idle refresh.
// The frames themselves are TPageFrames'.

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cassert>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_project.h"
#include "desktop/pages/ext_frame.h"
#include "desktop/pages/output_frame.h"
#include "desktop/pages/page_frames.h"
#include "desktop/pages/page_item_map.h"
#include "desktop/pages/tim_sch_group_frame.h"
#include "desktop/shell/controls/k_log.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/forms/splash_form.h"
#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/items/stale_value_shade.h"
#include "desktop/shell/panels/input_settings_page.h"
#include "desktop/shell/panels/other_settings_page.h"
#include "desktop/shell/panels/out_stats_panel.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/shell/panels/powers_panel.h"
#include "desktop/shell/panels/scroll_box_page.h"
#include "desktop/shell/window/field_labels.h"
#include "desktop/shell/window/main_form.h"
#include "desktop/stats/small_frames.h"
#include "desktop/stats/stat_window.h"
#include "desktop/widgets/control_helpers.h"

namespace surpio::desk {

// Builds and maintains the main window's device page frames. PageFactory hands TPageFrames
// callbacks that make output and schedule frames and link each output to its status,
// day-statistics and schedule frames. CreatePageFrames runs the creation stages in a fixed order
// at start-up and steps the splash between them. ShowRemoteOutputs and HideRemoteOutputs add or
// free the remote frames and keep FRemoteOutputs in step with what exists. RefreshPages, run when
// idle, first follows the network mode the stations page asks for, then refreshes and lays out the
// frames.
TPageFactory TMainForm::PageFactory() {
  TPageFactory factory;
  factory.Output = [this](TPageHost& host, QWidget* parent, int slot) -> TPageFrame* {
    TFrmOutput::TQueries queries;
    // The queries are read each time the frame asks, so later changes to the regulation combo or
    // FTestAllowed are seen; any regulation mode past index 0 counts as sum regulation.
    queries.SumRegulation = [this] { return FOtherPage->CoBRegMode->currentIndex() > 0; };
    queries.TestAllowed = [this] { return FTestAllowed; };
    auto* page = new TFrmOutput(host, std::move(queries), parent);
    page->Init(slot);
    page->UpdateCaptions();
    // Slots are zero-based while the legacy image and name tables take one-based numbers: slot 0
    // shows the image for output 1.
    page->IMGlyph->setPixmap(TDataModuleImages::Instance().Picture(TLegacy::OutputImage(slot + 1)));
    return page;
  };
  factory.Schedule = [this](TPageHost& host, QWidget* parent, int slot,
                            TPageFrame* output) -> TPageFrame* {
    auto* page = new TFrmTimSchGroup(host, parent);
    page->Init(slot);
    page->UpdateCaptions();
    // Only a real output frame gives the schedule group its count item and learns of the schedule
    // page; with none, the group is built without a count item.
    if (auto* outputPage = dynamic_cast<TFrmOutput*>(output)) {
      page->SetCountItem(outputPage->Item(TFrmOutput::yTimSchCount));
      outputPage->SetSchedulePage(page);
    }
    page->SetProject(FProject.get());
    page->LBOutputName->setText(QString::fromStdString(TLegacy::OutputName(slot + 1)));
    // A schedule group whose height changes re-runs the layout of all schedule groups.
    page->SetOnHeightChanged([this] { LayoutTimeSchedules(); });
    return page;
  };
  factory.RefreshOutput = [](TPageFrame& output, bool regulation) {
    // The cast is unchecked, so the frame passed here must be one the Output callback made.
    static_cast<TFrmOutput&>(output).Refresh(regulation);
  };
  factory.Link = [this](TPageFrame* output, TFrmOutStat* status, TPageFrame* schedule) {
    auto* outputPage = dynamic_cast<TFrmOutput*>(output);
    if (outputPage == nullptr) return;
    // Each link is optional: a missing statistics window, day-statistics frame, status frame or
    // schedule group only drops that one subscription.
    TFrmStat* statistics = FStat ? FStat->Page() : nullptr;
    if (TFrmOutDayStat* day =
            statistics != nullptr ? statistics->GetOutDayStat(outputPage->Index()) : nullptr) {
      outputPage->NameEvent().Add({day, "OutputNameChanged"},
                                  [day](const std::string& name) { day->OutputNameChanged(name); });
    }
    if (status != nullptr) {
      outputPage->NameEvent().Add({status, "OutputNameChanged"}, [status](const std::string& name) {
        status->OutputNameChanged(name);
      });
    }
    if (auto* group = dynamic_cast<TFrmTimSchGroup*>(schedule)) {
      outputPage->FunctionEvent().Add(
          {group, "OutputFunctionChanged"},
          [group](std::int32_t function) { group->OutputFunctionChanged(function); });
    }
  };
  return factory;
}

void TMainForm::CreatePageFrames() {
  // The remote outputs start as the saved settings say; FollowNetworkMode may switch them later.
  FRemoteOutputs = FSettings.RemoteOutputs;
  TPagePlaces places;
  places.InputPanel = FInputPage->PNInputSettings;
  places.FBPanel = FInputPage->PNANDISettings;
  places.InStatPanel = FPowers->PNANDI;
  places.OutputBox = FOutputPage->Box;
  places.OutputContent = FOutputPage->Content;
  places.StatusBox = FOutStats->SBOSt;
  places.StatusContent = FOutStats->SBOSt->widget();
  places.ScheduleBox = FSchedulePage->Box;
  places.ScheduleContent = FSchedulePage->Content;
  FFrames = std::make_unique<TPageFrames>(*this, FPages, places, PageFactory());

  FSplash.Step();
  // The external stations page registers its items before the channel pages.
  if (FExtPage != nullptr) FExtPage->Init();
  // The second argument is false at start-up, where ShowRemoteOutputs passes FRunning instead.
  FFrames->CreateOutputFrames(FRemoteOutputs, false);
  FFrames->SetRemoteOutputsVisible(FRemoteOutputs);
  FSplash.Step();
  FFrames->CreateOutStatFrames(FRemoteOutputs, false);
  FSplash.Step();
  FFrames->CreateInputFrames();
  FSplash.Step();
  FFrames->CreateInStatFrames();
  FSplash.Step();
  FFrames->CreateTimSchGroupFrames(FRemoteOutputs, false);
  // Visibility is applied a second time once the schedule frames exist as well.
  FFrames->SetRemoteOutputsVisible(FRemoteOutputs);
  FSplash.Step();
  FSplash.Step();
  // FStat is used unchecked, so it must exist by now. The output links come after the statistics
  // items because Link looks up each output's day-statistics frame and skips it when none is
  // found.
  FStat->InitStatItems(FRemoteOutputs);
  FFrames->LinkInputStat();
  FFrames->LinkOutputs();
  // The status frames show device values too: greyed with the others.
  if (FShade) FShade->Add(FFrames->StatusValues());
}

void TMainForm::CreateExtFrame() {
  TFrmExt::THooks hooks;
  hooks.EndReadProgress = [this] { EndReadProgress(); };
  hooks.ShowTab = [this] { PCConfig->setCurrentIndex(PageIndex(PCConfig, TSWeavio)); };
  hooks.Log = [this](std::int32_t level, const std::string& text) { Log(level, text); };
  hooks.Resolved = [this](TPageItem& item) {
    TQVDataItem* wrapped = FPageItems ? FPageItems->Wrapped(&item) : nullptr;
    try {
      return wrapped != nullptr && wrapped->GetAddressValue() != 0;
    } catch (const std::exception& e) {
      Log(TKLog::kError, e.what());
      return false;
    }
  };
  hooks.FirmwareCaption = [this] {
    const auto* label = findChild<QLabel*>(QStringLiteral("LBFWVersion"));
    return label != nullptr ? label->text().toStdString() : std::string();
  };
  FExtPage = new TFrmExt(*this, std::move(hooks), TSWeavio);
  auto* layout = new QVBoxLayout(TSWeavio);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FExtPage);
  FPages.Stations = FExtPage;
}

void TMainForm::FollowNetworkMode() {
  if (FExtPage == nullptr) return;
  // An empty answer means the stations page has no wish; nothing changes then, nor when the wish
  // matches the current state.
  const std::optional<bool> wanted = FExtPage->RemoteOutputsWanted();
  if (!wanted || *wanted == FRemoteOutputs) return;
  if (*wanted) {
    ShowRemoteOutputs();
  } else {
    HideRemoteOutputs();
  }
}

void TMainForm::ShowRemoteOutputs() {
  // Does nothing when the remote outputs already show or before the frame set exists.
  if (FRemoteOutputs || !FFrames) return;
  FFrames->CreateOutputFrames(true, FRunning);
  FFrames->CreateOutStatFrames(true, FRunning);
  FFrames->CreateTimSchGroupFrames(true, FRunning);
  if (FShade) FShade->Add(FFrames->StatusValues());
  FFrames->SetRemoteOutputsVisible(true);
  FStat->ShowStatOutputs(true);
  FFrames->LinkOutputs();
  // During a read the progress maximum is a tenth of the item count, by integer division: 2500
  // items give 250.
  if (Reading() && FMainItems) FProgress->SetMax("read", FMainItems->Count() / 10);
  // Control heights and field labels are redone for the new frames while the tab widget is hidden,
  // then it is shown again.
  PCConfig->hide();
  Helpers::FixControlHeights(this);
  LinkFieldLabels(this);
  PCConfig->show();
  if (FProject) FProject->BuildCollections();
  // The flag is set only after every step, so an exception part way leaves it false.
  FRemoteOutputs = true;
}

void TMainForm::HideRemoteOutputs() {
  // Freeing pages while one of them shows an update would pull it away
  // under the caller.
  assert(!FInItemUpdate);
  // Returns early when the remote outputs are already hidden or no frame set exists.
  if (!FRemoteOutputs || !FFrames) return;
  FFrames->FreeRemoteFrames();
  FFrames->SetRemoteOutputsVisible(false);
  FStat->ShowStatOutputs(false);
  if (FProject) FProject->BuildCollections();
  FRemoteOutputs = false;
}

void TMainForm::RefreshPages() {
  if (!FFrames) return;
  // The network mode is followed first, so frames are created or freed before the refresh and
  // layout below touch them.
  FollowNetworkMode();
  if (FPages.InputStat != nullptr) FPages.InputStat->Refresh();
  FFrames->LayoutOutputs();
  // Each output frame gets this regulation flag; any mode past the combo's first entry counts.
  FFrames->Refresh(FOtherPage->CoBRegMode->currentIndex() > 0);
  // The separators follow the schedule box's height as the window sizes.
  FFrames->LayoutTimeSchedules();
  if (FPages.Statistics != nullptr) FPages.Statistics->Refresh();
}

void TMainForm::LayoutTimeSchedules() {
  // Schedule groups call this when their height changes; it does nothing before the frame set
  // exists.
  if (FFrames) FFrames->LayoutTimeSchedules();
}

}  // namespace surpio::desk
