#pragma once
// The tabs of the main window's page control: each page lies in a scroll area
// of its own, so a tab smaller than its page (on a small screen) scrolls
// that page alone, and every other page keeps its room. GUI thread only.

#include <QScrollArea>
#include <QString>
#include <QTabWidget>
#include <utility>

namespace surpio::desk {

// A scroll area that asks for its whole content plus spare pixels: windows
// size themselves from it and the screen bounds them, not the toolkit's
// default cap of a few dozen text lines.
class TContentScrollArea : public QScrollArea {
 public:
  explicit TContentScrollArea(QWidget* parent, QSize spare = {0, 0})
      : QScrollArea(parent), FSpare(spare) {}

  [[nodiscard]] QSize sizeHint() const override;

 private:
  QSize FSpare;
};

// A scroll area for one page, on tabs.
[[nodiscard]] QScrollArea* NewPageScrollArea(QTabWidget* tabs);

// Adds the tab, then makes its page in it: new Page(viewport, args...). The
// page's controls are made where they stay; moving a filled page into a tab
// afterwards costs a walk over all of them.
template <class Page, class... Args>
Page* AddScrolledPage(QTabWidget* tabs, const QString& caption, Args&&... args) {
  QScrollArea* box = NewPageScrollArea(tabs);
  tabs->addTab(box, caption);
  auto* page = new Page(box->viewport(), std::forward<Args>(args)...);
  box->setWidget(page);
  return page;
}

// The page's tab index; -1 when page is on none of the tabs.
[[nodiscard]] int PageIndex(const QTabWidget* tabs, const QWidget* page);

}  // namespace surpio::desk
