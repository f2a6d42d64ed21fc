#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace norvale::deskd {

// Hands changed tickets to a listener in the order they were posted, without the poster's own lock
// held: a writer posts under its lock (so the order is the commit order), releases the lock and then
// calls deliver(). Whichever thread delivers empties the queue for everyone, one ticket at a time, so
// the listener sees every ticket's versions in order and never runs twice at once.
class ChangeFeed {
public:
  using Listener = std::function<void(const morvel::care::v1::Ticket &)>;

  // Set before the first post; not changed while tickets are delivered.
  void setListener(Listener listener);
  void post(std::shared_ptr<const morvel::care::v1::Ticket> ticket);
  // Delivers what was posted; returns at once when another thread is already delivering.
  void deliver();

private:
  Listener listener_;
  std::mutex mutex_;
  std::deque<std::shared_ptr<const morvel::care::v1::Ticket>> queue_;
  bool delivering_ = false;
};

} // namespace norvale::deskd
