/*
 * Turns repeated refresh requests into spaced runs of one callback. request and requestNow arm a
 * single timer, flush runs a pending one early, and all end in run, which records the time that
 * the next wait is counted from. The two frame lengths are shared by every pacer.
 */
#include "kit/morvel_frame_pacer.h"

#include <algorithm>

namespace norvale {

namespace {
Clock::Duration frame = MorvelFramePacer::kFrame;
Clock::Duration streamFrame = MorvelFramePacer::kStreamFrame;
} // namespace

MorvelFramePacer::MorvelFramePacer(std::shared_ptr<Clock> clock, std::function<void()> refresh)
    : clock_(std::move(clock)), refresh_(std::move(refresh)) {}

void MorvelFramePacer::setFrame(Clock::Duration length) {
  frame = length;
  streamFrame = length == Clock::Duration::zero() ? length : MorvelFramePacer::kStreamFrame;
}

void MorvelFramePacer::request() {
  if (timer_) {
    return;
  }
  // The first run of a series counts 0, so closeRuns_ is 2 after three close runs.
  const Clock::Duration gap = closeRuns_ + 1 >= kStreamRuns ? streamFrame : frame;
  // A run 10 ms ago with a 16 ms frame leaves 6 ms; an overdue one gives zero.
  const Clock::Duration wait =
      ran_ ? std::max(Clock::Duration::zero(), lastRun_ + gap - clock_->now()) : Clock::Duration::zero();
  timerIsNow_ = wait == Clock::Duration::zero();
  timer_ = clock_->startTimer(wait, [this] { run(); });
}

void MorvelFramePacer::requestNow() {
  if (timer_ && timerIsNow_) {
    return;
  }
  timerIsNow_ = true;
  timer_ = clock_->startTimer(Clock::Duration::zero(), [this] { run(); });
}

void MorvelFramePacer::flush() {
  if (timer_) {
    run();
  }
}

void MorvelFramePacer::run() {
  // Cleared before refresh_, so a request made during the refresh arms a new timer.
  timer_.reset();
  const Clock::Duration now = clock_->now();
  // a run that waited a stream's frame comes a little later than that: twice is still the stream
  closeRuns_ = ran_ && now - lastRun_ <= 2 * streamFrame ? closeRuns_ + 1 : 0;
  ran_ = true;
  lastRun_ = now;
  refresh_();
}

} // namespace norvale
