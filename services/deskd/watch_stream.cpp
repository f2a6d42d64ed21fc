/*
 * Drives one Watch call as a state machine over gRPC's write callbacks. start(), push(), end() and
 * OnWriteDone() change the state under the mutex, then let pumpLocked() choose the next action:
 * finish, send a resync, send the oldest queued event or wait. Each completed write pumps again,
 * which drains the queue.
 */
#include "watch_stream.h"

#include "watch_hub.h"

#include <grpcpp/impl/codegen/proto_utils.h>

#include <stdexcept>

namespace norvale::deskd {

namespace {

const SharedEvent &resyncEvent() {
  static const SharedEvent resync = [] {
    morvel::care::v1::DeskEvent event;
    event.set_resync(true);
    return encodeEvent(event);
  }();
  return resync;
}

} // namespace

SharedEvent encodeEvent(const morvel::care::v1::DeskEvent &event) {
  auto encoded = std::make_shared<grpc::ByteBuffer>();
  bool ownBuffer = false;
  const grpc::Status status =
      grpc::SerializationTraits<morvel::care::v1::DeskEvent>::Serialize(event, encoded.get(), &ownBuffer);
  if (!status.ok()) {
    throw std::runtime_error("cannot encode an event: " + status.error_message());
  }
  return encoded;
}

std::shared_ptr<WatchStream> WatchStream::create(WatchHub &hub, Bytes tokenHash) {
  std::shared_ptr<WatchStream> stream(new WatchStream(hub, std::move(tokenHash)));
  // This self-reference keeps the stream alive for gRPC even without other owners, until OnDone()
  // clears it.
  stream->self_ = stream;
  return stream;
}

WatchStream::WatchStream(WatchHub &hub, Bytes tokenHash) : hub_(hub), tokenHash_(std::move(tokenHash)) {}

void WatchStream::start() {
  std::unique_lock lock(mutex_);
  started_ = true;
  pumpLocked(lock);
}

void WatchStream::dropQueueLocked() {
  queue_.clear();
  queuedBytes_ = 0;
}

void WatchStream::push(const SharedEvent &event) {
  const std::size_t bytes = event->Length();
  std::unique_lock lock(mutex_);
  if (finished_ || endWith_ || resyncPending_) {
    // A pending resync makes the client reload; this change is part of what it loads.
    return;
  }
  queue_.push_back({event, bytes});
  queuedBytes_ += bytes;
  // The event just added is dropped with the rest: 256 may wait, and the 257th empties the queue.
  // The event being written is not counted.
  if (queue_.size() > kWatchQueueEvents || queuedBytes_ > kWatchQueueBytes) {
    dropQueueLocked();
    resyncPending_ = true;
  }
  pumpLocked(lock);
}

void WatchStream::end(grpc::Status status) {
  std::unique_lock lock(mutex_);
  // The first status wins; a cancellation after a logout changes nothing.
  if (finished_ || endWith_) {
    return;
  }
  endWith_ = std::move(status);
  dropQueueLocked();
  resyncPending_ = false;
  pumpLocked(lock);
}

void WatchStream::pumpLocked(std::unique_lock<std::mutex> &lock) {
  // gRPC allows one outstanding write per call, so OnWriteDone() has to pump again for whatever
  // came in meanwhile.
  if (writing_ || finished_) {
    return;
  }
  if (endWith_) {
    // Set before unlocking, so that no other thread calls Finish a second time. The status is a
    // local copy because members are no longer protected after the unlock.
    finished_ = true;
    const grpc::Status status = *endWith_;
    lock.unlock();
    Finish(status);
    return;
  }
  if (!started_) {
    return;
  }
  if (resyncPending_) {
    resyncPending_ = false;
    current_ = resyncEvent();
  } else if (!queue_.empty()) {
    current_ = std::move(queue_.front().event);
    queuedBytes_ -= queue_.front().bytes;
    queue_.pop_front();
  } else {
    current_.reset();
    return;
  }
  // While this is set, no other pump replaces current_, so the buffer outlives the unlock.
  writing_ = true;
  const grpc::ByteBuffer *writing = current_.get();
  lock.unlock();
  StartWrite(writing);
}

void WatchStream::OnWriteDone(bool ok) {
  std::unique_lock lock(mutex_);
  writing_ = false;
  if (!ok && !endWith_) {
    // The client went away; there is nobody to tell.
    endWith_ = grpc::Status(grpc::StatusCode::CANCELLED, "the watch was cancelled");
    dropQueueLocked();
  }
  pumpLocked(lock);
}

void WatchStream::OnCancel() {
  end(grpc::Status(grpc::StatusCode::CANCELLED, "the watch was cancelled"));
}

void WatchStream::OnDone() {
  // The hub lets go first, while self_ still holds the object. `keep` sits outside the inner block
  // so that the mutex is unlocked before it can be destroyed.
  hub_.remove(this);
  std::shared_ptr<WatchStream> keep;
  {
    std::lock_guard lock(mutex_);
    keep = std::move(self_);
    current_.reset();
    dropQueueLocked();
  }
  // `keep` may be the last owner; the object goes when it leaves this scope.
}

} // namespace norvale::deskd
