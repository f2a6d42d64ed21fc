#include "watch_hub.h"

#include "messages.h"
#include "watch_stream.h"

#include <algorithm>

namespace norvale::deskd {

void WatchHub::add(const std::shared_ptr<WatchStream> &stream) {
  std::lock_guard lock(mutex_);
  streams_.push_back(stream);
}

void WatchHub::remove(const WatchStream *stream) {
  std::lock_guard lock(mutex_);
  std::erase_if(streams_, [stream](const auto &s) { return s.get() == stream; });
}

std::vector<std::shared_ptr<WatchStream>> WatchHub::snapshot() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

void WatchHub::publish(const morvel::care::v1::Ticket &ticket) {
  // Pushed outside the hub's lock: a push may run gRPC reactions inline, and those remove streams.
  for (const auto &stream : snapshot()) {
    stream->push(ticket);
  }
}

void WatchHub::endToken(const Bytes &tokenHash) {
  for (const auto &stream : snapshot()) {
    if (constantTimeEquals(stream->tokenHash(), tokenHash)) {
      stream->end(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSessionEnded));
    }
  }
}

void WatchHub::endLapsed(const std::function<bool(const Bytes &)> &isLive) {
  for (const auto &stream : snapshot()) {
    if (!isLive(stream->tokenHash())) {
      stream->end(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, messages::kSessionEnded));
    }
  }
}

void WatchHub::endAll(const grpc::Status &status) {
  for (const auto &stream : snapshot()) {
    stream->end(status);
  }
}

std::size_t WatchHub::size() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

} // namespace norvale::deskd
