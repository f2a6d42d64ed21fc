#pragma once

#include "platform/clock.h"

#include <memory>
#include <optional>
#include <vector>

namespace norvale::test {

// A clock that only moves when the test says so. Timers fire inside advance(), each at its own
// deadline and in deadline order (in start order for equal deadlines), with now() reading that
// deadline while it runs.
class FakeClock : public Clock {
public:
  Duration now() const override { return now_; }
  std::unique_ptr<ClockTimer> startTimer(Duration delay, std::function<void()> fire) override;

  // Moves time forward by `step`, firing every timer that falls due on the way, including timers
  // started by the callbacks themselves.
  void advance(Duration step);

  // Timers started and neither fired nor cancelled.
  int pendingTimers() const;
  // How long until the earliest pending timer falls due, or none.
  std::optional<Duration> nextTimerIn() const;
  // Every delay asked for, in order, whether it fired or not.
  const std::vector<Duration> &startedDelays() const { return startedDelays_; }

private:
  struct Entry;
  class Timer;

  std::shared_ptr<Entry> earliestDue(Duration until) const;

  Duration now_{0};
  unsigned long long sequence_ = 0;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::vector<Duration> startedDelays_;
};

} // namespace norvale::test
