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
  // Where each view's filters were counted before, if they were: a moved, renamed or kept view
  // keeps what each ticket answered, and only filters new to the counter are matched.
  std::vector<int> kept(size_t(views.size()), -1);
  std::vector<ViewPredicate> predicates;
  for (qsizetype i = 0; i < views.size(); ++i) {
    const SavedView &view = views[i];
    for (qsizetype j = 0; j < views_.size() && kept[size_t(i)] < 0; ++j) {
      const SavedView &before = views_[j];
      if (view.state == before.state && view.tenant == before.tenant && view.groupId == before.groupId &&
          view.text == before.text) {
        kept[size_t(i)] = int(j);
      }
    }
    predicates.push_back(kept[size_t(i)] >= 0 ? predicates_[size_t(kept[size_t(i)])] : ViewPredicate(view));
  }
  const size_t words = (size_t(views.size()) + 63) / 64;
  std::vector<std::uint64_t> passed(counted_.size() * words, 0);
  std::vector<int> tallies(size_t(views.size()), 0);
  for (size_t entry = 0; entry < counted_.size(); ++entry) {
    if (!counted_[entry]) {
      continue;
    }
    const std::uint64_t *from = passed_.data() + entry * words_;
    std::uint64_t *to = passed.data() + entry * words;
    for (size_t view = 0; view < kept.size(); ++view) {
      const int old = kept[view];
      const bool passes = old >= 0 ? (from[size_t(old) / 64] & (std::uint64_t(1) << (size_t(old) % 64))) != 0
                                   : predicates[view].matches(*counted_[entry]);
      if (passes) {
        to[view / 64] |= std::uint64_t(1) << (view % 64);
        ++tallies[view];
      }
    }
  }
  predicates_ = std::move(predicates);
  passed_ = std::move(passed);
  tallies_ = std::move(tallies);
  words_ = words;
  views_ = views;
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
