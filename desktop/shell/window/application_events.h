#pragma once
// AEMain: the application's idle event. OnIdle runs each time the event loop
// has handled what was pending and is about to wait, so idle work follows
// every burst of events (the 10 ms timer among them) without a spinning
// zero timer.

#include <QObject>
#include <functional>

namespace surpio::desk {

class TApplicationEvents : public QObject {
  Q_OBJECT

 public:
  TApplicationEvents(QObject* owner, std::function<void()> onIdle);

 private:
  std::function<void()> FOnIdle;
};

}  // namespace surpio::desk
