/*
 * Tests the combo item delegate's colour choice as a function of palette, selection and
 * availability, then the painting that uses it inside a real combo box.
 */
#include "desktop/widgets/combo_item_delegate.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPainter>

namespace surpio::desk {
namespace {

TEST(ComboItemDelegate, ColoursByStateAndAvailability) {
  QPalette palette;
  palette.setColor(QPalette::Highlight, QColor(1, 2, 3));
  palette.setColor(QPalette::HighlightedText, QColor(4, 5, 6));
  palette.setColor(QPalette::Base, QColor(7, 8, 9));
  palette.setColor(QPalette::Active, QPalette::Text, QColor(10, 11, 12));
  palette.setColor(QPalette::Inactive, QPalette::Text, QColor(10, 11, 12));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
  struct Case {
    bool Selected, Enabled;
    QColor Background, Text;
  };
  // A highlight needs both selected and enabled; an unavailable item gets the base background and
  // the disabled text colour whether it is selected or not.
  for (const Case& c : {Case{true, true, QColor(1, 2, 3), QColor(4, 5, 6)},
                        Case{false, true, QColor(7, 8, 9), QColor(10, 11, 12)},
                        Case{true, false, QColor(7, 8, 9), QColor(128, 128, 128)},
                        Case{false, false, QColor(7, 8, 9), QColor(128, 128, 128)}}) {
    const Helpers::TComboItemColors colors =
        Helpers::ComboItemColors(palette, c.Selected, c.Enabled);
    EXPECT_EQ(colors.Background, c.Background) << c.Selected << c.Enabled;
    EXPECT_EQ(colors.Text, c.Text) << c.Selected << c.Enabled;
  }
}

TEST(ComboItemDelegate, PaintsAnUnavailableSelectedItemWithoutHighlight) {
  QComboBox combo;
  combo.addItems({"relay", "PWM"});
  QPalette palette = combo.palette();
  palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
  palette.setColor(QPalette::Base, QColor(250, 250, 250));
  combo.setPalette(palette);
  // The predicate marks row 1 as unavailable.
  auto* delegate = new TComboItemDelegate(&combo, [](int index) { return index != 1; });
  combo.setItemDelegate(delegate);

  const auto paintItem = [&](int row) {
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    delegate->paint(&painter, option, combo.model()->index(row, 0));
    painter.end();
    // The bottom-right corner pixel lies away from the item text, so it shows the background that
    // was painted.
    return image.pixelColor(59, 19);
  };
  // Both rows are painted selected; only the available row gets the highlight colour.
  EXPECT_EQ(paintItem(0), QColor(0, 0, 200));
  EXPECT_EQ(paintItem(1), QColor(250, 250, 250));
}

}  // namespace
}  // namespace surpio::desk
