/*
 * Maps the toolkit colour codes onto QColor: the two palette markers onto palette roles, clNone
 * onto transparent, and anything else by its bytes.
 */
#include "desktop/shell/controls/toolkit_colors.h"

#include <QPalette>

namespace surpio::desk {

QColor ToQColor(TColor color, const QPalette& palette) {
  switch (color) {
    case clBtnFace:
      return palette.color(QPalette::Button);
    case clDefault:
      return palette.color(QPalette::WindowText);
    case clNone:
      return QColor(Qt::transparent);
    default:
      // Red is the low byte: 0x008000 gives green 128.
      return QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                    static_cast<int>(color >> 16 & 0xFF));
  }
}

}  // namespace surpio::desk
