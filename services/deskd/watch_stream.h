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

// One event, encoded once and shared by every watch it goes to: each write hands gRPC the same bytes
// (its slices are shared, not copied), so a change costs one encoding however many watch it.
using SharedEvent = std::shared_ptr<const grpc::ByteBuffer>;

// The wire form of a DeskEvent, as a watch sends it.
SharedEvent encodeEvent(const morvel::care::v1::DeskEvent &event);

// What one slow subscriber may have waiting. Beyond either bound its queue is dropped and it gets one
// resync instead: a reader that never reads costs a bounded amount, and the client reloads what it
// missed.
constexpr std::size_t kWatchQueueEvents = 256;
constexpr std::size_t kWatchQueueBytes = 1024 * 1024;

// One open Watch call. Owned by shared pointers (the hub's and its own until OnDone), so that the hub
// may still hold it while gRPC finishes it. gRPC is never called with a lock held, because a
// reaction may run inline on the calling thread. OnDone, which gRPC calls exactly once however the
// call ends, is the one place that takes the stream out of the hub.
class WatchStream : public grpc::ServerWriteReactor<grpc::ByteBuffer>,
                    public std::enable_shared_from_this<WatchStream> {
public:
  // A stream that has not written yet; start() sends its first event.
  static std::shared_ptr<WatchStream> create(WatchHub &hub, Bytes tokenHash);

  const Bytes &tokenHash() const { return tokenHash_; }
  void start();
  // Queues an encoded event, or a resync when the subscriber has fallen too far behind.
  void push(const SharedEvent &event);
  // Ends the call with this status once the write in flight, if any, is done.
  void end(grpc::Status status);

  void OnWriteDone(bool ok) override;
  void OnCancel() override;
  void OnDone() override;

private:
  WatchStream(WatchHub &hub, Bytes tokenHash);
  // With the lock held: what to write next, or the status to finish with.
  void pumpLocked(std::unique_lock<std::mutex> &lock);
  void dropQueueLocked();

  WatchHub &hub_;
  const Bytes tokenHash_;
  std::mutex mutex_;
  struct Queued {
    SharedEvent event;
    std::size_t bytes;
  };
  std::deque<Queued> queue_;
  std::size_t queuedBytes_ = 0;
  bool started_ = false;
  bool resyncPending_ = true; // every call starts with a resync
  bool writing_ = false;
  bool finished_ = false;
  std::optional<grpc::Status> endWith_;
  // The event being written; gRPC reads it until OnWriteDone.
  SharedEvent current_;
  std::shared_ptr<WatchStream> self_;
};

} // namespace norvale::deskd
