#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace norvale {

// A pending one-shot timer. Destroying the handle cancels it: the callback never runs afterwards.
class ClockTimer {
public:
  virtual ~ClockTimer() = default;
};

// The source of every delay and stopwatch in the app. Code that waits takes a Clock instead of using
// QTimer directly, so that tests can run minutes of waiting in an instant with a fake one.
// Everything runs on the calling thread's event loop.
class Clock {
public:
  using Duration = std::chrono::microseconds;

  virtual ~Clock() = default;

  // Monotonic time since an arbitrary fixed point; only differences between two readings mean
  // anything. Never goes backwards, whatever happens to the wall clock.
  virtual Duration now() const = 0;

  // Calls `fire` once from the event loop when `delay` has passed (on the next turn of the loop for
  // a delay of zero or less). Never calls it from inside startTimer itself.
  [[nodiscard]] virtual std::unique_ptr<ClockTimer> startTimer(Duration delay,
                                                               std::function<void()> fire) = 0;

  // The real clock: a steady clock and Qt timers. Shared, never null.
  static std::shared_ptr<Clock> system();
};

} // namespace norvale
