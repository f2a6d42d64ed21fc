#pragma once

#include "crypto_util.h"

#include "morvel/care/v1/desk.pb.h"

#include <grpcpp/grpcpp.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace norvale::deskd {

class WatchStream;

// The open Watch calls: fans every created or changed ticket out to all of them, and ends the calls
// of a token that was logged out or has lapsed.
class WatchHub {
public:
  void add(const std::shared_ptr<WatchStream> &stream);
  void remove(const WatchStream *stream);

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

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<WatchStream>> streams_;
};

} // namespace norvale::deskd
