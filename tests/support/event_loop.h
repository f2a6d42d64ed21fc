#pragma once

#include <QCoreApplication>

namespace norvale::test {

// Runs the event loop until the queued work of the fakes has been delivered: coroutines resume from
// queued signals, and each resumption may queue the next one.
inline void drainEvents(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

} // namespace norvale::test
