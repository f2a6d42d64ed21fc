#pragma once

#include "platform/clock.h"

#include <functional>
#include <memory>

namespace norvale {

// Runs a view's refresh at most once a frame however often it is asked for, so that a burst of
// changes (hundreds of pushed tickets a second) costs one refresh per frame instead of one per
// change. The first request after a quiet frame runs on the next turn of the event loop; requests
// while one is pending, or within a frame of the last run, wait for the frame to end.
// A stream that goes on (a storm of pushes, each a few frames after the last) is calmer still: once
// kStreamRuns runs in a row followed each other within two kStreamFrames, requests wait for kStreamFrame
// after the last run, so the view moves a few times a second instead of once per push. What the
// person does (requestNow) never waits.
class MorvelFramePacer {
public:
  static constexpr Clock::Duration kFrame = std::chrono::milliseconds(16);
  static constexpr Clock::Duration kStreamFrame = std::chrono::milliseconds(250);
  static constexpr int kStreamRuns = 3;

  MorvelFramePacer(std::shared_ptr<Clock> clock, std::function<void()> refresh);

  void request();
  // Runs on the next turn of the event loop, within the frame or not: for what the person did (a key,
  // a click), who is waiting to see it.
  void requestNow();
  // Runs a pending refresh now (a view about to be read or shown as it is).
  void flush();
  bool pending() const { return bool(timer_); }

  // The shortest time between two runs of every pacer (and, in a stream, kStreamFrame); tests set
  // zero, so that a refresh follows each change on the next turn of the event loop.
  static void setFrame(Clock::Duration frame);

private:
  void run();

  std::shared_ptr<Clock> clock_;
  std::function<void()> refresh_;
  std::unique_ptr<ClockTimer> timer_;
  bool timerIsNow_ = false;
  bool ran_ = false;
  Clock::Duration lastRun_{};
  // How many runs in a row came within a stream's frame of the one before.
  int closeRuns_ = 0;
};

} // namespace norvale
