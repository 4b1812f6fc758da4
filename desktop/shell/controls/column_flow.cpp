/*
 * Lays columns out in rows: each row takes as many visible columns as fit at their natural widths,
 * shares the spare width among them and makes them all as high as its tallest. Arrange does this
 * work both for heightForWidth, which only measures, and for setGeometry, which also places the
 * columns. sizeHint assumes a single row and minimumSize the widest column alone. Empty (hidden)
 * items take no place anywhere.
 */
#include "desktop/shell/controls/column_flow.h"

#include <QWidget>
#include <algorithm>

namespace surpio::desk {

namespace {

// A column's width when it stands beside others: what it asks for.
int Natural(const QLayoutItem* item) {
  // Taking the larger of hint and minimum means a column never gets less than its minimum width
  // while its row has room.
  return std::max(item->sizeHint().width(), item->minimumSize().width());
}

// The height at a given width: the item's heightForWidth when it has one, but never below its hint
// or minimum height.
int HeightAt(const QLayoutItem* item, int width) {
  const int wanted = item->hasHeightForWidth() ? item->heightForWidth(width) : -1;
  return std::max({wanted, item->sizeHint().height(), item->minimumSize().height()});
}

}  // namespace

TColumnFlow::TColumnFlow(QWidget* parent) : QLayout(parent) {}

TColumnFlow::~TColumnFlow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TColumnFlow::AddColumn(QLayout* column) {
  // A layout without a parent is adopted here so it hangs under the flow; the item list then holds
  // it and the destructor deletes it.
  if (column->parent() == nullptr) addChildLayout(column);
  addItem(column);
}

void TColumnFlow::addItem(QLayoutItem* item) {
  FItems.append(item);
  invalidate();
}

int TColumnFlow::count() const { return static_cast<int>(FItems.size()); }

QLayoutItem* TColumnFlow::itemAt(int index) const {
  return index >= 0 && index < FItems.size() ? FItems.at(index) : nullptr;
}

QLayoutItem* TColumnFlow::takeAt(int index) {
  if (index < 0 || index >= FItems.size()) return nullptr;
  invalidate();
  return FItems.takeAt(index);
}

Qt::Orientations TColumnFlow::expandingDirections() const { return {}; }

bool TColumnFlow::hasHeightForWidth() const { return true; }

int TColumnFlow::heightForWidth(int width) const {
  return Arrange(QRect(0, 0, width, 0), false);
}

QSize TColumnFlow::sizeHint() const {
  const QMargins margins = contentsMargins();
  int width = 0;
  int height = 0;
  int shown = 0;
  for (const QLayoutItem* item : FItems) {
    if (item->isEmpty()) continue;
    width += Natural(item);
    height = std::max(height, HeightAt(item, Natural(item)));
    ++shown;
  }
  // Gaps stand only between shown columns: three columns take two spacings.
  width += std::max(0, shown - 1) * spacing();
  return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize TColumnFlow::minimumSize() const {
  // The height below the rows is heightForWidth's: a scroll area takes a
  // minimum height as it is, whatever the width.
  const QMargins margins = contentsMargins();
  QSize least(0, 0);
  for (const QLayoutItem* item : FItems)
    if (!item->isEmpty()) least = least.expandedTo(QSize(Natural(item), item->minimumSize().height()));
  return least + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void TColumnFlow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int TColumnFlow::Arrange(const QRect& rect, bool apply) const {
  const QRect inner = rect.marginsRemoved(contentsMargins());
  const int gap = spacing();
  QList<QLayoutItem*> shown;
  for (QLayoutItem* item : FItems)
    if (!item->isEmpty()) shown.append(item);
  int top = inner.top();
  qsizetype first = 0;
  while (first < shown.size()) {
    // As many columns as fit at their natural widths; at least one.
    qsizetype last = first;
    int used = Natural(shown.at(first));
    // The first column is taken even when it is wider than the row, so no row is empty and the
    // outer loop always advances.
    while (last + 1 < shown.size() && used + gap + Natural(shown.at(last + 1)) <= inner.width()) {
      ++last;
      used += gap + Natural(shown.at(last));
    }
    const auto columns = static_cast<int>(last - first + 1);
    const int spare = std::max(0, inner.width() - used);
    const auto widthOf = [&](qsizetype i) {
      // The spare width is split evenly and its remainder goes to the last column: spare 10 over 3
      // columns gives 3, 3 and 4 extra.
      return Natural(shown.at(i)) + spare / columns + (i == last ? spare % columns : 0);
    };
    int rowHeight = 0;
    for (qsizetype i = first; i <= last; ++i)
      rowHeight = std::max(rowHeight, HeightAt(shown.at(i), widthOf(i)));
    // A row's columns reach down to its tallest one.
    int left = inner.left();
    for (qsizetype i = first; i <= last && apply; ++i) {
      shown.at(i)->setGeometry(QRect(left, top, widthOf(i), rowHeight));
      left += widthOf(i) + gap;
    }
    top += rowHeight + gap;
    first = last + 1;
  }
  // top has one gap too many after the last row; an empty flow uses no height beyond its margins.
  const int used = shown.isEmpty() ? 0 : top - gap - inner.top();
  const QMargins margins = contentsMargins();
  return used + margins.top() + margins.bottom();
}

}  // namespace surpio::desk
