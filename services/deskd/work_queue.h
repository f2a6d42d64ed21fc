#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace norvale::deskd {

// A few worker threads for slow jobs (password hashing), so that they never block gRPC's own
// threads. The queue is bounded: a burst beyond it is refused instead of piling up.
class WorkQueue {
public:
  WorkQueue(std::size_t workers, std::size_t maxPending);
  ~WorkQueue();
  WorkQueue(const WorkQueue &) = delete;
  WorkQueue &operator=(const WorkQueue &) = delete;

  // False when the queue is full or stopping; the job is then not run.
  bool post(std::function<void()> job);

private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  const std::size_t maxPending_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

} // namespace norvale::deskd
