#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace norvale::test {

// More rounds than any test needs to settle; reaching it means something keeps posting work.
inline constexpr int kDrainCap = 10000;

// Runs the event loop until nothing is left to do: coroutines resume from queued signals, and each
// resumption may queue the next one. Fails (throws, which the test reports) when the events do not
// settle within `cap` rounds, rather than stopping at an arbitrary point.
inline void drainEvents(int cap = kDrainCap) {
  QAbstractEventDispatcher *dispatcher = QThread::currentThread()->eventDispatcher();
  for (int round = 0; round < cap; ++round) {
    QCoreApplication::sendPostedEvents();
    if (!dispatcher->processEvents(QEventLoop::AllEvents)) {
      return;
    }
  }
  throw std::runtime_error("drainEvents: the event loop did not settle");
}

} // namespace norvale::test
