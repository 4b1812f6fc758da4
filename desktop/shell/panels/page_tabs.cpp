/*
 * Gives each tab page its own scroll area. PageIndex finds a page's tab even when that page sits
 * inside the tab's scroll area.
 */
#include "desktop/shell/panels/page_tabs.h"

namespace surpio::desk {

QSize TContentScrollArea::sizeHint() const {
  const int frame = 2 * frameWidth();
  const QSize content = widget() != nullptr ? widget()->sizeHint() : QSize(0, 0);
  // For example, a 400x300 content with no spare and a 1-pixel frame gives 402x302.
  return content.expandedTo(QSize(0, 0)) + FSpare + QSize(frame, frame);
}

QScrollArea* NewPageScrollArea(QTabWidget* tabs) {
  auto* box = new TContentScrollArea(tabs);
  box->setWidgetResizable(true);
  box->setFrameShape(QFrame::NoFrame);
  return box;
}

int PageIndex(const QTabWidget* tabs, const QWidget* page) {
  for (int i = 0; i < tabs->count(); ++i) {
    const QWidget* tab = tabs->widget(i);
    // The ancestor test matches a page inside a tab's scroll-area viewport, not only a page that
    // is itself the tab.
    if (tab == page || tab->isAncestorOf(page)) return i;
  }
  return -1;
}

}  // namespace surpio::desk
