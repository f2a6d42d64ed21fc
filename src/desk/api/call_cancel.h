#pragma once

#include <functional>
#include <utility>

namespace norvale {

// Lets a caller give up a call it no longer needs, such as the search of a keystroke that a newer
// one has replaced: cancel() ends the call on the wire, so the server hears of it and may stop its
// work, and the call fails with 1 (cancelled). Use it on the UI thread.
class CallCancel {
public:
  void cancel() {
    cancelled_ = true;
    if (std::function<void()> action = std::exchange(action_, nullptr)) {
      action();
    }
  }
  bool cancelled() const { return cancelled_; }

  // For the api: how to end the call now running. Runs at once when already cancelled.
  void onCancel(std::function<void()> action) {
    action_ = std::move(action);
    if (cancelled_) {
      cancel();
    }
  }

private:
  bool cancelled_ = false;
  std::function<void()> action_;
};

} // namespace norvale
