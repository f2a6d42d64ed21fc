#include "desk/state/desk_store.h"

#include "desk/state/desk_state_log.h"
#include "desk/state/desk_texts.h"
#include "desk/state/detached.h"
#include "desk/state/inbox_rows.h"
#include "desk/state/rules.h"

#include <grpcpp/support/status_code_enum.h>

#include <QPointer>

#include <algorithm>
#include <utility>

namespace norvale {

using morvel::care::v1::AddNoteRequest;
using morvel::care::v1::DeskListTicketsRequest;
using morvel::care::v1::DeskListTicketsResponse;
using morvel::care::v1::RouteTicketRequest;
using morvel::care::v1::SetTicketStateRequest;

// Every task here is made in a statement of its own and then awaited by name (see detached.h).

DeskStore::DeskStore(std::shared_ptr<DeskApi> api, QObject *parent) : QObject(parent), api_(std::move(api)) {}

std::vector<TicketPtr> DeskStore::all() const {
  return tickets_.values();
}

InboxFilter DeskStore::inboxFilter() const {
  return InboxFilter(state_, tenant_, groupId_, text_, kNotRouted);
}

std::vector<TicketPtr> DeskStore::visible() const {
  const InboxFilter filter = inboxFilter();
  // Sorted with each ticket's place read once up front: comparing through the pointers costs a cache
  // miss per comparison, several times the whole walk for a large inbox.
  struct Keyed {
    InboxPlace place;
    const TicketPtr *ticket;
  };
  std::vector<Keyed> kept;
  for (const TicketPtr &ticket : tickets_.values()) {
    if (filter.passes(*ticket)) {
      kept.push_back({InboxPlace::of(*ticket), &ticket});
    }
  }
  for (const TicketPtr &ticket : serverMatches_.values()) {
    if (!tickets_.contains(ticket->id()) && filter.passes(*ticket)) {
      kept.push_back({InboxPlace::of(*ticket), &ticket});
    }
  }
  std::sort(kept.begin(), kept.end(), [](const Keyed &a, const Keyed &b) { return a.place < b.place; });

  std::vector<TicketPtr> result;
  result.reserve(kept.size());
  for (const Keyed &entry : kept) {
    result.push_back(*entry.ticket);
  }
  return result;
}

QCoro::Task<> DeskStore::reload() {
  QPointer<DeskStore> self(this);
  const std::shared_ptr<DeskApi> api = api_;
  const int generation = ++loadGeneration_;
  reloadInFlight_ = true;
  pushedDuringReload_ = TicketMap();
  DeskListTicketsRequest request;
  request.set_limit(pageSize_);

  std::vector<Group> groups;
  DeskListTicketsResponse response;
  std::optional<ApiError> failure;
  try {
    groups = co_await api->listGroups();
    if (!self || disposed_) {
      // The session has ended: its channel is closed, so there is nothing left to ask.
      co_return;
    }
    QCoro::Task<DeskListTicketsResponse> listing = api->listTickets(request);
    response = co_await std::move(listing);
  } catch (...) {
    failure = ApiError::from(std::current_exception());
  }
  if (!self || disposed_ || loadGeneration_ != generation) {
    co_return;
  }

  reloadInFlight_ = false;
  if (failure) {
    pushedDuringReload_ = TicketMap();
    // A reply that never reached the desk (unreachable, too slow, cancelled) says nothing about the
    // role; any other answer does.
    if (!isTransportFailure(failure->code())) {
      noRole_ = failure->code() == grpc::StatusCode::PERMISSION_DENIED;
    }
    loadError_ = failure->message();
  } else {
    groups_ = std::move(groups);
    replaceTickets(response);
    loaded_ = true;
    serverMatches_.clear();
    ++listRevision_;
    loadError_.reset();
    noRole_ = false;
  }
  notify();
  if (!self) {
    co_return;
  }
  startDetached(queryServer());
  if (selectedId_) {
    startDetached(refreshDetail(*selectedId_));
  }
}

void DeskStore::replaceTickets(const DeskListTicketsResponse &response) {
  // Versions only grow: a ticket held in a newer version than the page's (pushed or changed while
  // the page was on its way) stays, and so does a ticket pushed meanwhile that the page lacks.
  const TicketMap pushed = std::exchange(pushedDuringReload_, TicketMap());
  const TicketMap previous = std::exchange(tickets_, TicketMap());
  for (const Ticket &ticket : response.tickets()) {
    const TicketPtr held = previous.find(ticket.id());
    tickets_.put(held && held->version() > ticket.version() ? held : std::make_shared<const Ticket>(ticket));
  }
  total_ = response.total();
  // Only a page that holds every ticket proves that one missing from it is not counted yet.
  const bool complete = response.tickets_size() >= response.total();
  for (const TicketPtr &ticket : pushed.values()) {
    if (!tickets_.contains(ticket->id())) {
      const TicketPtr held = previous.find(ticket->id());
      tickets_.put(held ? held : ticket);
      if (complete) {
        ++total_;
      }
    }
  }
  recountTally();
}

void DeskStore::recountTally() {
  tally_.clear();
  const std::vector<TicketPtr> &loaded = tickets_.values();
  for (size_t place = 0; place < loaded.size(); ++place) {
    tally_.add(*loaded[place], place);
  }
}

void DeskStore::clearServerMatches() {
  if (!serverMatches_.isEmpty()) {
    serverMatches_.clear();
    ++listRevision_;
  }
}

QCoro::Task<> DeskStore::queryServer() {
  QPointer<DeskStore> self(this);
  const std::shared_ptr<DeskApi> api = api_;
  const int generation = ++queryGeneration_;
  clearServerMatches();
  // The query still on its way answers filters that are gone: ending it spares the server its
  // work and the wire its answer.
  if (const std::shared_ptr<CallCancel> superseded = std::exchange(queryCancel_, nullptr)) {
    superseded->cancel();
  }
  if (!loaded_ || total_ <= static_cast<int>(tickets_.size())) {
    co_return;
  }

  DeskListTicketsRequest request;
  for (const TicketState state : state_.states()) {
    request.add_states(state);
  }
  request.set_tenantid(tenant_.toStdString());
  // The service cannot be asked for the tickets without a group: it is asked for every group, and
  // its answers are sorted out below.
  const bool notRouted = groupId_ == kNotRouted;
  request.set_group(notRouted ? std::string() : groupId_.toStdString());
  request.set_query(text_.trimmed().toStdString());
  request.set_limit(pageSize_);

  const auto cancel = std::make_shared<CallCancel>();
  queryCancel_ = cancel;
  DeskListTicketsResponse response;
  try {
    QCoro::Task<DeskListTicketsResponse> listing = api->listTickets(request, cancel);
    response = co_await std::move(listing);
  } catch (...) {
    // The loaded tickets are still shown; the matches of the service are a bonus. A query given
    // up for a newer one failed on purpose.
    if (!cancel->cancelled()) {
      warnSwallowed("The search on the desk service", std::current_exception());
    }
    co_return;
  }
  if (!self || disposed_ || queryGeneration_ != generation) {
    co_return;
  }
  queryCancel_.reset();
  // Moved, not copied: the answer is ours alone.
  for (Ticket &ticket : *response.mutable_tickets()) {
    if (!tickets_.contains(ticket.id()) && (!notRouted || ticket.group().empty())) {
      serverMatches_.put(std::make_shared<const Ticket>(std::move(ticket)));
    }
  }
  ++listRevision_;
  notify();
}

void DeskStore::applyTicket(const Ticket &ticket) {
  applyTicket(std::make_shared<const Ticket>(ticket));
}

void DeskStore::applyTicket(TicketPtr pushed) {
  if (disposed_) {
    return;
  }
  const Ticket &ticket = *pushed;
  const TicketPtr stored = tickets_.find(ticket.id());
  if (stored && stored->version() > ticket.version()) {
    return;
  }
  if (storeTicket(pushed)) {
    ++total_;
  }
  if (reloadInFlight_) {
    pushedDuringReload_.put(pushed);
  }
  const bool refresh = isSelected(ticket.id()) && (!detail_ || detail_->version() < ticket.version());
  const QPointer<DeskStore> self(this);
  notify();
  if (self && refresh) {
    startDetached(refreshDetail(QString::fromStdString(ticket.id())));
  }
}

QCoro::Task<> DeskStore::refreshDetail(QString id) {
  QPointer<DeskStore> self(this);
  const std::shared_ptr<DeskApi> api = api_;
  const int generation = ++detailGeneration_;

  std::optional<Ticket> ticket;
  std::optional<ApiError> failure;
  try {
    QCoro::Task<Ticket> fetch = api->getTicket(id);
    ticket = co_await std::move(fetch);
  } catch (...) {
    failure = ApiError::from(std::current_exception());
  }
  if (!self || disposed_ || detailGeneration_ != generation || selectedId_ != id) {
    co_return;
  }

  if (ticket) {
    // A push or a change result may have brought a newer version while the fetch was on its way.
    const TicketPtr stored = tickets_.find(ticket->id());
    if (!stored || stored->version() <= ticket->version()) {
      storeTicket(withoutEvents(*ticket));
    }
    if (!detail_ || detail_->version() <= ticket->version()) {
      detail_ = std::move(ticket);
    }
    detailError_.reset();
  } else {
    detailError_ = failure->message();
  }
  notify();
}

QCoro::Task<> DeskStore::select(std::optional<QString> id) {
  QPointer<DeskStore> self(this);
  selectedId_ = id;
  detail_.reset();
  detailError_.reset();
  notify();
  if (self && id) {
    QCoro::Task<> fetch = refreshDetail(*id);
    co_await std::move(fetch);
  }
}

void DeskStore::setFilters(const Filters &filters) {
  if (filters.state) {
    state_ = *filters.state;
  }
  if (filters.tenant) {
    tenant_ = *filters.tenant;
  }
  if (filters.groupId) {
    groupId_ = *filters.groupId;
  }
  if (filters.text) {
    text_ = *filters.text;
  }
  ++listRevision_;
  const QPointer<DeskStore> self(this);
  notify();
  if (self) {
    startDetached(queryServer());
  }
}

void DeskStore::showGroup(const QString &groupId, StateFilter filter) {
  groupId_ = groupId;
  state_ = filter;
  tenant_.clear();
  text_.clear();
  ++listRevision_;
  const QPointer<DeskStore> self(this);
  notify();
  if (self) {
    startDetached(queryServer());
  }
}

QString DeskStore::groupName(const QString &id) const {
  if (id.isEmpty()) {
    return desk_texts::notRouted();
  }
  const std::string wanted = id.toStdString();
  for (const Group &group : groups_) {
    if (group.id() == wanted) {
      return group.name().empty() ? id : QString::fromStdString(group.name());
    }
  }
  return id;
}

int DeskStore::sameFaultNetworks(const Ticket &ticket) const {
  return ticket.incidentkey().empty() ? 1 : tally_.incidentNetworks(ticket.incidentkey());
}

QCoro::Task<ActionOutcome> DeskStore::route(QString group, QString person, QString note) {
  if (group.isEmpty()) {
    co_return ActionOutcome{false, desk_texts::chooseGroup(), false};
  }
  QCoro::Task<ActionOutcome> change = act([group, person, note](DeskApi &api, const Ticket &ticket) {
    RouteTicketRequest request;
    request.set_id(ticket.id());
    request.set_group(group.toStdString());
    request.set_assignee(person.trimmed().toStdString());
    request.set_note(note.trimmed().toStdString());
    request.set_expectedversion(ticket.version());
    return api.routeTicket(std::move(request));
  });
  co_return co_await std::move(change);
}

QCoro::Task<ActionOutcome> DeskStore::setState(TicketState state, QString note, QString resolution) {
  if (const std::optional<QString> problem = resolutionProblem(state, resolution)) {
    co_return ActionOutcome{false, *problem, false};
  }
  QCoro::Task<ActionOutcome> change = act([state, note, resolution](DeskApi &api, const Ticket &ticket) {
    const bool closing = state == morvel::care::v1::TICKET_STATE_RESOLVED ||
                         state == morvel::care::v1::TICKET_STATE_NOT_RESOLVED;
    SetTicketStateRequest request;
    request.set_id(ticket.id());
    request.set_state(state);
    request.set_resolution(closing ? resolution.trimmed().toStdString() : std::string());
    request.set_note(note.trimmed().toStdString());
    request.set_expectedversion(ticket.version());
    return api.setTicketState(std::move(request));
  });
  co_return co_await std::move(change);
}

QCoro::Task<ActionOutcome> DeskStore::addNote(QString text, bool internal) {
  if (text.trimmed().isEmpty()) {
    co_return ActionOutcome{false, desk_texts::writeNoteFirst(), false};
  }
  QCoro::Task<ActionOutcome> change = act([text, internal](DeskApi &api, const Ticket &ticket) {
    AddNoteRequest request;
    request.set_id(ticket.id());
    request.set_text(text.trimmed().toStdString());
    request.set_internal(internal);
    request.set_expectedversion(ticket.version());
    return api.addNote(std::move(request));
  });
  co_return co_await std::move(change);
}

QCoro::Task<ActionOutcome> DeskStore::act(Change change) {
  if (!detail_) {
    co_return ActionOutcome{false, desk_texts::openTicketFirst(), false};
  }
  if (busy_) {
    co_return ActionOutcome{false, desk_texts::waitForLastChange(), false};
  }
  QPointer<DeskStore> self(this);
  const std::shared_ptr<DeskApi> api = api_;
  // The change needs the ticket's id and version, not its events (50 000 of them on an alarm ticket).
  const TicketPtr target = withoutEvents(*detail_);
  busy_ = true;
  notify();

  std::optional<Ticket> result;
  std::optional<ApiError> failure;
  try {
    QCoro::Task<Ticket> call = change(*api, *target);
    result = co_await std::move(call);
  } catch (...) {
    failure = ApiError::from(std::current_exception());
  }
  if (!self || disposed_) {
    // The session has ended: report what the service said, change nothing and tell no one.
    if (self) {
      busy_ = false;
    }
    co_return result ? ActionOutcome{true, std::nullopt, false}
                     : ActionOutcome{false, failure->message(), false};
  }

  busy_ = false;
  if (result) {
    storeTicket(withoutEvents(*result));
    if (isSelected(target->id())) {
      // A detail fetch still in flight must not replace this newer ticket.
      ++detailGeneration_;
      detail_ = std::move(result);
      detailError_.reset();
    }
    notify();
    co_return ActionOutcome{true, std::nullopt, false};
  }
  switch (failure->code()) {
  case grpc::StatusCode::ABORTED:
    startDetached(refreshDetail(QString::fromStdString(target->id())));
    notify();
    co_return ActionOutcome{false, desk_texts::changedMeanwhile(), true};
  case grpc::StatusCode::PERMISSION_DENIED:
    readOnly_ = true;
    notify();
    co_return ActionOutcome{false, desk_texts::mayNotChange(), false};
  default:
    notify();
    co_return ActionOutcome{false, failure->message(), false};
  }
}

TicketPtr DeskStore::withoutEvents(Ticket &ticket) {
  // The events are lent out while the rest is copied. Copying them and clearing the copy would cost
  // their time and keep their memory: a cleared repeated field keeps its elements for reuse.
  google::protobuf::RepeatedPtrField<morvel::care::v1::TicketEvent> events;
  events.Swap(ticket.mutable_events());
  struct GiveBack {
    google::protobuf::RepeatedPtrField<morvel::care::v1::TicketEvent> &events;
    Ticket &ticket;
    ~GiveBack() { events.Swap(ticket.mutable_events()); }
  } giveBack{events, ticket};
  return std::make_shared<const Ticket>(ticket);
}

bool DeskStore::storeTicket(TicketPtr ticket) {
  const std::string &id = ticket->id();
  TicketPtr before = tickets_.find(id);
  if (before) {
    tally_.remove(*before, tickets_.placeOf(id));
  }
  const bool inserted = tickets_.put(ticket);
  tally_.add(*ticket, tickets_.placeOf(id));
  if (!before) {
    before = serverMatches_.find(id);
  }
  if (!disposed_) {
    Q_EMIT ticketStored(before, ticket);
  }
  return inserted;
}

void DeskStore::notify() {
  if (!disposed_) {
    Q_EMIT changed();
  }
}

bool DeskStore::isSelected(const std::string &id) const {
  return selectedId_ && selectedId_->toStdString() == id;
}

bool DeskStore::isTransportFailure(int code) {
  return code == grpc::StatusCode::UNAVAILABLE || code == grpc::StatusCode::DEADLINE_EXCEEDED ||
         code == grpc::StatusCode::CANCELLED;
}

void DeskStore::dispose() {
  disposed_ = true;
  if (const std::shared_ptr<CallCancel> query = std::exchange(queryCancel_, nullptr)) {
    query->cancel();
  }
  disconnect(this, &DeskStore::changed, nullptr, nullptr);
}

} // namespace norvale
