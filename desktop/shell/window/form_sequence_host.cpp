/*
 * Forwards each call of the configuration sequences to the main window, reading the window's
 * members at the moment of the call. Where a part may not exist yet, such as the main item list or
 * the target system, it answers with null, zero, false or default facts. Progress, messages,
 * delayed calls and log lines go through the window's own forms and timer.
 */
#include "desktop/shell/window/form_sequence_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_target_system.h"
#include "desktop/shell/forms/progress_form.h"
#include "desktop/shell/panels/other_settings_page.h"
#include "desktop/shell/window/main_form.h"

namespace surpio::desk {

TCommandGateway* TFormSequenceHost::Gateway() { return FForm.FGateway.get(); }

const TPageSlots& TFormSequenceHost::Pages() { return FForm.FPages; }

TQVDataItem* TFormSequenceHost::Item(std::string_view title) { return FForm.FItems.Find(title); }

TQVDataItemList* TFormSequenceHost::MainList() {
  // Null until the window has created its main item list.
  return FForm.FMainItems ? &FForm.FMainItems->RuntimeList() : nullptr;
}

void TFormSequenceHost::StartMainRead() {
  if (!FForm.FMainItems) return;
  TQVDataItemList& list = FForm.FMainItems->RuntimeList();
  // The received flag is cleared before the read is triggered, so MainDataReceived reports false
  // until the list marks data as received again.
  list.ResetDataReceived();
  list.TriggerRead(0);
}

std::int32_t TFormSequenceHost::MainItemCount() {
  return FForm.FMainItems ? FForm.FMainItems->Count() : 0;
}

bool TFormSequenceHost::MainDataReceived() {
  // Only the value 1 counts as received; any other value, or a missing list, gives false.
  return FForm.FMainItems && FForm.FMainItems->RuntimeList().GetDataReceived() == 1;
}

void TFormSequenceHost::StoreControlsToItems() {
  // Only the write's store applies requests that a file save keeps pending.
  FForm.FStoringForWrite = true;
  try {
    FForm.StoreControlsToItems();
  } catch (...) {
    FForm.FStoringForWrite = false;
    throw;
  }
  FForm.FStoringForWrite = false;
}

void TFormSequenceHost::ResetConnectionState(bool clearFirmwareFlags) {
  FForm.ResetConnectionState(clearFirmwareFlags);
}

bool TFormSequenceHost::ResetAfterStore() { return FForm.FOtherPage->CBReset->isChecked(); }

// Index 1 of CoBRegMode selects the sum of the phases. Any other index, including -1 for an empty
// combo, gives false.
bool TFormSequenceHost::SumOfPhases() { return FForm.FOtherPage->CoBRegMode->currentIndex() == 1; }

std::optional<std::int32_t> TFormSequenceHost::ConnectionStatus() {
  return FForm.ConnectionStatus();
}

void TFormSequenceHost::StartProgress(const std::string& kind, int maximum,
                                      const std::string& caption, bool show) {
  FForm.FProgress->Start(kind, maximum, caption, show);
}

void TFormSequenceHost::StepProgress(const std::string& kind) {
  // A step makes the kind's display visible and sets its progress back to 0.
  FForm.FProgress->ShowKind(kind, true);
  FForm.FProgress->SetProgress(kind, 0);
}

void TFormSequenceHost::FinishProgress(const std::string& kind) { FForm.FProgress->Finish(kind); }

void TFormSequenceHost::ShowMessage(const std::string& text, TMsgIcon icon) {
  ShowMessageBox(&FForm, text, TMsgButtons::Ok, icon);
}

// The callback runs once from the GUI thread's event loop after ms milliseconds; 0 runs it at the
// loop's next turn.
void TFormSequenceHost::After(int ms, std::function<void()> fn) {
  // Dropped with the window.
  QTimer::singleShot(ms, &FForm, std::move(fn));
}

TTargetFacts TFormSequenceHost::Target() {
  TTargetFacts facts;
  TQVTargetSystem* target = FForm.FTargetSystem.get();
  // Without a target system every fact keeps the value of a default-made TTargetFacts.
  if (target == nullptr) return facts;
  facts.InfoRead = target->GetTargetInfoRead();
  facts.Valid = target->GetTargetValid();
  facts.LoggedOn = target->GetTargetLoggedOn();
  facts.Name = target->GetName();
  facts.MajorBL = target->GetVerMajorBL();
  facts.MinorBL = target->GetVerMinorBL();
  return facts;
}

void TFormSequenceHost::ShowFirmwareFields(const std::string& type, const std::string& version) {
  // Each field is found by object name anywhere under the window; a name with no matching line
  // edit is skipped without error.
  for (const auto& [name, text] :
       {std::pair{"EDFWType", &type}, std::pair{"EDFWVersion", &version}}) {
    if (auto* field = FForm.findChild<QLineEdit*>(QString::fromLatin1(name))) {
      field->setText(QString::fromStdString(*text));
    }
  }
}

// This goes through the Disconnect action's handler, so progress displays are finished and running
// sequences stopped before the runtime disconnects.
void TFormSequenceHost::Disconnect() { FForm.ACDisconnectExecute(); }

void TFormSequenceHost::Log(std::int32_t level, const std::string& text) { FForm.Log(level, text); }

}  // namespace surpio::desk
