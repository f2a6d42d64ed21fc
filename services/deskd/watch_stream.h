#pragma once

#include "crypto_util.h"

#include "morvel/care/v1/desk.pb.h"

#include <grpcpp/grpcpp.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace norvale::deskd {

class WatchHub;

// How many ticket events may wait for one slow subscriber. Beyond that its queue is dropped and it
// gets one resync instead: memory stays bounded and the client reloads what it missed.
constexpr std::size_t kWatchQueueLimit = 256;

// One open Watch call. Owned by shared pointers (the hub's and its own until OnDone), so that the hub
// may still hold it while gRPC finishes it. gRPC is never called with a lock held, because a
// reaction may run inline on the calling thread.
class WatchStream : public grpc::ServerWriteReactor<morvel::care::v1::DeskEvent>,
                    public std::enable_shared_from_this<WatchStream> {
public:
  static std::shared_ptr<WatchStream> open(WatchHub &hub, Bytes tokenHash);

  const Bytes &tokenHash() const { return tokenHash_; }
  // Queues a changed ticket, or a resync when the subscriber has fallen too far behind.
  void push(const morvel::care::v1::Ticket &ticket);
  // Ends the call with this status once the write in flight, if any, is done.
  void end(grpc::Status status);

  void OnWriteDone(bool ok) override;
  void OnCancel() override;
  void OnDone() override;

private:
  WatchStream(WatchHub &hub, Bytes tokenHash);
  // With the lock held: what to write next, or the status to finish with.
  void pumpLocked(std::unique_lock<std::mutex> &lock);

  WatchHub &hub_;
  const Bytes tokenHash_;
  std::mutex mutex_;
  std::deque<morvel::care::v1::DeskEvent> queue_;
  bool resyncPending_ = true; // every call starts with a resync
  bool writing_ = false;
  bool finished_ = false;
  std::optional<grpc::Status> endWith_;
  morvel::care::v1::DeskEvent current_;
  std::shared_ptr<WatchStream> self_;
};

} // namespace norvale::deskd
