/*
 * Runs posted jobs on a fixed set of threads, taken oldest first from a queue under one mutex.
 * Destruction refuses new jobs and waits for the accepted ones.
 */
#include "work_queue.h"

namespace norvale::deskd {

WorkQueue::WorkQueue(std::size_t workers, std::size_t maxPending) : maxPending_(maxPending) {
  for (std::size_t i = 0; i < workers; ++i) {
    workers_.emplace_back([this] { run(); });
  }
}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread &worker : workers_) {
    worker.join();
  }
}

bool WorkQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= maxPending_) {
      return false;
    }
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void WorkQueue::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Checking for emptiness, not stopping_, makes workers drain the queue before leaving.
      if (jobs_.empty()) {
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs unlocked; an exception escaping the job would terminate the process.
    job();
  }
}

} // namespace norvale::deskd
