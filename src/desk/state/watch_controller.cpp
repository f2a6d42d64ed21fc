#include "desk/state/watch_controller.h"

#include "desk/api/api_error.h"
#include "desk/state/completion.h"
#include "desk/state/desk_state_log.h"
#include "desk/state/detached.h"

#include <grpcpp/support/status_code_enum.h>

#include <QPointer>

#include <algorithm>

namespace norvale {

// Tasks are made in a statement of their own and then awaited by name (see detached.h).

namespace {

// Completes `completion` when it goes out of scope, however the loop is left.
class CompleteOnExit {
public:
  explicit CompleteOnExit(std::shared_ptr<Completion> completion) : completion_(std::move(completion)) {}
  ~CompleteOnExit() { completion_->complete(); }
  CompleteOnExit(const CompleteOnExit &) = delete;
  CompleteOnExit &operator=(const CompleteOnExit &) = delete;

private:
  std::shared_ptr<Completion> completion_;
};

} // namespace

const std::vector<Clock::Duration> &WatchController::defaultDelays() {
  using std::chrono::seconds;
  static const std::vector<Clock::Duration> delays{seconds(1), seconds(2),  seconds(4),
                                                   seconds(8), seconds(15), seconds(30)};
  return delays;
}

WatchController::WatchController(std::shared_ptr<DeskApi> api, std::function<void()> onResync,
                                 std::function<void(Ticket)> onTicket, std::function<void()> onExpired,
                                 std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent), api_(std::move(api)), onResync_(std::move(onResync)), onTicket_(std::move(onTicket)),
      delays_(defaultDelays()), onExpired_(std::move(onExpired)), clock_(std::move(clock)) {}

WatchController::~WatchController() {
  // The loop may still be suspended; wake it so that it sees its controller gone and lets go.
  stopped_ = true;
  interrupt();
}

void WatchController::start() {
  if (!stopped_) {
    return;
  }
  stopped_ = false;
  finished_ = std::make_shared<Completion>();
  const quint64 generation = ++generation_;
  const std::shared_ptr<Completion> finished = finished_;
  const QPointer<WatchController> self(this);
  setStatus(WatchStatus::connecting);
  if (self) {
    startDetached(runGuarded(generation, finished));
  }
}

QCoro::Task<> WatchController::runGuarded(quint64 generation, std::shared_ptr<Completion> finished) {
  const QPointer<WatchController> self(this);
  bool failed = false;
  try {
    QCoro::Task<> loop = run(generation, finished);
    co_await std::move(loop);
  } catch (...) {
    warnSwallowed("The live watch", std::current_exception());
    failed = true;
  }
  // A loop that broke off must not leave the desk looking live: it shows as stopped and behind.
  if (failed && self && running(generation)) {
    stopped_ = true;
    subscription_.reset();
    setStatus(WatchStatus::stopped);
    if (self) {
      setPaused(true);
    }
  }
}

QCoro::Task<> WatchController::stop() {
  QPointer<WatchController> self(this);
  stopped_ = true;
  const std::shared_ptr<Completion> finished = finished_;
  interrupt();
  if (finished) {
    QCoro::Task<> finishing = Completion::wait(finished);
    co_await std::move(finishing);
    if (!self) {
      co_return;
    }
    if (finished_ == finished) {
      finished_.reset();
    }
  }
  if (!stopped_) {
    // start() ran again meanwhile; the new loop owns the subscription and the status.
    co_return;
  }
  subscription_.reset();
  setStatus(WatchStatus::stopped);
}

void WatchController::dispose() {
  startDetached(stop());
  disposed_ = true;
  disconnect(this, &WatchController::statusChanged, nullptr, nullptr);
  disconnect(this, &WatchController::pausedChanged, nullptr, nullptr);
}

void WatchController::interrupt() {
  timer_.reset();
  if (wake_) {
    wake_->complete();
  }
  if (subscription_) {
    // A pending next() now fails with CANCELLED, which wakes the loop.
    subscription_->cancel();
  }
}

QCoro::Task<> WatchController::run(quint64 generation, std::shared_ptr<Completion> finished) {
  QPointer<WatchController> self(this);
  const CompleteOnExit completeOnExit(finished);
  const std::shared_ptr<DeskApi> api = api_;
  const std::shared_ptr<Clock> clock = clock_;
  size_t attempt = 0;

  while (self && self->running(generation)) {
    const Clock::Duration openedAt = clock->now();
    bool firstEvent = true;
    // What ended the connection: an error, or none when the service closed the stream.
    std::optional<ApiError> failure;

    std::shared_ptr<DeskEventStream> stream;
    try {
      stream = api->watch();
    } catch (...) {
      failure = ApiError::from(std::current_exception());
    }
    if (stream) {
      subscription_ = stream;
      try {
        while (true) {
          std::optional<morvel::care::v1::DeskEvent> event = co_await stream->next();
          if (!self || !event) {
            break;
          }
          handleEvent(std::move(*event), firstEvent);
          firstEvent = false;
          if (!self) {
            break;
          }
        }
      } catch (...) {
        failure = ApiError::from(std::current_exception());
      }
      stream->cancel();
    }
    if (!self) {
      co_return;
    }
    if (subscription_ == stream) {
      subscription_.reset();
    }
    if (!running(generation)) {
      break;
    }
    if (clock->now() - openedAt >= stableAfter_) {
      attempt = 0;
    }
    if (failure && failure->code() == grpc::StatusCode::UNAUTHENTICATED) {
      stopped_ = true;
      const std::function<void()> onExpired = onExpired_;
      setStatus(WatchStatus::stopped);
      if (self) {
        setPaused(true);
      }
      if (onExpired) {
        onExpired();
      }
      break;
    }
    setStatus(WatchStatus::reconnecting);
    if (!self) {
      co_return;
    }
    setPaused(true);
    if (!self) {
      co_return;
    }

    const Clock::Duration delay = delays_[std::min(attempt, delays_.size() - 1)];
    ++attempt;
    const auto wake = std::make_shared<Completion>();
    wake_ = wake;
    timer_ = clock->startTimer(delay, [wake] { wake->complete(); });
    QCoro::Task<> waiting = Completion::wait(wake);
    co_await std::move(waiting);
    if (!self) {
      co_return;
    }
    if (wake_ == wake) {
      wake_.reset();
      timer_.reset();
    }
  }
}

void WatchController::handleEvent(morvel::care::v1::DeskEvent event, bool firstOfConnection) {
  const QPointer<WatchController> self(this);
  live();
  if (!self) {
    return;
  }
  if (event.kind_case() == morvel::care::v1::DeskEvent::kResync || firstOfConnection) {
    if (onResync_) {
      onResync_();
    }
  }
  // The reload may have ended the session and, with it, this controller.
  if (self && event.has_ticket() && onTicket_) {
    onTicket_(std::move(*event.mutable_ticket()));
  }
}

void WatchController::live() {
  if (stopped_) {
    return;
  }
  const QPointer<WatchController> self(this);
  setStatus(WatchStatus::live);
  if (self) {
    setPaused(false);
  }
}

void WatchController::setStatus(WatchStatus status) {
  if (status_ == status) {
    return;
  }
  status_ = status;
  if (!disposed_) {
    Q_EMIT statusChanged(status);
  }
}

void WatchController::setPaused(bool paused) {
  if (paused_ == paused) {
    return;
  }
  paused_ = paused;
  if (!disposed_) {
    Q_EMIT pausedChanged(paused);
  }
}

} // namespace norvale
