#include "desktop/shell/panels/window_frame.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "desktop/shell/controls/form_controls.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/panels/page_tabs.h"
#include "desktop/widgets/control_helpers.h"

namespace surpio::desk {

TWindowFrame::TWindowFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PNFrame"));
  // The content asks for 5 design pixels and the scroll bars' room to spare.
  const int spare = Scaled(this, 5);
  SBMain = new TContentScrollArea(
      this, QSize(spare + Helpers::ScrollBarWidth(), spare + Helpers::ScrollBarHeight()));
  SBMain->setObjectName(QStringLiteral("SBMain"));
  SBMain->setWidgetResizable(true);
  SBMain->setFrameShape(QFrame::NoFrame);
  PNMain = NewPanel(SBMain, "PNMain");
  SBMain->setWidget(PNMain);
}

void TWindowFrame::Place(const TParts& parts) {
  const int gap = Scaled(this, 6);
  auto* grid = new QGridLayout(PNMain);
  grid->setContentsMargins(gap, gap, 0, 0);
  grid->setSpacing(gap);
  grid->addWidget(parts.Powers, 0, 0);
  grid->addWidget(parts.Errors, 0, 1);
  grid->addWidget(parts.OtherStatus, 0, 2);
  grid->addWidget(parts.OutStats, 1, 0);
  grid->addWidget(parts.Pages, 1, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);

  auto* outer = new QGridLayout(this);
  outer->setContentsMargins(0, 0, gap, gap);
  outer->setSpacing(gap);
  parts.Commands->setParent(this);
  parts.Connection->setParent(this);
  outer->addWidget(SBMain, 0, 0);
  outer->addWidget(parts.Commands, 0, 1);
  outer->addWidget(parts.Connection, 1, 0, 1, 2);
  outer->setColumnStretch(0, 1);
  outer->setRowStretch(0, 1);
  // The command column's buttons start level with the panels.
  parts.Commands->setContentsMargins(0, gap, 0, 0);
  parts.Connection->setContentsMargins(gap, 0, 0, 0);
}

void TWindowFrame::SizeToContent(QWidget* window, const QRect& available) {
  // Where the screen is smaller, the panels share what there is down to
  // their own minimum and each page scrolls in its tab; below that the main
  // area scrolls as a whole.
  // A control hidden while its page was neither shown nor hidden leaves the
  // measures kept for it and its panels stale: measure afresh.
  for (QLayout* layout : PNMain->findChildren<QLayout*>()) layout->invalidate();
  for (QWidget* control : PNMain->findChildren<QWidget*>()) control->updateGeometry();
  PNMain->layout()->activate();
  SBMain->updateGeometry();
  if (window->layout() != nullptr) window->layout()->activate();
  // The window manager's frame, once the window has one.
  const QSize decoration =
      window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(0, 0);
  const QSize room = (available.size() - decoration).expandedTo(window->minimumSizeHint());
  const QSize wanted = window->sizeHint().boundedTo(room);
  QRect box(QPoint(0, 0), wanted + decoration);
  box.moveCenter(available.center());
  window->move(box.topLeft());
  window->resize(wanted);
  SBMain->horizontalScrollBar()->setValue(0);
  SBMain->verticalScrollBar()->setValue(0);
}

}  // namespace surpio::desk
