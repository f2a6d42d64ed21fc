#pragma once

#include "desk/state/desk_store.h"
#include "desk/state/saved_views.h"
#include "desk/state/ticket_map.h"
#include "desk/state/ticket_query.h"
#include "platform/clock.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvale {

// The rules of the inbox's filters for one saved view, prepared once and applied to many tickets:
// a ticket passes what the inbox would show it under (state filter, network, group or not routed,
// search text).
class ViewPredicate {
public:
  explicit ViewPredicate(const SavedView &view);
  bool matches(const morvel::care::v1::Ticket &ticket) const;

private:
  StateFilter state_;
  std::string tenant_;
  std::string group_;
  bool notRouted_;
  TicketQuery query_;
};

// How many tickets a saved view shows; `atLeast` when the desk holds more tickets than are loaded,
// so that the count is of the loaded ones only and more may match.
struct ViewCount {
  int count = 0;
  bool atLeast = false;

  bool operator==(const ViewCount &) const = default;
};

// The live counts of the saved views over the store's loaded tickets, without asking the service.
//
// A burst of changes (a reload, a storm of pushes) is counted once: a change of the store starts a
// wait of kSettle, after which everything that changed meanwhile is counted, so the counts follow
// the desk at most a few times a second. Tickets are never changed in place (TicketMap), so only
// tickets whose pointer differs from the one counted last time are matched again; the rest keep
// the answer they had, and a push costs one match per view rather than a walk of the desk.
class ViewCounter : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kSettle{250};

  ViewCounter(DeskStore *store, std::shared_ptr<Clock> clock, QObject *parent = nullptr);

  // Counts these views from now on, at once. Views whose filters were counted before (renamed,
  // moved, another one removed) keep what each ticket answered; only filters new to the counter
  // are matched against the tickets.
  void setViews(const QList<SavedView> &views);
  // One per view, in the order given.
  const QList<ViewCount> &counts() const { return counts_; }
  // Counts now whatever is waiting.
  void recount();

Q_SIGNALS:
  // The counts changed.
  void changed();

private:
  void onStoreChanged();
  void forget(size_t entry);
  void remember(size_t entry, TicketPtr ticket);

  QPointer<DeskStore> store_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<ClockTimer> settle_;
  std::vector<ViewPredicate> predicates_;
  // The views counted, for what setViews can keep.
  QList<SavedView> views_;
  // Per loaded ticket, in the store's order: the ticket counted and which views it passed, a bit
  // per view in `words_` words.
  std::vector<TicketPtr> counted_;
  std::vector<std::uint64_t> passed_;
  size_t words_ = 0;
  std::vector<int> tallies_;
  QList<ViewCount> counts_;
};

} // namespace norvale
