#include "platform/clock.h"

#include <QTimer>

#include <algorithm>
#include <climits>

namespace norvale {

namespace {

class SystemTimer final : public ClockTimer {
public:
  SystemTimer(Clock::Duration delay, std::function<void()> fire) : timer_(new QTimer) {
    using namespace std::chrono;
    // Round up so that the callback never runs before the delay has fully passed.
    const auto millis = duration_cast<milliseconds>(delay + microseconds(999)).count();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(static_cast<int>(std::clamp<long long>(millis, 0, INT_MAX)));
    QObject::connect(timer_, &QTimer::timeout, timer_, [fire = std::move(fire)] { fire(); });
    timer_->start();
  }

  ~SystemTimer() override {
    timer_->stop();
    // The handle may be dropped from inside its own callback, while the QTimer is still emitting.
    timer_->disconnect();
    timer_->deleteLater();
  }

private:
  QTimer *timer_;
};

class SystemClock final : public Clock {
public:
  Duration now() const override {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
  }

  std::unique_ptr<ClockTimer> startTimer(Duration delay, std::function<void()> fire) override {
    return std::make_unique<SystemTimer>(delay, std::move(fire));
  }
};

} // namespace

std::shared_ptr<Clock> Clock::system() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

} // namespace norvale
