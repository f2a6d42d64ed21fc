#pragma once

#include "platform/clock.h"

#include <functional>
#include <memory>

namespace norvale {

// Folds requests that come close together into one call: the first request schedules the call
// `delay` later, and every request until then joins it. So the call is made at most once per
// `delay`, and always after the last request, however fast requests come. For work whose result
// only the latest state decides (a badge, a file), where doing it per change would cost the UI
// thread and the desktop far more than it shows.
class CoalescedCall {
public:
  CoalescedCall(std::shared_ptr<Clock> clock, Clock::Duration delay, std::function<void()> call);

  // Asks for the call: made `delay` after the first request since the last call.
  void request();
  // Makes a requested call now, and nothing when none is waiting.
  void flush();
  // Drops a requested call.
  void cancel() { timer_.reset(); }
  bool pending() const { return timer_ != nullptr; }

private:
  std::shared_ptr<Clock> clock_;
  Clock::Duration delay_;
  std::function<void()> call_;
  std::unique_ptr<ClockTimer> timer_;
};

} // namespace norvale
