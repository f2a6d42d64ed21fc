#pragma once

#include "desk/api/api_error.h"
#include "desk/api/desk_api.h"
#include "desk/state/action_outcome.h"
#include "desk/state/inbox_filter.h"
#include "desk/state/state_filter.h"
#include "desk/state/ticket_map.h"
#include "desk/state/ticket_tally.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvale {

// The one in-memory model of the desk for a signed-in session: groups, loaded tickets, inbox filters,
// the selected ticket with its detail, and the flags the screens show. Every change is announced
// synchronously with changed(); nothing is announced after dispose().
//
// Replies can arrive late and in any order. Three generation counters (reload, filter query, detail
// fetch) let only the newest request of each kind apply its reply, and `disposed` stops all of them
// once the session has ended.
//
// The counts of the loaded tickets (groups, new tickets, networks, shared incidents) are kept in a
// tally that follows every stored ticket, so asking for them costs nothing however many tickets are
// loaded. Views that keep their own copy of the inbox list follow it cheaply: every ticket stored
// is announced with ticketStored() before changed(), and listRevision() grows on every other change
// of what visible() returns (a reload, filters, the service's matches), after which the list has to
// be read again.
class DeskStore : public QObject {
  Q_OBJECT

public:
  using Ticket = morvel::care::v1::Ticket;
  using TicketState = morvel::care::v1::TicketState;
  using Group = morvel::care::v1::Group;

  // Every ticket list request asks for at most this many tickets.
  static constexpr int kPageSize = 1000;

  explicit DeskStore(std::shared_ptr<DeskApi> api, QObject *parent = nullptr);

  const std::shared_ptr<DeskApi> &api() const { return api_; }
  int pageSize() const { return pageSize_; }
  const std::vector<Group> &groups() const { return groups_; }
  const TicketMap &tickets() const { return tickets_; }
  // Tickets the service counted for the last reload, plus every ticket pushed since that was new.
  int total() const { return total_; }
  bool loaded() const { return loaded_; }
  const std::optional<QString> &loadError() const { return loadError_; }
  bool noRole() const { return noRole_; }
  bool readOnly() const { return readOnly_; }
  StateFilter state() const { return state_; }
  const QString &tenant() const { return tenant_; }
  const QString &groupId() const { return groupId_; }
  // The group filter of the tickets not routed to any group. An empty filter means every group;
  // this one holds a control character, which no group id of the desk has.
  static inline const QString kNotRouted = QStringLiteral("\x01not-routed");
  // The search text as typed.
  const QString &text() const { return text_; }
  const std::optional<QString> &selectedId() const { return selectedId_; }
  // The selected ticket with its events, once fetched.
  const std::optional<Ticket> &detail() const { return detail_; }
  const std::optional<QString> &detailError() const { return detailError_; }
  bool busy() const { return busy_; }
  // Tickets the service found for the current filters that were not loaded.
  const TicketMap &serverMatches() const { return serverMatches_; }
  int queryGeneration() const { return queryGeneration_; }
  int loadGeneration() const { return loadGeneration_; }
  int detailGeneration() const { return detailGeneration_; }
  bool disposed() const { return disposed_; }

  std::vector<TicketPtr> all() const;
  // The inbox: loaded tickets and server matches that pass the filters, in inbox order (InboxPlace).
  std::vector<TicketPtr> visible() const;
  // The inbox's filters as they are now.
  InboxFilter inboxFilter() const;
  // Grows whenever visible() changes other than by a ticket announced with ticketStored().
  quint64 listRevision() const { return listRevision_; }
  // Networks of the loaded tickets, sorted by lower-cased name.
  const std::vector<TenantName> &tenants() const { return tally_.tenants(); }
  // Grows whenever tenants() changes.
  quint64 tenantsRevision() const { return tally_.tenantsRevision(); }
  // Loaded tickets counted by group id (empty for not routed) and state.
  const QMap<QString, QMap<TicketState, int>> &groupCounts() const { return tally_.groupCounts(); }
  int newCount() const { return tally_.newCount(); }

