/*
 * A panel that paints its background colour and caption itself and then lets QFrame draw the frame
 * over them.
 */
#include "desktop/shell/controls/s_panel.h"

#include <QPainter>

namespace surpio::desk {

TsPanel::TsPanel(QWidget* parent) : QFrame(parent) { setAutoFillBackground(false); }

void TsPanel::SetCaption(const QString& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  // The caption's width enters minimumSizeHint, so the layout must ask again.
  updateGeometry();
  update();
}

void TsPanel::SetShowCaption(bool show) {
  FShowCaption = show;
  if (!show) SetCaption(QString());
}

void TsPanel::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  update();
}

void TsPanel::SetCaptionAlignment(Qt::Alignment alignment) {
  FAlignment = alignment;
  update();
}

QSize TsPanel::minimumSizeHint() const {
  const QSize base = QFrame::minimumSizeHint();
  if (FCaption.isEmpty()) return base;
  const QSize text = fontMetrics().size(Qt::TextSingleLine, FCaption);
  // The frame on both sides plus 4, matching the 2-pixel inset on each side that the caption is
  // drawn with.
  const int margin = 2 * frameWidth() + 4;
  return base.expandedTo(QSize(text.width() + margin, text.height() + margin));
}

void TsPanel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    // The button face is not filled, so what lies behind the panel shows through.
    if (FColor != clBtnFace) painter.fillRect(rect(), ToQColor(FColor, palette()));
    if (!FCaption.isEmpty()) {
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(contentsRect().adjusted(2, 0, -2, 0), static_cast<int>(FAlignment),
                       FCaption);
    }
  }
  QFrame::paintEvent(event);
}

}  // namespace surpio::desk
