#pragma once

#include "crypto_util.h"
#include "watch_stream.h"
#include "work_queue.h"

#include "morvel/care/v1/desk.pb.h"

#include <grpcpp/grpcpp.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace norvale::deskd {

// How many watches may be open at once: per token (one app keeps one open, reconnects included) and
// in all. Together with the queue bound of each stream they bound what open watches cost.
struct WatchLimits {
  std::size_t perToken = 16;
  std::size_t total = 2000;
};

// The open Watch calls: fans every created or changed ticket out to all of them, and ends the calls
// of a token that was logged out or has lapsed.
class WatchHub {
public:
  explicit WatchHub(WatchLimits limits = {});

  // A new stream of this token, registered and ready to start(); none when a limit is reached.
  std::shared_ptr<WatchStream> open(const Bytes &tokenHash);
  // Called once by each stream when its call is done.
  void remove(const WatchStream *stream);

  // Sends the ticket to every open watch. Callers publish one change at a time, in version order.
  void publish(const morvel::care::v1::Ticket &ticket);
  // Ends the watches of one token with 16.
  void endToken(const Bytes &tokenHash);
  // Ends the watches whose token `isLive` no longer accepts, with 16.
  void endLapsed(const std::function<bool(const Bytes &)> &isLive);
  // Ends every watch, for shutdown.
  void endAll(const grpc::Status &status);
  std::size_t size() const;

private:
  std::vector<std::shared_ptr<WatchStream>> snapshot() const;
  static void pushTo(std::span<const std::shared_ptr<WatchStream>> streams, const SharedEvent &event);

  const WatchLimits limits_;
  // Helpers that take parts of a large fan-out, so that it runs on every core.
  const std::size_t fanOutHelpers_;
  WorkQueue fanOut_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<WatchStream>> streams_;
  std::map<Bytes, std::size_t> perToken_;
};

} // namespace norvale::deskd
