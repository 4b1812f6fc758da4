/*
 * Builds one caption-above-gauge frame of fixed scaled width and runs its delayed removal through
 * a single-shot child timer. While that timer pointer is set, the removal counts as pending.
 */
#include "desktop/shell/forms/progress_frame.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_gauge.h"
#include "desktop/shell/controls/s_label.h"
#include "desktop/shell/controls/s_panel.h"

namespace surpio::desk {

namespace {

// For example, "debug-info" becomes "debug_info".
QString ComponentName(const std::string& kind) {
  QString name = QString::fromStdString(kind);
  name.replace(QLatin1Char('-'), QLatin1Char('_'));
  return name;
}

}  // namespace

TProgressFrame::TProgressFrame(const std::string& kind, QWidget* parent)
    : QFrame(parent), FKindName(kind) {
  setObjectName(ComponentName(kind));
  FContainer = NewPanel(this, "PNContainer");
  FCaption = NewLabel(FContainer, "LBCaption", QString());
  FBar = new TsGauge(FContainer);
  FBar->setObjectName(QStringLiteral("PBBar"));
  // A fixed width gives every frame, and so the window, the same width whatever the caption's
  // length.
  FContainer->setFixedWidth(Scaled(this, 380));
  auto* inner = new QVBoxLayout(FContainer);
  inner->setContentsMargins(Scaled(this, 10), Scaled(this, 8), Scaled(this, 10), Scaled(this, 8));
  inner->setSpacing(Scaled(this, 4));
  inner->addWidget(FCaption);
  inner->addWidget(FBar);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(FContainer);
}

void TProgressFrame::ScheduleRemoval(int delayMs, std::function<void(TProgressFrame*)> whenDue) {
  // Only one removal timer is pending at a time, since a new schedule first drops the old one.
  CancelRemoval();
  FRemoval = new QTimer(this);
  FRemoval->setSingleShot(true);
  connect(FRemoval, &QTimer::timeout, this, [this, whenDue = std::move(whenDue)] {
    // Cleared before whenDue runs, so RemovalPending already reads false inside the callback.
    FRemoval = nullptr;
    whenDue(this);
  });
  FRemoval->start(delayMs);
}

void TProgressFrame::CancelRemoval() {
  // Deleting the timer stops it, and deleting null does nothing, so this is harmless when nothing
  // is scheduled.
  delete FRemoval;
  FRemoval = nullptr;
}

}  // namespace surpio::desk
