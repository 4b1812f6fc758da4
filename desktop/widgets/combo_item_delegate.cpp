/*
 * Paints the entries of a combo box's list in palette colours. The colours show whether an entry
 * is selected and whether a caller-given predicate counts it as enabled. TComboItemDelegate passes
 * each row to Helpers::DrawComboItem. That function takes its colours from ComboItemColors and
 * draws the entry's text as the combo reports it, not the model index's data.
 */
#include "desktop/widgets/combo_item_delegate.h"

#include <QComboBox>
#include <QPainter>
#include <QPalette>

namespace surpio::desk {

namespace Helpers {

// Three cases: enabled and selected uses the highlight colours; enabled alone uses base and text;
// disabled uses base with the disabled text colour, whatever the selection.
TComboItemColors ComboItemColors(const QPalette& palette, bool selected, bool enabled) {
  if (enabled && selected) {
    return {palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText)};
  }
  if (enabled) return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
  return {palette.color(QPalette::Base), palette.color(QPalette::Disabled, QPalette::Text)};
}

void DrawComboItem(QComboBox* combo, QPainter* painter, int index, const QRect& rect,
                   QStyle::State state, bool enabled) {
  if (combo == nullptr || painter == nullptr) return;
  const TComboItemColors colors =
      ComboItemColors(combo->palette(), state.testFlag(QStyle::State_Selected), enabled);
  // Saving and restoring the painter keeps the font and pen set here out of later painting.
  painter->save();
  painter->setFont(combo->font());
  painter->fillRect(rect, colors.Background);
  painter->setPen(colors.Text);
  // The text is inset 2 pixels from the left and aligned to the top of the row.
  painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    combo->itemText(index));
  painter->restore();
}

}  // namespace Helpers

TComboItemDelegate::TComboItemDelegate(QComboBox* combo, std::function<bool(int index)> enabled)
    : QStyledItemDelegate(combo), FCombo(combo), FEnabled(std::move(enabled)) {}

void TComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  // Without a predicate every row counts as enabled.
  const bool enabled = !FEnabled || FEnabled(index.row());
  Helpers::DrawComboItem(FCombo, painter, index.row(), option.rect, option.state, enabled);
}

}  // namespace surpio::desk
