/*
 * Queues changed tickets and lets one thread at a time pass them to the listener; tickets posted
 * before a listener is set are dropped.
 */
#include "change_feed.h"

#include <iostream>

namespace norvale::deskd {

void ChangeFeed::setListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void ChangeFeed::post(std::shared_ptr<const morvel::care::v1::Ticket> ticket) {
  std::lock_guard lock(mutex_);
  if (listener_) {
    queue_.push_back(std::move(ticket));
  }
}

void ChangeFeed::deliver() {
  std::unique_lock lock(mutex_);
  if (delivering_) {
    return;
  }
  delivering_ = true;
  while (!queue_.empty()) {
    const auto ticket = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      listener_(*ticket);
    } catch (const std::exception &error) {
      // The change itself is stored; only the announcement failed, and the next resync mends that.
      std::cerr << "norvale-deskd: announcing a change failed: " << error.what() << std::endl;
    }
    // Emptiness is checked and delivering_ cleared under the same lock, so a ticket posted during
    // the callback is still picked up.
    lock.lock();
  }
  delivering_ = false;
}

} // namespace norvale::deskd
