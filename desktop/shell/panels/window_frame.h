#pragma once
// TWindowFrame: the main window's central area. The panels and pages lie on
// the main panel PNMain inside the scroll area SBMain;
// the command column stands at its right and the connection strip along the
// bottom, outside the scrolled part, so both stay in view on a screen smaller
// than the content. Sizing to content gives the window what the content
// needs, within the screen's free area. GUI thread only.

#include <QRect>
#include <QWidget>

class QScrollArea;

namespace surpio::desk {

class TsPanel;

class TWindowFrame : public QWidget {
  Q_OBJECT

 public:
  // What goes where; all made on PNMain except the command column and the
  // connection strip, which the frame takes over.
  struct TParts {
    QWidget* Powers;
    QWidget* Errors;
    QWidget* OtherStatus;
    QWidget* OutStats;
    QWidget* Pages;
    QWidget* Commands;
    QWidget* Connection;
  };

  explicit TWindowFrame(QWidget* parent);

  void Place(const TParts& parts);

  // window (whose central widget this is) takes the size that shows all of
  // the content with 5 design pixels and the scroll bars' room to spare, at
  // most the part of available (the screen's free area, window frame
  // included) it can have, centred in available, scrolled to the top left.
  // Where that is less than the content, the panels share the room down to
  // their minimum and each page scrolls in its tab.
  void SizeToContent(QWidget* window, const QRect& available);

  TsPanel* PNMain;
  QScrollArea* SBMain;
};

}  // namespace surpio::desk
