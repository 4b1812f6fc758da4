// TMainForm's steps around its device page frames: making them at the first
// idle run, showing and hiding the remote outputs, and the idle refresh.
// The frames themselves are TPageFrames'.

#include <QComboBox>
#include <QScrollArea>
#include <cassert>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_project.h"
#include "desktop/pages/page_frames.h"
#include "desktop/shell/input_settings_page.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/other_settings_page.h"
#include "desktop/shell/out_stats_panel.h"
#include "desktop/shell/progress_form.h"
#include "desktop/shell/scroll_box_page.h"
#include "desktop/shell/splash_form.h"
#include "desktop/widgets/control_helpers.h"

namespace surpio::desk {

void TMainForm::CreatePageFrames() {
  FRemoteOutputs = FSettings.RemoteOutputs;
  TPagePlaces places;
  places.InputPanel = FInputPage->PNInputSettings;
  places.FBPanel = FInputPage->PNANDISettings;
  places.OutputBox = FOutputPage->Box;
  places.OutputContent = FOutputPage->Content;
  places.StatusBox = FOutStats->SBOSt;
  places.StatusContent = FOutStats->SBOSt->widget();
  places.ScheduleBox = FSchedulePage->Box;
  places.ScheduleContent = FSchedulePage->Content;
  FFrames = std::make_unique<TPageFrames>(*this, FPages, places, TPageFactory{});

  FSplash.Step();  // the external-station page's items (its own page)
  FFrames->CreateOutputFrames(FRemoteOutputs, false);
  FFrames->SetRemoteOutputsVisible(FRemoteOutputs);
  FSplash.Step();
  FFrames->CreateOutStatFrames(FRemoteOutputs, false);
  FSplash.Step();
  FFrames->CreateInputFrames();
  FSplash.Step();
  FSplash.Step();  // the input statistics page (its own page)
  FFrames->CreateTimSchGroupFrames(FRemoteOutputs, false);
  FFrames->SetRemoteOutputsVisible(FRemoteOutputs);
  FSplash.Step();
  FSplash.Step();
  FFrames->LinkOutputs();
}

void TMainForm::ShowRemoteOutputs() {
  if (FRemoteOutputs || !FFrames) return;
  FFrames->CreateOutputFrames(true, FRunning);
  FFrames->CreateOutStatFrames(true, FRunning);
  FFrames->CreateTimSchGroupFrames(true, FRunning);
  FFrames->SetRemoteOutputsVisible(true);
  FFrames->LinkOutputs();
  if (Reading() && FMainItems) FProgress->SetMax("read", FMainItems->Count() / 10);
  PCConfig->hide();
  Helpers::FixControlHeights(this);
  PCConfig->show();
  if (FProject) FProject->BuildCollections();
  FRemoteOutputs = true;
}

void TMainForm::HideRemoteOutputs() {
  // Freeing pages while one of them shows an update would pull it away
  // under the caller.
  assert(!FInItemUpdate);
  if (!FRemoteOutputs || !FFrames) return;
  FFrames->FreeRemoteFrames();
  FFrames->SetRemoteOutputsVisible(false);
  if (FProject) FProject->BuildCollections();
  FRemoteOutputs = false;
}

void TMainForm::RefreshPages() {
  if (!FFrames) return;
  if (FPages.InputStat != nullptr) FPages.InputStat->Refresh();
  FFrames->LayoutOutputs();
  FFrames->Refresh(FOtherPage->CoBRegMode->currentIndex() > 0);
  if (FPages.Statistics != nullptr) FPages.Statistics->Refresh();
}

void TMainForm::LayoutTimeSchedules() {
  if (FFrames) FFrames->LayoutTimeSchedules();
}

}  // namespace surpio::desk
