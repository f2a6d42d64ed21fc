/*
 * Keeps one shared pointer behind a mutex; installing, clearing and reading it all take the same
 * lock.
 */
#include "update/installed_updater.h"

#include <mutex>

namespace norvale {

namespace {

// Built on first use, so the initialization order of other files' statics does not matter.
std::mutex &lock() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<UpdateSignalSink> &slot() {
  static std::shared_ptr<UpdateSignalSink> updater;
  return updater;
}

} // namespace

void InstalledUpdater::install(std::shared_ptr<UpdateSignalSink> updater) {
  const std::lock_guard guard(lock());
  slot() = std::move(updater);
}

void InstalledUpdater::uninstall(const UpdateSignalSink *updater) {
  // Declared before the guard and so destroyed after it: if this was the last reference, the
  // updater's destructor runs with the mutex free.
  std::shared_ptr<UpdateSignalSink> released;
  const std::lock_guard guard(lock());
  if (slot().get() == updater) {
    released = std::move(slot());
  }
}

std::shared_ptr<UpdateSignalSink> InstalledUpdater::current() {
  // The copy is made under the lock and keeps the updater alive for the caller, even if it is
  // uninstalled meanwhile.
  const std::lock_guard guard(lock());
  return slot();
}

} // namespace norvale
