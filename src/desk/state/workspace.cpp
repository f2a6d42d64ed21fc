/*
 * Builds one session's store and watch, and ties them together: events from the watch reach the
 * store through callbacks, and a pushed ticket that the store ends up holding goes out as a
 * signal. finish() is the one teardown path, run by dispose() or else by the destructor, with
 * finished_ keeping it to a single run.
 */
#include "desk/state/workspace.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/state/watch_controller.h"

#include <QPointer>

namespace norvale {

Workspace::Workspace(std::shared_ptr<DeskApi> api, DeskUser user, std::function<void()> onExpired,
                     std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent), api_(std::move(api)), user_(std::move(user)),
      store_(std::make_unique<DeskStore>(api_)) {
  const QPointer<DeskStore> store(store_.get());
  const QPointer<Workspace> self(this);
  watcher_ = std::make_unique<WatchController>(
      api_,
      [store] {
        if (store) {
          startDetached(store->reload());
        }
      },
      [store, self](morvel::care::v1::Ticket ticket) {
        if (store) {
          const auto pushed = std::make_shared<const morvel::care::v1::Ticket>(std::move(ticket));
          // Must be read before applyTicket, which may replace the ticket held under this id.
          TicketPtr before = store->tickets().find(pushed->id());
          store->applyTicket(pushed);
          const TicketPtr held = store->tickets().find(pushed->id());
          // A stale push, which the store dropped, is no news.
          if (self && held && held->version() == pushed->version()) {
            Q_EMIT self->ticketPushed(*pushed, std::move(before));
          }
        }
      },
      std::move(onExpired), std::move(clock));
}

Workspace::~Workspace() {
  if (!finished_) {
    finish();
  }
}

void Workspace::start() {
  watcher_->start();
}

QCoro::Task<> Workspace::dispose() {
  if (disposing_) {
    co_return;
  }
  disposing_ = true;
  // The workspace can be destroyed while stop() is awaited; its destructor has then run finish(),
  // and no member may be touched.
  QPointer<Workspace> self(this);
  co_await watcher_->stop();
  if (self && !finished_) {
    finish();
  }
}

void Workspace::finish() {
  finished_ = true;
  watcher_->dispose();
  store_->dispose();
  api_->close();
}

} // namespace norvale
