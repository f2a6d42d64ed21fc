#include "watch_hub.h"

#include "messages.h"

#include <algorithm>
#include <iostream>
#include <latch>
#include <thread>

namespace norvale::deskd {

namespace {

// Below this many watches per part, waking a helper costs more than it saves.
constexpr std::size_t kWatchesPerFanOutPart = 256;
constexpr std::size_t kMaxFanOutHelpers = 7;

std::size_t fanOutHelpers() {
  const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  return std::min(cores - 1, kMaxFanOutHelpers);
}

} // namespace

WatchHub::WatchHub(WatchLimits limits)
    : limits_(limits), fanOutHelpers_(fanOutHelpers()), fanOut_(fanOutHelpers_, fanOutHelpers_) {}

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

void WatchHub::pushTo(std::span<const std::shared_ptr<WatchStream>> streams, const SharedEvent &event) {
  for (const auto &stream : streams) {
    stream->push(event);
  }
}

void WatchHub::publish(const morvel::care::v1::Ticket &ticket) {
  morvel::care::v1::DeskEvent event;
  *event.mutable_ticket() = ticket;
  const SharedEvent encoded = encodeEvent(event);
  // Pushed outside the hub's lock: a push may run gRPC reactions inline, and those remove streams.
  const auto streams = snapshot();
  const std::span<const std::shared_ptr<WatchStream>> all(streams);
  const std::size_t parts =
      std::min(fanOutHelpers_ + 1, (all.size() + kWatchesPerFanOutPart - 1) / kWatchesPerFanOutPart);
  if (parts <= 1) {
    pushTo(all, encoded);
    return;
  }
  // The helpers take a part each and this thread the first; it returns only when every part is done,
  // so that each watch still gets the events in the order they were published.
  const std::size_t perPart = (all.size() + parts - 1) / parts;
  std::vector<std::span<const std::shared_ptr<WatchStream>>> helperParts;
  for (std::size_t first = perPart; first < all.size(); first += perPart) {
    helperParts.push_back(all.subspan(first, std::min(perPart, all.size() - first)));
  }
  // Shared with the jobs, so that it outlives the last of them to count down.
  const auto done = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(helperParts.size()));
  for (const auto &part : helperParts) {
    const auto job = [encoded, done, part] {
      try {
        pushTo(part, encoded);
      } catch (const std::exception &error) {
        std::cerr << "norvale-deskd: announcing a change failed: " << error.what() << std::endl;
      }
      done->count_down();
    };
    if (!fanOut_.post(job)) {
      job();
    }
  }
  try {
    pushTo(all.first(perPart), encoded);
  } catch (...) {
    done->wait();
    throw;
  }
  done->wait();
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
