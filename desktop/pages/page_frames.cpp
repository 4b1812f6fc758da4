/*
 * Builds, places and tears down the window's device frames: four input pages in two panels, one
 * input status frame, and per output slot an output page, a status frame and a schedule group.
 * Every Create call fills only empty slots, so calls can repeat. Each new frame is recorded both
 * in its own array and in the shared page slots. Output and schedule pages come from the factory,
 * while status frames are made here. Freeing remote slots deletes their frames, which nulls the
 * QPointers, and later create and layout calls recompute the boxes' minimum sizes.
 */
#include "desktop/pages/page_frames.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "desktop/pages/input_frame.h"
#include "desktop/pages/out_stat_frame.h"
#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/widgets/control_helpers.h"

namespace surpio::desk {
namespace {

// Object names such as FrmOutput3 are the Latin-1 prefix followed by the decimal index.
QString Name(const char* prefix, int index) {
  return QString::fromLatin1(prefix) + QString::number(index);
}

}  // namespace

TPageFrames::TPageFrames(TPageHost& host, TPageSlots& pageSlots, TPagePlaces places,
                         TPageFactory factory)
    : FHost(host), FSlots(pageSlots), FPlaces(places), FFactory(std::move(factory)) {}

void TPageFrames::CreateInputFrames() {
  for (int index = 0; index < TPageSlots::kInputs; ++index) {
    if (FInputs[index] != nullptr) continue;
    // Inputs 0 to 2 sit side by side in the input panel, while input 3 is alone at column 0 of the
    // FB panel. Example: index 2 moves to x = 6 + 116 * 2 = 238 design pixels.
    QWidget* panel = index < 3 ? FPlaces.InputPanel : FPlaces.FBPanel;
    const int position = index < 3 ? index : 0;
    auto* page = new TFrmInput(FHost, panel);
    page->Init(index);
    page->UpdateCaptions();
    page->setObjectName(Name("FrmInput", index));
    page->move(Scaled(page, 6 + 116 * position), Scaled(page, 6));
    page->setFixedWidth(Scaled(page, 110));
    // The legacy name is numbered from 1, so index 0 shows input 1's name.
    page->LBInputName->setText(QString::fromStdString(TLegacy::InputName(index + 1)));
    page->show();
    FInputs[index] = page;
    FSlots.Inputs[index] = page;
    // Separators follow only inputs 0 and 1, between the three side-by-side pages, starting 2
    // scaled pixels right of the page and 4 wide.
    if (index < 2) {
      auto* separator = new QFrame(panel);
      separator->setFrameShape(QFrame::VLine);
      separator->setGeometry(page->geometry().right() + 1 + Scaled(page, 2), page->y(),
                             Scaled(page, 4), page->geometry().bottom() + 1);
      separator->show();
    }
    // The panel's minimum height only grows, so the tallest page wins. Its minimum width follows
    // the page made last in the loop plus a 10-pixel margin.
    panel->setMinimumHeight(std::max(panel->minimumHeight(), page->height() + Scaled(page, 20)));
    panel->setMinimumWidth(page->geometry().right() + 1 + Scaled(page, 10));
  }
}

void TPageFrames::CreateInStatFrames() {
  constexpr int kInput = 3;
  // Made once: returns at once if the frame exists or the window has no status panel.
  if (FInputStats[0] != nullptr || FPlaces.InStatPanel == nullptr) return;
  QWidget* panel = FPlaces.InStatPanel;
  auto* page = new TFrmInStat(FHost, panel);
  page->Init(kInput);
  page->UpdateCaptions();
  page->setObjectName(Name("FrmInStat", 0));
  // The panel's caption names the input already.
  page->LBInputName->hide();
  if (auto* box = qobject_cast<QBoxLayout*>(panel->layout())) {
    // Below the panel's caption, 6 in from its left.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(Scaled(page, 6), 0, 0, 0);
    row->addWidget(page);
    row->addStretch();
    // min(1, count) puts the row after the caption at index 1, or at 0 when the layout is still
    // empty.
    box->insertLayout(std::min(1, box->count()), row);
  } else {
    page->move(Scaled(page, 6), Scaled(page, 2));
  }
  page->show();
  FInputStats[0] = page;
  FSlots.InputStat = page;
}

void TPageFrames::LinkInputStat() {
  TFrmInput* input = FInputs[3];
  TFrmInStat* status = FInputStats[0];
  if (input == nullptr || status == nullptr) return;
  input->FunctionEvent.Add({status, "InputFunctionChanged"}, [status](std::int32_t function) {
    status->InputFunctionChanged(function);
  });
  input->NameEvent.Add({status, "InputNameChanged"},
                       [status](const std::string& name) { status->InputNameChanged(name); });
  // Runs InputNameChanged once with an empty string right after linking, before any rename.
  input->NameEvent.Notify(std::string());
}

QFrame* TPageFrames::NewSeparator(QWidget* parent, int left) {
  auto* separator = new QFrame(parent);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  // The line spans the output box's height less the scroll bar and 15 scaled pixels, never below
  // 0. Example: slot 0's page ends at 6 + 120 = 126, its line sits at 6 + 121 = 127 and is 4 wide,
  // and slot 1 starts at 131.
  const int height =
      std::max(0, FPlaces.OutputBox->height() - Helpers::ScrollBarHeight() - Scaled(parent, 15));
  separator->setGeometry(left + Scaled(parent, kColumn - 4), Scaled(parent, 2), Scaled(parent, 4),
                         height);
  separator->show();
  return separator;
}

void TPageFrames::CreateOutputFrames(bool remote, bool running) {
  if (!FFactory.Output) return;
  for (int slot = 0; slot < kOutputs; ++slot) {
    if (!Wanted(slot, remote) || FOutputs[slot] != nullptr) continue;
    QWidget* parent = FPlaces.OutputContent;
    TPageFrame* page = FFactory.Output(FHost, parent, slot);
    // A null page leaves the slot empty, so a later call tries it again.
    if (page == nullptr) continue;
    page->setObjectName(Name("FrmOutput", slot));
    // Columns are kColumn design pixels apart: slot 3 starts at 6 + 125 * 3 = 381, and a page 120
    // wide leaves 5 for its separator.
    const int left = Scaled(parent, 6 + kColumn * slot);
    page->move(left, Scaled(parent, 2));
    page->setFixedWidth(Scaled(parent, kColumn - 5));
    page->show();
    FOutputs[slot] = page;
    FSlots.Outputs[slot] = page;
    FOutputSeparators[slot] = NewSeparator(parent, left);
    // Only frames made after start-up with remote outputs on are initialised here. They get
    // defaults and a forced update, plus a device read unless a file is loading.
    if (remote && running) {
      page->SetDefaults();
      page->ForceUpdate();
      if (!FHost.LoadingFile()) page->TriggerRead();
    }
  }
}

void TPageFrames::CreateOutStatFrames(bool remote, bool running) {
  for (int slot = 0; slot < kOutputs; ++slot) {
    if (!Wanted(slot, remote) || FStatus[slot] != nullptr) continue;
    QWidget* parent = FPlaces.StatusContent;
    auto* page = new TFrmOutStat(FHost, parent);
    page->Init(slot);
    page->UpdateCaptions();
    page->setObjectName(Name("FrmOutStat", slot));
    // Status frames stack vertically 70 design pixels apart: slot 4 sits at y = 2 + 280 = 282.
    page->move(Scaled(parent, 2), Scaled(parent, 2 + 70 * slot));
    page->show();
    FStatus[slot] = page;
    FSlots.OutputStatus[slot] = page;
    if (remote && running) {
      page->ClearValues();
      page->ForceUpdate();
      if (!FHost.LoadingFile()) page->TriggerRead();
    }
  }
  // The box scrolls over the frames that exist.
  int bottom = 0;
  for (const QPointer<TFrmOutStat>& page : FStatus)
    if (page) bottom = std::max(bottom, page->geometry().bottom() + 1);
  // With no frames, bottom stays 0 and the content's minimum is just the 2-pixel margin.
  FPlaces.StatusContent->setMinimumHeight(bottom + Scaled(FPlaces.StatusContent, 2));
  if (FStatus[0])
    FPlaces.StatusContent->setMinimumWidth(FStatus[0]->width() + Scaled(FStatus[0], 4));
}

void TPageFrames::CreateTimSchGroupFrames(bool remote, bool running) {
  if (!FFactory.Schedule) return;
  for (int slot = 0; slot < kOutputs; ++slot) {
    if (!Wanted(slot, remote) || FSchedules[slot] != nullptr) continue;
    QWidget* parent = FPlaces.ScheduleContent;
    // The schedule maker gets the slot's output page, which is null when no output maker exists or
    // it made none.
    TPageFrame* page = FFactory.Schedule(FHost, parent, slot, FOutputs[slot]);
    if (page == nullptr) continue;
    page->setObjectName(Name("FrmTimSchGroup", slot));
    const int left = Scaled(parent, 6 + kColumn * slot);
    page->move(left, Scaled(parent, 2));
    page->setFixedWidth(Scaled(parent, kColumn - 5));
    page->show();
    FSchedules[slot] = page;
    FSlots.ScheduleGroups[slot] = page;
    FScheduleSeparators[slot] = NewSeparator(parent, left);
    if (remote && running) {
      page->SetDefaults();
      page->ForceUpdate();
      // Schedule groups prepare a read, while output and status frames trigger one.
      if (!FHost.LoadingFile()) page->PrepareRead();
    }
  }
}

void TPageFrames::LinkOutputs() {
  if (!FFactory.Link) return;
  for (int slot = 0; slot < kOutputs; ++slot) {
    // Slots without any frame are skipped, and Link gets nulls for whichever of the three is
    // missing.
    if (FOutputs[slot] == nullptr && FStatus[slot] == nullptr && FSchedules[slot] == nullptr)
      continue;
    FFactory.Link(FOutputs[slot], FStatus[slot], FSchedules[slot]);
  }
}

std::vector<QWidget*> TPageFrames::StatusValues() const {
  std::vector<QWidget*> values;
  const auto take = [&values](const auto& frame) {
    // A QPointer turns null when its frame is deleted, so freed remote frames add nothing.
    if (frame.isNull()) return;
    for (QWidget* control : frame->DeviceValues()) values.push_back(control);
  };
  for (const QPointer<TFrmOutStat>& frame : FStatus) take(frame);
  for (const QPointer<TFrmInStat>& frame : FInputStats) take(frame);
  return values;
}

void TPageFrames::FreeRemoteFrames() {
  // Only slots from kLocalOutputs up are freed, and the local frames stay.
  for (int slot = kLocalOutputs; slot < kOutputs; ++slot) {
    const auto free = [this](auto& pointer) {
      if (!pointer) return;
      // For a separator the cast yields null, since QFrame is not a TPageSeam.
      FSlots.Remove(dynamic_cast<TPageSeam*>(pointer.data()));
      // Deleting the object nulls the QPointer itself, so the array slot reads null afterwards and
      // a later Create call remakes the frame.
      delete pointer.data();
    };
    free(FOutputs[slot]);
    free(FOutputSeparators[slot]);
    free(FStatus[slot]);
    free(FSchedules[slot]);
    free(FScheduleSeparators[slot]);
  }
  // With remote false nothing is made for the freed slots; the call only recomputes the status
  // box's minimum size from the frames left.
  CreateOutStatFrames(false, false);  // the status box's range without them
}

void TPageFrames::SetRemoteOutputsVisible(bool on) {
  FRemote = on;
  for (int slot = 0; slot < kOutputs; ++slot) {
    if (FOutputs[slot]) FOutputs[slot]->SetRemoteOutputsVisible(on);
    if (FSchedules[slot]) FSchedules[slot]->SetRemoteOutputsVisible(on);
  }
  // Without remote the width is 6 + 125 * 6 = 756 design pixels.
  const int columns = on ? kOutputs : kLocalOutputs;
  for (QWidget* content : {FPlaces.OutputContent, FPlaces.ScheduleContent})
    content->setMinimumWidth(Scaled(content, 6 + kColumn * columns));
}

void TPageFrames::Refresh(bool regulation) {
  for (int slot = 0; slot < kOutputs; ++slot) {
    if (FStatus[slot]) FStatus[slot]->Refresh();
    if (FOutputs[slot]) {
      // With a factory refresher the output page gets the regulation flag; otherwise only its own
      // Refresh runs.
      if (FFactory.RefreshOutput) {
        FFactory.RefreshOutput(*FOutputs[slot], regulation);
      } else {
        FOutputs[slot]->Refresh();
      }
    }
    if (FSchedules[slot]) FSchedules[slot]->Refresh();
  }
}

void TPageFrames::LayoutOutputs() {
  int tallest = 0;
  for (const QPointer<TPageFrame>& page : FOutputs)
    if (page) tallest = std::max(tallest, page->height());
  if (tallest == 0) return;
  for (const QPointer<TPageFrame>& page : FOutputs)
    if (page && page->height() != tallest) page->resize(page->width(), tallest);
  QWidget* content = FPlaces.OutputContent;
  const int height = tallest + Scaled(content, 4);
  if (content->minimumHeight() != height) content->setMinimumHeight(height);
}

void TPageFrames::LayoutTimeSchedules() {
  // The range starts at the viewport's height, so the content never shrinks below the visible
  // area, and grows to the lowest schedule page's bottom.
  int range = FPlaces.ScheduleBox->viewport()->height();
  for (const QPointer<TPageFrame>& page : FSchedules)
    if (page) range = std::max(range, page->geometry().bottom() + 1);
  QWidget* content = FPlaces.ScheduleContent;
  if (content->minimumHeight() != range) content->setMinimumHeight(range);
  // Separators end 10 scaled pixels above the range's bottom, never below 0.
  const int separator = std::max(0, range - Scaled(content, 10));
  for (const QPointer<QFrame>& line : FScheduleSeparators)
    if (line && line->height() != separator) line->resize(line->width(), separator);
}

}  // namespace surpio::desk
