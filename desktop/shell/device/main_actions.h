#pragma once
// ALMain: the main window's actions with their captions, hints and
// shortcuts. The window connects what they do and decides when each is
// enabled; buttons show an action through BindButton.

#include <QObject>

class QAction;
class QWidget;

namespace surpio::desk {

struct TActionEnabling;

class TMainActions : public QObject {
  Q_OBJECT

 public:
  // window: where the shortcuts act (it gets every action).
  explicit TMainActions(QWidget* window);

  // Each action of the rules enabled or not (ACDQSearch is not theirs).
  void Enable(const TActionEnabling& on);

  QAction* ACConnect;
  QAction* ACDisconnect;
  QAction* ACConfig;
  QAction* ACRead;
  QAction* ACWrite;
  QAction* ACOpen;
  QAction* ACSave;
  QAction* ACSetDefaults;
  QAction* ACTimeSync;
  QAction* ACFWUpdate;
  QAction* ACClearErrorLog;
  QAction* ACDQSearch;
};

}  // namespace surpio::desk
