/*
 * Runs a task inside a wrapper coroutine that nobody awaits and logs whatever escapes from it.
 */
#include "update/update_task.h"

#include "update/update_log.h"

#include <exception>
#include <utility>

namespace norvale {

void startUpdateTask(QCoro::Task<> task) {
  // The task is a parameter, not a capture: parameters move into the coroutine's frame, while
  // captures would die with this temporary lambda at the first suspension.
  [](QCoro::Task<> running) -> QCoro::Task<> {
    try {
      co_await std::move(running);
    } catch (const std::exception &failure) {
      qCWarning(lcUpdate) << "update task failed:" << failure.what();
    } catch (...) {
      qCWarning(lcUpdate) << "update task failed";
    }
  }(std::move(task));
}

} // namespace norvale
