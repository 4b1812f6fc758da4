/*
 * Keeps a stack of progress frames, one per operation kind, inside a fixed-size dialog that
 * resizes to fit them and hides when none is left. Start makes or reuses a frame and counts the
 * start. SetProgress and SetMax move its gauge. Finish uncounts the start and removes the frame,
 * after a short timer once the count reaches zero. ShowRuntimeProgress maps the runtime's progress
 * reports onto these calls, and every size change goes through Relayout.
 */
#include "desktop/shell/forms/progress_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/shell/controls/s_gauge.h"
#include "desktop/shell/forms/progress_frame.h"
#include "desktop/shell/language/message_table.h"
#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {

// The customize hint with only the title hint gives a title bar with no close, minimise or
// maximise buttons, so the window cannot be dismissed from its frame.
TProgressForm::TProgressForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("ProgressForm"));
  setWindowTitle(QStringLiteral("Processing..."));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // With a fixed-size constraint the dialog takes the layout's size hint, so adding or hiding
  // frames grows or shrinks the window.
  stack->setSizeConstraint(QLayout::SetFixedSize);
}

TProgressFrame* TProgressForm::Frame(const std::string& kind) const {
  // A linear search in stacking order: the first frame whose kind matches wins, hidden frames
  // included.
  for (TProgressFrame* frame : Frames()) {
    if (frame->KindName() == kind) return frame;
  }
  return nullptr;
}

std::vector<TProgressFrame*> TProgressForm::Frames() const {
  std::vector<TProgressFrame*> frames;
  for (int i = 0; i < layout()->count(); ++i) {
    // Layout items that are not progress frames give null from qobject_cast and are skipped.
    if (auto* frame = qobject_cast<TProgressFrame*>(layout()->itemAt(i)->widget())) {
      frames.push_back(frame);
    }
  }
  return frames;
}

void TProgressForm::Start(const std::string& kind, int maximum, const std::string& caption,
                          bool show) {
  TProgressFrame* frame = Frame(kind);
  if (frame == nullptr) {
    frame = new TProgressFrame(kind, this);
    layout()->addWidget(frame);
    frame->show();  // on screen with the window
  }
  // A restart during the finish pause cancels the pending removal, so the frame is reused instead
  // of being deleted under the new run.
  frame->CancelRemoval();
  TsGauge* bar = frame->PBBar();
  bar->setVisible(true);
  bar->SetMinValue(0);
  bar->SetMaxValue(maximum);
  bar->SetProgress(0);
  frame->LBCaption()->setText(QString::fromStdString(caption));
  // Nested starts of the same kind share one frame, and the count lets Finish recognise the last
  // finish.
  frame->SetStartCount(frame->StartCount() + 1);
  setWindowTitle(QString::fromStdString(Message(TMsg::ProgressProcessing)));
  Relayout();
  if (show) ShowCentred();
}

void TProgressForm::SetProgress(const std::string& kind, int value) {
  TProgressFrame* frame = Frame(kind);
  if (frame == nullptr) return;
  TsGauge* bar = frame->PBBar();
  // Example: at progress 5, a value of 0 gives 6 and a value of 40 gives 40, so an explicit
  // position of 0 cannot be set this way.
  bar->SetProgress(value == 0 ? bar->Progress() + 1 : value);
}

void TProgressForm::SetMax(const std::string& kind, int value) {
  if (TProgressFrame* frame = Frame(kind)) frame->PBBar()->SetMaxValue(value);
}

void TProgressForm::ShowKind(const std::string& kind, bool show) {
  TProgressFrame* frame = Frame(kind);
  if (frame == nullptr) return;
  // On screen only while the window is: a frame of a hidden window counts
  // as not shown, so showing it brings the window up.
  if (frame->isVisible() == show) return;
  frame->setVisible(show);
  Relayout();
  if (show && !isVisible()) {
    ShowCentred();
  } else if (!show && isVisible() && Frames().size() == 1) {
    hide();
  }
}

void TProgressForm::Finish(const std::string& kind) {
  TProgressFrame* frame = Frame(kind);
  // A frame waiting for removal has already been finished, so returning here keeps a second Finish
  // during the pause from lowering the count again.
  if (frame == nullptr || frame->RemovalPending()) return;
  TsGauge* bar = frame->PBBar();
  bar->SetProgress(bar->MaxValue());
  // Clamped at 0 so a Finish without a matching Start does not drive the count negative.
  frame->SetStartCount(std::max(0, frame->StartCount() - 1));
  if (frame->StartCount() == 0) {
    // A timer rather than a sleep: the full gauge is painted meanwhile and
    // the runtime's events keep flowing.
    frame->ScheduleRemoval(kFinishPauseMs, [this](TProgressFrame* due) { Remove(due); });
  } else {
    Remove(frame);
  }
}

void TProgressForm::Remove(TProgressFrame* frame) {
  // The frame leaves the layout before Frames is asked, so it no longer counts; deleteLater defers
  // the free to the event loop.
  layout()->removeWidget(frame);
  frame->hide();
  frame->deleteLater();
  if (Frames().empty()) hide();
  Relayout();
}

void TProgressForm::Relayout() {
  // activate recomputes the layout now rather than at the next event, so adjustSize sees the
  // current frames.
  layout()->activate();
  adjustSize();
}

void TProgressForm::ShowCentred() {
  // Sizing first makes frameGeometry hold the final size, so the window lands centred; with no
  // primary screen it shows where it already is.
  Relayout();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect box = frameGeometry();
    box.moveCenter(screen->availableGeometry().center());
    move(box.topLeft());
  }
  show();
  // raise also brings an already visible window back to the front.
  raise();
}

void TProgressForm::ShowRuntimeProgress(std::int32_t kind, std::int32_t state, std::int32_t value,
                                        const std::string& caption) {
  namespace qv = shared::qv;
  // Any other kind returns before a frame is touched.
  if (kind != qv::kProgressDebugInfoUpload && kind != qv::kProgressDownload &&
      kind != qv::kProgressCollectionWrite && kind != qv::kProgressResetWait) {
    return;
  }
  const bool writing = kind == qv::kProgressCollectionWrite;
  // Download, debug information upload and reset wait share the one "event" frame, so only one of
  // them shows at a time.
  const std::string frame = writing ? "write" : "event";
  switch (state) {
    case qv::kProgressBegin:
      // For a begin report, value is the gauge maximum; the collection write shows its own message
      // instead of the runtime's caption.
      Start(frame, value, writing ? Message(TMsg::InfConfigWriting) : caption, true);
      break;
    case qv::kProgressStep:
      SetProgress(frame, value);
      break;
    case qv::kProgressEnd:
      // The write sequence closes its own frame.
      if (!writing) Finish(frame);
      break;
    default:
      break;
  }
}

}  // namespace surpio::desk
