#pragma once
// TsLabel: the label shell. Writing the button-face colour to Color makes the
// label transparent and keeps the colour it had; any other colour fills the
// label's background.

#include <QLabel>

#include "desktop/shell/controls/toolkit_colors.h"

namespace surpio::desk {

class TsLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TsLabel(QWidget* parent = nullptr);
  TsLabel(const QString& caption, QWidget* parent);

  [[nodiscard]] TColor Color() const noexcept { return FColor; }
  void SetColor(TColor color);
  // Whether the background shows through (true at start).
  [[nodiscard]] bool Transparent() const noexcept { return !autoFillBackground(); }

 private:
  TColor FColor = clBtnFace;
};

}  // namespace surpio::desk
