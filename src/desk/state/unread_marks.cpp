#include "desk/state/unread_marks.h"

#include "desk/state/desk_store.h"
#include "desk/state/workspace.h"

#include <algorithm>
#include <cstdint>

namespace norvale {

UnreadMarks::UnreadMarks(Workspace *workspace, QString file, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent), workspace_(workspace), username_(workspace->user().username), seen_(std::move(file)),
      save_(std::move(clock), kSaveDelay, [this] { seen_.save(); }) {
  seen_.load();
  connect(workspace->store(), &DeskStore::changed, this, &UnreadMarks::seeSelected);
  connect(workspace, &Workspace::ticketPushed, this,
          [this](const morvel::care::v1::Ticket &ticket, const TicketPtr &) { onPushed(ticket); });
}

UnreadMarks::~UnreadMarks() {
  save_.flush();
}

bool UnreadMarks::isMarked(const morvel::care::v1::Ticket &ticket) const {
  const std::optional<qint64> seen = seen_.seen(ticket.id());
  return !seen || ticket.version() > *seen;
}

void UnreadMarks::markAllRead() {
  if (!workspace_) {
    return;
  }
  bool any = false;
  // Oldest first, so that when the desk holds more than can be kept, the newest are kept.
  const DeskStore *store = workspace_->store();
  for (const TicketMap *tickets : {&store->tickets(), &store->serverMatches()}) {
    for (const TicketPtr &ticket : tickets->values()) {
      any = seen_.see(ticket->id(), ticket->version()) || any;
    }
  }
  if (any) {
    keep();
  }
}

// The open ticket is in front of the user: every version of it that arrives is seen.
void UnreadMarks::seeSelected() {
  const DeskStore *store = workspace_ ? workspace_->store() : nullptr;
  if (!store || !store->selectedId()) {
    return;
  }
  const std::string id = store->selectedId()->toStdString();
  std::int64_t version = -1;
  if (const TicketPtr held = store->tickets().find(id)) {
    version = held->version();
  }
  if (store->detail() && store->detail()->id() == id) {
    version = std::max(version, store->detail()->version());
  }
  if (version >= 0 && (!seen_.seen(id) || *seen_.seen(id) < version) && seen_.see(id, version)) {
    keep();
  }
}

void UnreadMarks::onPushed(const morvel::care::v1::Ticket &ticket) {
  if (isOwnChange(ticket) && seen_.see(ticket.id(), ticket.version())) {
    keep();
  }
}

// The newest event names who changed the ticket last; a first version without events was opened by
// its opener. Without either, nobody can tell, and the change is not taken for the user's own.
bool UnreadMarks::isOwnChange(const morvel::care::v1::Ticket &ticket) const {
  return !username_.isEmpty() && lastChangedBy(ticket) == username_;
}

QString lastChangedBy(const morvel::care::v1::Ticket &ticket) {
  if (!ticket.events().empty()) {
    return QString::fromStdString(ticket.events().rbegin()->author());
  }
  return ticket.version() <= 1 ? QString::fromStdString(ticket.openedby()) : QString();
}

void UnreadMarks::keep() {
  save_.request();
  Q_EMIT changed();
}

} // namespace norvale
