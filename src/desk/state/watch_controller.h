#pragma once

#include "desk/api/desk_api.h"
#include "platform/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace norvale {

class Completion;

enum class WatchStatus { stopped, connecting, live, reconnecting };

// Keeps the desk's live watch open for the whole session: feeds every event to the store, reloads
// the store on the first event of every connection and on every resync, reconnects after a failure
// or a normal end with growing waits, and ends the session for good when the service no longer
// accepts the sign-in. `status` and `paused` are observable values with their own signals, sent only
// when the value really changes.
class WatchController : public QObject {
  Q_OBJECT

public:
  using Ticket = morvel::care::v1::Ticket;

  // The waits before successive reconnection attempts; the last one repeats.
  static const std::vector<Clock::Duration> &defaultDelays();
  // A connection open at least this long counts as stable and starts the waits over.
  static constexpr Clock::Duration kStableAfter = std::chrono::seconds(30);

  WatchController(std::shared_ptr<DeskApi> api, std::function<void()> onResync,
                  std::function<void(Ticket)> onTicket, std::function<void()> onExpired,
                  std::shared_ptr<Clock> clock = Clock::system(), QObject *parent = nullptr);
  ~WatchController() override;

  WatchStatus status() const { return status_; }
  // True while the desk is known to be behind: from a lost connection until the next event.
  bool paused() const { return paused_; }
  const std::vector<Clock::Duration> &delays() const { return delays_; }
  Clock::Duration stableAfter() const { return stableAfter_; }

  // Begins watching unless already running.
  void start();
  // Stops watching: wakes the loop at once from whatever it waits for and completes once the stream
  // has been cancelled and the loop has let go of it. Never fails.
  QCoro::Task<> stop();
  // Stops without waiting; afterwards status and paused notify no one.
  void dispose();

Q_SIGNALS:
  void statusChanged(norvale::WatchStatus status);
  void pausedChanged(bool paused);

private:
  QCoro::Task<> run(quint64 generation, std::shared_ptr<Completion> finished);
  // Runs the loop; a loop that ends by an unforeseen failure is logged and shows as stopped.
  QCoro::Task<> runGuarded(quint64 generation, std::shared_ptr<Completion> finished);
  bool running(quint64 generation) const { return !stopped_ && generation_ == generation; }
  void handleEvent(morvel::care::v1::DeskEvent event, bool firstOfConnection);
  void live();
  void setStatus(WatchStatus status);
  void setPaused(bool paused);
  void interrupt();

  std::shared_ptr<DeskApi> api_;
  std::function<void()> onResync_;
  // Handed the pushed ticket itself: in a storm each one is moved on, not copied.
  std::function<void(Ticket)> onTicket_;
  std::vector<Clock::Duration> delays_;
  std::function<void()> onExpired_;
  Clock::Duration stableAfter_ = kStableAfter;
  std::shared_ptr<Clock> clock_;
  WatchStatus status_ = WatchStatus::stopped;
  bool paused_ = false;
  bool stopped_ = true;
  bool disposed_ = false;
  // Tells loops of an earlier start() apart from the current one, so that a stop() and start() in
  // quick succession never leave two loops running.
  quint64 generation_ = 0;
  std::shared_ptr<DeskEventStream> subscription_;
  std::shared_ptr<Completion> wake_;
  std::unique_ptr<ClockTimer> timer_;
  // Completed when the current loop has left.
  std::shared_ptr<Completion> finished_;
};

} // namespace norvale
