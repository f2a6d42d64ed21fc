#include "watch_hub.h"

#include "messages.h"

#include <algorithm>

namespace norvale::deskd {

WatchHub::WatchHub(WatchLimits limits) : limits_(limits) {}

std::shared_ptr<WatchStream> WatchHub::open(const Bytes &tokenHash) {
  std::lock_guard lock(mutex_);
  std::size_t &ofToken = perToken_[tokenHash];
  if (ofToken >= limits_.perToken || streams_.size() >= limits_.total) {
    if (ofToken == 0) {
      perToken_.erase(tokenHash);
    }
    return nullptr;
  }
  auto stream = WatchStream::create(*this, tokenHash);
  streams_.push_back(stream);
  ++ofToken;
  return stream;
}

void WatchHub::remove(const WatchStream *stream) {
  std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(streams_.begin(), streams_.end(), [stream](const auto &s) { return s.get() == stream; });
  if (found == streams_.end()) {
    return;
  }
  const auto count = perToken_.find((*found)->tokenHash());
  if (count != perToken_.end() && --count->second == 0) {
    perToken_.erase(count);
  }
  // Order does not matter here; swapping with the last keeps removal cheap with many watches.
  std::iter_swap(found, streams_.end() - 1);
  streams_.pop_back();
}

std::vector<std::shared_ptr<WatchStream>> WatchHub::snapshot() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

void WatchHub::publish(const morvel::care::v1::Ticket &ticket) {
  morvel::care::v1::DeskEvent event;
  *event.mutable_ticket() = ticket;
  const SharedEvent encoded = encodeEvent(event);
  // Pushed outside the hub's lock: a push may run gRPC reactions inline, and those remove streams.
  for (const auto &stream : snapshot()) {
    stream->push(encoded);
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
  // Asked once per token, however many watches it has open.
  std::map<Bytes, bool> live;
  for (const auto &stream : snapshot()) {
    auto known = live.find(stream->tokenHash());
    if (known == live.end()) {
      known = live.emplace(stream->tokenHash(), isLive(stream->tokenHash())).first;
    }
    if (!known->second) {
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