  // Loads groups, then the first page of tickets. Never fails: a failure lands in loadError.
  QCoro::Task<> reload();
  // Merges a ticket pushed by the live watch unless it is older than the one stored.
  void applyTicket(const Ticket &ticket);
  // The same for a ticket already shared: the store keeps it as it is, without a copy.
  void applyTicket(TicketPtr pushed);
  // Fetches the selected ticket with its events. Never fails: a failure lands in detailError.
  QCoro::Task<> refreshDetail(QString id);
  // Changes the selection; completes when the detail fetch has finished.
  QCoro::Task<> select(std::optional<QString> id);

  // Filters to change; those left empty keep their value.
  struct Filters {
    std::optional<StateFilter> state = std::nullopt;
    std::optional<QString> tenant = std::nullopt;
    std::optional<QString> groupId = std::nullopt;
    std::optional<QString> text = std::nullopt;
  };
  void setFilters(const Filters &filters);
  // The filters of one cell of the group overview; the selection stays.
  void showGroup(const QString &groupId, StateFilter filter);

  QString groupName(const QString &id) const;
  // How many networks share the ticket's incident, counted over the loaded tickets.
  int sameFaultNetworks(const Ticket &ticket) const;

  // The changes of the selected ticket. Never fail: a refusal is an outcome with a message.
  QCoro::Task<ActionOutcome> route(QString group, QString person, QString note);
  QCoro::Task<ActionOutcome> setState(TicketState state, QString note, QString resolution);
  QCoro::Task<ActionOutcome> addNote(QString text, bool internal);

  // The end of the session: later replies change nothing and no one is notified any more.
  void dispose();

Q_SIGNALS:
  void changed();
  // A ticket was stored in tickets(): `before` is the version visible() read until now (the loaded
  // one, else the service's match, else null), `after` the new one. Followed by changed().
  void ticketStored(const TicketPtr &before, const TicketPtr &after);

private:
  // Starts the service call of one change for the ticket in the detail.
  using Change = std::function<QCoro::Task<Ticket>(DeskApi &api, const Ticket &ticket)>;

  QCoro::Task<ActionOutcome> act(Change change);
  QCoro::Task<> queryServer();
  // The tickets of a reload's page, keeping what was pushed meanwhile where it is newer or missing.
  void replaceTickets(const morvel::care::v1::DeskListTicketsResponse &response);
  static bool isTransportFailure(int code);
  // A copy of `ticket` without its events; `ticket` is the same again on return.
  static TicketPtr withoutEvents(Ticket &ticket);
  // Puts a ticket into tickets(), keeping the tally and telling ticketStored(); true when it was not
  // loaded before.
  bool storeTicket(TicketPtr ticket);
  void recountTally();
  void clearServerMatches();
  void notify();
  bool isSelected(const std::string &id) const;

  std::shared_ptr<DeskApi> api_;
  int pageSize_ = kPageSize;
  std::vector<Group> groups_;
  TicketMap tickets_;
  int total_ = 0;
  bool loaded_ = false;
  std::optional<QString> loadError_;
  bool noRole_ = false;
  bool readOnly_ = false;
  StateFilter state_ = StateFilter::open;
  QString tenant_;
  QString groupId_;
  QString text_;
  std::optional<QString> selectedId_;
  std::optional<Ticket> detail_;
  std::optional<QString> detailError_;
  bool busy_ = false;
  TicketMap serverMatches_;
  // Tickets pushed since the newest reload started, while it is on its way.
  bool reloadInFlight_ = false;
  TicketMap pushedDuringReload_;
  int queryGeneration_ = 0;
  // Ends the filter query still on its way, when a newer one replaces it.
  std::shared_ptr<CallCancel> queryCancel_;
  int loadGeneration_ = 0;
  int detailGeneration_ = 0;
  bool disposed_ = false;
  TicketTally tally_;
  quint64 listRevision_ = 0;
};

} // namespace norvale
