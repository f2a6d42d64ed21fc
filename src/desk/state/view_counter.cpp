#include "desk/state/view_counter.h"

#include "desk/state/desk_store.h"

namespace norvale {

ViewPredicate::ViewPredicate(const SavedView &view)
    : state_(view.state), tenant_(view.tenant.toStdString()),
      notRouted_(view.groupId == DeskStore::kNotRouted), query_(view.text) {
  if (!notRouted_) {
    group_ = view.groupId.toStdString();
  }
}

bool ViewPredicate::matches(const morvel::care::v1::Ticket &ticket) const {
  if (!state_.matches(ticket.state()) || (!tenant_.empty() && ticket.tenantid() != tenant_)) {
    return false;
  }
  const bool groupPasses = notRouted_ ? ticket.group().empty() : (group_.empty() || ticket.group() == group_);
  return groupPasses && query_.matches(ticket);
}

ViewCounter::ViewCounter(DeskStore *store, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent), store_(store), clock_(std::move(clock)) {
  connect(store, &DeskStore::changed, this, &ViewCounter::onStoreChanged);
}

void ViewCounter::setViews(const QList<SavedView> &views) {
  predicates_.clear();
  for (const SavedView &view : views) {
    predicates_.emplace_back(view);
  }
  words_ = (predicates_.size() + 63) / 64;
  // Every ticket is matched again against the new views.
  counted_.clear();
  passed_.clear();
  tallies_.assign(predicates_.size(), 0);
  settle_.reset();
  recount();
}

void ViewCounter::onStoreChanged() {
  if (!settle_) {
    settle_ = clock_->startTimer(kSettle, [this] {
      // The timer is this very object: released after it has fired, never from inside.
      std::unique_ptr<ClockTimer> fired = std::move(settle_);
      recount();
    });
  }
}

void ViewCounter::forget(size_t entry) {
  if (!counted_[entry]) {
    return;
  }
  const std::uint64_t *bits = passed_.data() + entry * words_;
  for (size_t view = 0; view < predicates_.size(); ++view) {
    if (bits[view / 64] & (std::uint64_t(1) << (view % 64))) {
      --tallies_[view];
    }
  }
  counted_[entry].reset();
}

void ViewCounter::remember(size_t entry, TicketPtr ticket) {
  std::uint64_t *bits = passed_.data() + entry * words_;
  std::fill(bits, bits + words_, 0);
  for (size_t view = 0; view < predicates_.size(); ++view) {
    if (predicates_[view].matches(*ticket)) {
      bits[view / 64] |= std::uint64_t(1) << (view % 64);
      ++tallies_[view];
    }
  }
  counted_[entry] = std::move(ticket);
}

void ViewCounter::recount() {
  settle_.reset();
  QList<ViewCount> counts;
  if (store_) {
    const std::vector<TicketPtr> &tickets = store_->tickets().values();
    for (size_t entry = tickets.size(); entry < counted_.size(); ++entry) {
      forget(entry);
    }
    counted_.resize(tickets.size());
    passed_.resize(tickets.size() * words_);
    // The pointers held keep every counted ticket alive, so an equal pointer is the same ticket.
    for (size_t entry = 0; entry < tickets.size(); ++entry) {
      if (counted_[entry] != tickets[entry]) {
        forget(entry);
        remember(entry, tickets[entry]);
      }
    }
    const bool atLeast = store_->total() > int(tickets.size());
    for (const int tally : tallies_) {
      counts.append({tally, atLeast});
    }
  } else {
    counts.resize(qsizetype(predicates_.size()));
  }
  if (counts != counts_) {
    counts_ = counts;
    Q_EMIT changed();
  }
}

} // namespace norvale
