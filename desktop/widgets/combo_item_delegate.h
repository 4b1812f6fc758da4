#pragma once
// Combo box items that may be unavailable: drawn in grey text, selected or
// not (Helpers.DrawComboItem), through a delegate set on the combo box.
//
//   combo->setItemDelegate(new TComboItemDelegate(combo, [](int i) { return i != 3; }));

#include <QColor>
#include <QStyle>
#include <QStyledItemDelegate>
#include <functional>

class QComboBox;
class QPainter;
class QPalette;
class QRect;

namespace surpio::desk {

namespace Helpers {

struct TComboItemColors {
  QColor Background;
  QColor Text;
};

// Enabled and selected: the highlight colours; enabled: the combo's base
// and text colours; not enabled: the base colour and the disabled (grey)
// text colour, selected or not.
[[nodiscard]] TComboItemColors ComboItemColors(const QPalette& palette, bool selected,
                                               bool enabled);

// Fills rect and draws item index's text 2 pixels in from its left edge, at
// its top, in the combo box's font.
void DrawComboItem(QComboBox* combo, QPainter* painter, int index, const QRect& rect,
                   QStyle::State state, bool enabled);

}  // namespace Helpers

class TComboItemDelegate : public QStyledItemDelegate {
 public:
  // combo: the box whose items are drawn (also the delegate's parent);
  // enabled: whether item i is available.
  TComboItemDelegate(QComboBox* combo, std::function<bool(int index)> enabled);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  QComboBox* FCombo;
  std::function<bool(int)> FEnabled;
};

}  // namespace surpio::desk
