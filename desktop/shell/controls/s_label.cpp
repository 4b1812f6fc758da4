/*
 * A label whose background is filled only for a colour other than the button face.
 */
#include "desktop/shell/controls/s_label.h"

#include <QPalette>

namespace surpio::desk {

TsLabel::TsLabel(QWidget* parent) : QLabel(parent) { setAutoFillBackground(false); }

TsLabel::TsLabel(const QString& caption, QWidget* parent) : TsLabel(parent) { setText(caption); }

void TsLabel::SetColor(TColor color) {
  // FColor is left unchanged, so Color() still gives the last colour that was set.
  if (color == clBtnFace) {
    setAutoFillBackground(false);
    return;
  }
  FColor = color;
  QPalette colors = palette();
  colors.setColor(QPalette::Window, ToQColor(color, colors));
  setPalette(colors);
  setAutoFillBackground(true);
}

}  // namespace surpio::desk
