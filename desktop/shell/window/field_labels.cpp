/*
 * Gives caption labels under a root a buddy field in three passes of falling certainty. The first
 * pass uses grid rows, the second the LB/ED/CoB name pairing among siblings, and the third
 * positions on forms without a layout. Each pass skips labels that already have a buddy, so the
 * earliest match wins and earlier links are never replaced. FieldOf reaches into nested row
 * layouts inside a grid cell, and PlacedBeside picks the nearest field within a tolerance set by
 * the caption's font.
 */
#include "desktop/shell/window/field_labels.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>
#include <cstdlib>

namespace surpio::desk {

namespace {

// The abstract spin box covers integer, decimal and date/time spin boxes alike.
bool IsField(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The field a layout item stands for: a field, or a row layout's first one.
QWidget* FieldOf(QLayoutItem* item) {
  if (item == nullptr) return nullptr;
  // A cell holding a widget that is not a field ends the search there, with no fallback.
  if (QWidget* widget = item->widget()) return IsField(widget) ? widget : nullptr;
  // The search is depth first: the first field in item order of a nested layout wins, however deep
  // it lies.
  if (QLayout* inner = item->layout()) {
    for (int i = 0; i < inner->count(); ++i)
      if (QWidget* field = FieldOf(inner->itemAt(i))) return field;
  }
  return nullptr;
}

QWidget* PairedByName(QLabel* label) {
  const QString name = label->objectName();
  QWidget* parent = label->parentWidget();
  // The name must be "LB" plus at least one more character; "LB" alone pairs with nothing.
  if (!name.startsWith(QLatin1String("LB")) || name.size() <= 2 || parent == nullptr) return nullptr;
  const QString stem = name.mid(2);
  // "ED" is tried before "CoB", so if both exist the line edit wins. A same-named direct child
  // that is not a field is passed over.
  for (const QString& prefix : {QStringLiteral("ED"), QStringLiteral("CoB")}) {
    auto* field = parent->findChild<QWidget*>(prefix + stem, Qt::FindDirectChildrenOnly);
    if (field != nullptr && IsField(field)) return field;
  }
  return nullptr;
}

void LinkGridRows(QGridLayout* grid) {
  for (int i = 0; i < grid->count(); ++i) {
    // Items holding a layout or spacer have no widget; the cast gives null and the item is
    // skipped.
    auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
    if (label == nullptr || label->buddy() != nullptr) continue;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    // The caption may span columns, so the field is looked for just past the span. For example, a
    // label at column 0 spanning 2 pairs with the item at column 2 of the same row.
    grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
    if (QWidget* field = FieldOf(grid->itemAtPosition(row, column + columnSpan)))
      label->setBuddy(field);
  }
}

// Forms placed by hand: the field just right of the caption on its line,
// or just below it, aligned with it. Separators (":", "-") name nothing.
QWidget* PlacedBeside(QLabel* label) {
  QWidget* parent = label->parentWidget();
  // A caption without any word character, such as ":" or "-", is skipped.
  if (parent == nullptr || !label->text().contains(QRegularExpression(QStringLiteral("\\w"))))
    return nullptr;
  const QRect l = label->geometry();
  // The font's line height sets the tolerances. A field to the right may lie at most one line
  // height away. A field below may lie at most half a line under, with its left edge within half a
  // line of the caption's left edge.
  const int gap = label->fontMetrics().height();
  QWidget* best = nullptr;
  int bestDistance = 0;
  for (QWidget* field : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!IsField(field)) continue;
    const QRect f = field->geometry();
    // To the right, the field's vertical centre must lie within half the field's height of the
    // caption's centre.
    const bool right = l.right() < f.left() && f.left() - l.right() <= gap &&
                       std::abs(l.center().y() - f.center().y()) <= f.height() / 2;
    const bool below = l.bottom() < f.top() && f.top() - l.bottom() <= gap / 2 &&
                       std::abs(l.left() - f.left()) <= gap / 2;
    if (!right && !below) continue;
    // The nearest gap wins. On a tie the first field in child order stays, since only a strictly
    // smaller distance replaces it.
    const int distance = right ? f.left() - l.right() : f.top() - l.bottom();
    if (best == nullptr || distance < bestDistance) {
      best = field;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

void LinkFieldLabels(QWidget* root) {
  // Where a label stands in a grid, its row says what it names.
  for (QGridLayout* grid : root->findChildren<QGridLayout*>()) LinkGridRows(grid);
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->buddy() != nullptr) continue;
    if (QWidget* field = PairedByName(label)) label->setBuddy(field);
  }
  for (QLabel* label : root->findChildren<QLabel*>()) {
    // Positions are trusted only where the parent has no layout, since there they were set by
    // hand. A laid-out label that the first two passes did not link stays without a buddy.
    if (label->buddy() != nullptr || label->parentWidget()->layout() != nullptr) continue;
    if (QWidget* field = PlacedBeside(label)) label->setBuddy(field);
  }
}

}  // namespace surpio::desk
