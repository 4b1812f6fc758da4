#pragma once
// TsPanel: the panel shell every form uses. A framed area with an optional
// caption drawn in it and a background colour; writing false to ShowCaption
// empties the caption, and writing true does not bring it back.

#include <QFrame>
#include <QString>

#include "desktop/shell/controls/toolkit_colors.h"

namespace surpio::desk {

class TsPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TsPanel(QWidget* parent = nullptr);

  [[nodiscard]] const QString& Caption() const noexcept { return FCaption; }
  void SetCaption(const QString& caption);
  [[nodiscard]] bool ShowCaption() const noexcept { return FShowCaption; }
  void SetShowCaption(bool show);
  // clBtnFace (the start value) shows the palette's button face.
  [[nodiscard]] TColor Color() const noexcept { return FColor; }
  void SetColor(TColor color);
  // Where the caption stands; centred at start.
  void SetCaptionAlignment(Qt::Alignment alignment);

  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FCaption;
  bool FShowCaption = true;
  TColor FColor = clBtnFace;
  Qt::Alignment FAlignment = Qt::AlignCenter;
};

}  // namespace surpio::desk
