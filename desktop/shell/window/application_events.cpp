/*
 * Runs the idle callback each time the event dispatcher of this object's thread is about to block.
 * If that thread has no dispatcher, nothing is connected and the callback never runs.
 */
#include "desktop/shell/window/application_events.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace surpio::desk {

TApplicationEvents::TApplicationEvents(QObject* owner, std::function<void()> onIdle)
    : QObject(owner), FOnIdle(std::move(onIdle)) {
  setObjectName(QStringLiteral("AEMain"));
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (FOnIdle) FOnIdle();
    });
  }
}

}  // namespace surpio::desk
