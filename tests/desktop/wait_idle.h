#pragma once
// Waits like the program's own event loop does: QTest::qWaitFor never lets
// the loop block, so the window's idle handler (which starts it and updates
// its actions) would never run. Checks ready every sliceMs.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace surpio::desk::test {

template <class Pred>
bool WaitIdle(Pred&& ready, int ms, int sliceMs = 10) {
  QDeadlineTimer deadline(ms);
  while (!ready()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QTimer::singleShot(sliceMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace surpio::desk::test
