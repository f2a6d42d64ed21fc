#include "watch_stream.h"

#include "watch_hub.h"

namespace norvale::deskd {

std::shared_ptr<WatchStream> WatchStream::open(WatchHub &hub, Bytes tokenHash) {
  std::shared_ptr<WatchStream> stream(new WatchStream(hub, std::move(tokenHash)));
  stream->self_ = stream;
  hub.add(stream);
  std::unique_lock lock(stream->mutex_);
  stream->pumpLocked(lock);
  return stream;
}

WatchStream::WatchStream(WatchHub &hub, Bytes tokenHash) : hub_(hub), tokenHash_(std::move(tokenHash)) {}

void WatchStream::push(const morvel::care::v1::Ticket &ticket) {
  std::unique_lock lock(mutex_);
  if (finished_ || endWith_) {
    return;
  }
  if (resyncPending_) {
    // The resync about to be sent makes the client reload; this change is part of what it loads.
  } else if (queue_.size() >= kWatchQueueLimit) {
    queue_.clear();
    resyncPending_ = true;
  } else {
    *queue_.emplace_back().mutable_ticket() = ticket;
  }
  pumpLocked(lock);
}

void WatchStream::end(grpc::Status status) {
  std::unique_lock lock(mutex_);
  if (finished_ || endWith_) {
    return;
  }
  endWith_ = std::move(status);
  queue_.clear();
  resyncPending_ = false;
  pumpLocked(lock);
}

void WatchStream::pumpLocked(std::unique_lock<std::mutex> &lock) {
  if (writing_ || finished_) {
    return;
  }
  if (endWith_) {
    finished_ = true;
    const grpc::Status status = *endWith_;
    lock.unlock();
    Finish(status);
    return;
  }
  if (resyncPending_) {
    resyncPending_ = false;
    current_.Clear();
    current_.set_resync(true);
  } else if (!queue_.empty()) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
  } else {
    return;
  }
  writing_ = true;
  lock.unlock();
  StartWrite(&current_);
}

void WatchStream::OnWriteDone(bool ok) {
  std::unique_lock lock(mutex_);
  writing_ = false;
  if (!ok && !endWith_) {
    // The client went away; there is nobody to tell.
    endWith_ = grpc::Status(grpc::StatusCode::CANCELLED, "the watch was cancelled");
  }
  pumpLocked(lock);
}

void WatchStream::OnCancel() {
  end(grpc::Status(grpc::StatusCode::CANCELLED, "the watch was cancelled"));
}

void WatchStream::OnDone() {
  hub_.remove(this);
  std::shared_ptr<WatchStream> keep;
  {
    std::lock_guard lock(mutex_);
    keep = std::move(self_);
  }
  // `keep` may be the last owner; the object goes when it leaves this scope.
}

} // namespace norvale::deskd
