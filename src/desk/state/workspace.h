#pragma once

#include "desk/api/desk_api.h"
#include "desk/api/desk_user.h"
#include "desk/state/ticket_map.h"
#include "platform/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace norvale {

class DeskStore;
class WatchController;

// What one signed-in session owns: the desk store and the live watch that feeds it, both over the
// session's desk API. The session controller creates it on a successful restore or sign-in, starts
// it, and awaits dispose() when the session ends.
class Workspace : public QObject {
  Q_OBJECT

public:
  // `onExpired` is called once when the watch learns that the sign-in is no longer accepted.
  // `clock` paces the watch's reconnection waits.
  Workspace(std::shared_ptr<DeskApi> api, DeskUser user, std::function<void()> onExpired,
            std::shared_ptr<Clock> clock = Clock::system(), QObject *parent = nullptr);
  // Dropping a workspace that was never disposed still stops the watch (without waiting), silences
  // the store and closes the API.
  ~Workspace() override;

  const std::shared_ptr<DeskApi> &api() const { return api_; }
  const DeskUser &user() const { return user_; }
  DeskStore *store() const { return store_.get(); }
  WatchController *watcher() const { return watcher_.get(); }

  // Starts the live watch; returns at once. Its first event makes the store load.
  void start();

  // Awaits the watch's stop, then disposes of the watch and the store and closes the API, in this
  // order, so that the watch can start no reload once the store is gone. Never fails; a second call
  // returns at once.
  QCoro::Task<> dispose();

Q_SIGNALS:
  // The watch pushed `ticket` and the store has taken it in; `before` is the ticket the store held
  // under its id until then, or null for a ticket the desk had not held before.
  void ticketPushed(const morvel::care::v1::Ticket &ticket, norvale::TicketPtr before);

private:
  void finish();

  std::shared_ptr<DeskApi> api_;
  DeskUser user_;
  std::unique_ptr<DeskStore> store_;
  std::unique_ptr<WatchController> watcher_;
  bool disposing_ = false;
  bool finished_ = false;
};

} // namespace norvale
