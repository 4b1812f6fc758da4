#pragma once
// A tab that holds one scroll box, into which the page frames of the outputs
// (SBOS) or of their time schedules (SBTS) are placed side by side.

#include <QWidget>

class QScrollArea;

namespace surpio::desk {

class TScrollBoxPage : public QWidget {
  Q_OBJECT

 public:
  // name: the tab's name; boxName: the scroll box's.
  TScrollBoxPage(QWidget* parent, const char* name, const char* boxName);

  QScrollArea* Box;
  // The scroll box's inner area, where the frames go.
  QWidget* Content;
};

}  // namespace surpio::desk
