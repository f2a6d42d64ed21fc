/*
 * Sets the flag before it signals, so a later wait() returns at once instead of awaiting a past
 * signal.
 */
#include "desk/state/completion.h"

#include <QCoro/QCoroSignal>

namespace norvale {

void Completion::complete() {
  if (complete_) {
    return;
  }
  complete_ = true;
  Q_EMIT completed();
}

QCoro::Task<> Completion::wait(std::shared_ptr<Completion> completion) {
  if (!completion->isComplete()) {
    co_await qCoro(completion.get(), &Completion::completed);
  }
}

} // namespace norvale
