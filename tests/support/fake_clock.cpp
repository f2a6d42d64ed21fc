/*
 * Keeps a test's time, which moves in advance() alone. startTimer() puts an Entry into entries_
 * and hands out a Timer that shares it, so both firing and dropping the Timer can mark it done.
 * advance() looks for the earliest due entry afresh after each callback, which lets callbacks
 * start and cancel timers, and removes the done entries at the end.
 */
#include "fake_clock.h"

#include <algorithm>

namespace norvale::test {

struct FakeClock::Entry {
  Duration deadline;
  unsigned long long sequence;
  std::function<void()> fire;
  bool done = false;
};

class FakeClock::Timer final : public ClockTimer {
public:
  explicit Timer(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
  ~Timer() override { entry_->done = true; }

private:
  std::shared_ptr<Entry> entry_;
};

std::unique_ptr<ClockTimer> FakeClock::startTimer(Duration delay, std::function<void()> fire) {
  startedDelays_.push_back(delay);
  // A negative delay counts as zero: at time 100 a delay of -5 gives the deadline 100.
  auto entry =
      std::make_shared<Entry>(Entry{now_ + std::max(delay, Duration{0}), sequence_++, std::move(fire)});
  entries_.push_back(entry);
  return std::make_unique<Timer>(entry);
}

std::shared_ptr<FakeClock::Entry> FakeClock::earliestDue(Duration until) const {
  std::shared_ptr<Entry> earliest;
  for (const auto &entry : entries_) {
    if (entry->done || entry->deadline > until) {
      continue;
    }
    if (!earliest || entry->deadline < earliest->deadline ||
        (entry->deadline == earliest->deadline && entry->sequence < earliest->sequence)) {
      earliest = entry;
    }
  }
  return earliest;
}

void FakeClock::advance(Duration step) {
  const Duration target = now_ + step;
  while (const std::shared_ptr<Entry> entry = earliestDue(target)) {
    now_ = std::max(now_, entry->deadline);
    // Marked before the callback runs, so that no search finds this entry again and the loop moves
    // on.
    entry->done = true;
    const std::function<void()> fire = entry->fire;
    fire();
  }
  now_ = target;
  std::erase_if(entries_, [](const auto &entry) { return entry->done; });
}

int FakeClock::pendingTimers() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto &e) { return !e->done; }));
}

std::optional<Clock::Duration> FakeClock::nextTimerIn() const {
  const std::shared_ptr<Entry> earliest = earliestDue(Duration::max());
  if (!earliest) {
    return std::nullopt;
  }
  return earliest->deadline - now_;
}

} // namespace norvale::test
