#pragma once

#include <QCoro/QCoroTask>

namespace norvale {

// Lets a task run on without anyone awaiting it. The tasks handed here catch their own failures; a
// failure that still escapes is dropped here rather than lost inside an unawaited task.
inline void startDetached(QCoro::Task<> task) {
  [](QCoro::Task<> running) -> QCoro::Task<> {
    try {
      co_await std::move(running);
    } catch (...) {
    }
  }(std::move(task));
}

} // namespace norvale
