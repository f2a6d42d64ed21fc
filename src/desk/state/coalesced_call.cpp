#include "desk/state/coalesced_call.h"

namespace norvale {

CoalescedCall::CoalescedCall(std::shared_ptr<Clock> clock, Clock::Duration delay, std::function<void()> call)
    : clock_(std::move(clock)), delay_(delay), call_(std::move(call)) {}

void CoalescedCall::request() {
  if (!timer_) {
    timer_ = clock_->startTimer(delay_, [this] { flush(); });
  }
}

void CoalescedCall::flush() {
  if (!timer_) {
    return;
  }
  // Cleared first: the call may ask again, and that request starts the next round.
  timer_.reset();
  call_();
}

} // namespace norvale
