// The views' counts in the sidebar must say what the inbox would show under each view's filters,
// follow the desk as tickets are pushed, and do so without a walk of the desk per push. Checked
// against the inbox itself (the store's visible list under the same filters) after hundreds of
// random pushes, and against the clock that paces the recounts.
#include "desk/state/desk_store.h"
#include "desk/state/view_counter.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_desk_api.h"
#include "ticket_fixtures.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;
using test::drainEvents;

namespace {

const TicketState kStates[] = {TICKET_STATE_NEW,         TICKET_STATE_ACKNOWLEDGED,
                               TICKET_STATE_IN_PROGRESS, TICKET_STATE_WAITING_FOR_TENANT,
                               TICKET_STATE_RESOLVED,    TICKET_STATE_NOT_RESOLVED,
                               TICKET_STATE_UNSPECIFIED};

Ticket randomTicket(QRandomGenerator &random, int id, long long version) {
  Ticket ticket = test::makeTicket("T" + std::to_string(id), kStates[random.bounded(7)], version);
  const char *tenants[] = {"riverside", "orchard", "harbour"};
  const char *groups[] = {"", "noc", "billing"};
  const char *subjects[] = {"Fibre down", "Slow line", "Billing question", "fibre cut at the bridge"};
  ticket.set_tenantid(tenants[random.bounded(3)]);
  ticket.set_tenantname(ticket.tenantid() == "riverside" ? "Riverside Flats" : "");
  ticket.set_group(groups[random.bounded(3)]);
  ticket.set_subject(subjects[random.bounded(4)]);
  return ticket;
}

SavedView view(StateFilter state, QString tenant, QString group, QString text) {
  return SavedView{QStringLiteral("v"), state, std::move(tenant), std::move(group), std::move(text),
                   std::nullopt,        true};
}

QList<SavedView> someViews() {
  return {
      view(StateFilter::open, {}, {}, {}),
      view(StateFilter::all, {}, {}, {}),
      view(StateFilter::waiting, QStringLiteral("riverside"), {}, {}),
      view(StateFilter::open, {}, DeskStore::kNotRouted, {}),
      view(StateFilter::all, {}, QStringLiteral("noc"), QStringLiteral(" FIBRE ")),
      view(StateFilter::resolved, QStringLiteral("orchard"), QStringLiteral("billing"), {}),
      view(StateFilter::notResolved, {}, {}, QStringLiteral("riverside flats")),
      view(StateFilter::all, {}, {}, QStringLiteral("T1")), // ids too
  };
}

} // namespace

class ViewCounterTest : public QObject {
  Q_OBJECT

  std::shared_ptr<test::FakeDeskApi> api;
  std::shared_ptr<test::FakeClock> clock;
  std::unique_ptr<DeskStore> store;

  void load(const std::vector<Ticket> &tickets, int total) {
    store->reload();
    api->pending(QStringLiteral("listGroups"))->reply(std::vector<Group>{});
    drainEvents();
    DeskListTicketsResponse page;
    for (const Ticket &ticket : tickets) {
      *page.add_tickets() = ticket;
    }
    page.set_total(total);
    api->pending(QStringLiteral("listTickets"))->reply(page);
    drainEvents();
  }

  // What the inbox shows under each view's filters, with every ticket loaded.
  QList<int> inboxCounts(const QList<SavedView> &views) {
    const DeskStore::Filters kept{store->state(), store->tenant(), store->groupId(), store->text()};
    QList<int> counts;
    for (const SavedView &saved : views) {
      store->setFilters({saved.state, saved.tenant, saved.groupId, saved.text});
      counts << int(store->visible().size());
    }
    store->setFilters(kept);
    return counts;
  }
  static QList<int> numbers(const QList<ViewCount> &counts) {
    QList<int> out;
    for (const ViewCount &count : counts) {
      out << count.count;
    }
    return out;
  }

private Q_SLOTS:
  void init() {
    api = std::make_shared<test::FakeDeskApi>();
    clock = std::make_shared<test::FakeClock>();
    store = std::make_unique<DeskStore>(api);
  }
  void cleanup() {
    store.reset();
    test::cancelAllPending();
  }

  void countsFollowManyPushesAsTheInboxWould() {
    QRandomGenerator random(32);
    std::vector<Ticket> first;
    for (int id = 0; id < 300; ++id) {
      first.push_back(randomTicket(random, id, 1));
    }
    load(first, int(first.size()));
    ViewCounter counter(store.get(), clock);
    const QList<SavedView> views = someViews();
    counter.setViews(views);
    QCOMPARE(numbers(counter.counts()), inboxCounts(views));

    // Pushes of new tickets, changes of held ones, stale ones, in rounds; each round is counted
    // once the clock has let the burst settle.
    std::map<int, long long> versions;
    for (int round = 0; round < 20; ++round) {
      for (int push = 0; push < 40; ++push) {
        const int id = random.bounded(400);
        const long long version = ++versions[id] + (random.bounded(5) == 0 ? -1 : 1);
        store->applyTicket(randomTicket(random, id, version));
      }
      clock->advance(ViewCounter::kSettle);
      QCOMPARE(numbers(counter.counts()), inboxCounts(views));
    }
    // Views moved, one removed, one renamed: the answers move with them, nothing is lost.
    QList<SavedView> changed = views;
    std::reverse(changed.begin(), changed.end());
    changed.removeAt(2);
    changed[0].name = QStringLiteral("renamed");
    counter.setViews(changed);
    QCOMPARE(numbers(counter.counts()), inboxCounts(changed));
    store->applyTicket(randomTicket(random, 7, 1000));
    clock->advance(ViewCounter::kSettle);
    QCOMPARE(numbers(counter.counts()), inboxCounts(changed));
    counter.setViews(views); // and back, the removed one matched afresh
    QCOMPARE(numbers(counter.counts()), inboxCounts(views));

    // A reload that replaces everything.
    std::vector<Ticket> second;
    for (int id = 1000; id < 1100; ++id) {
      second.push_back(randomTicket(random, id, 1));
    }
    load(second, int(second.size()));
    clock->advance(ViewCounter::kSettle);
    QCOMPARE(numbers(counter.counts()), inboxCounts(views));
  }

  // A burst of changes is counted once, when the burst has had kSettle to pass, not per change.
  void aBurstIsCountedOnceAfterItSettles() {
    load({test::makeTicket("T1")}, 1);
    ViewCounter counter(store.get(), clock);
    counter.setViews({view(StateFilter::open, {}, {}, {})});
    QCOMPARE(counter.counts().value(0).count, 1);
    QSignalSpy changed(&counter, &ViewCounter::changed);
    for (int id = 2; id <= 50; ++id) {
      store->applyTicket(test::makeTicket("T" + std::to_string(id)));
    }
    QCOMPARE(clock->nextTimerIn(), std::optional<Clock::Duration>(ViewCounter::kSettle));
    clock->advance(ViewCounter::kSettle - std::chrono::milliseconds(1));
    QCOMPARE(counter.counts().value(0).count, 1); // not yet
    QCOMPARE(changed.count(), 0);
    clock->advance(std::chrono::milliseconds(1));
    QCOMPARE(counter.counts().value(0).count, 50);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(clock->nextTimerIn(), std::nullopt); // quiet until the next change
  }

  // With more tickets on the desk than loaded, a count is of the loaded ones and says "at least".
  void aDeskLargerThanLoadedCountsAtLeast() {
    load({test::makeTicket("T1"), test::makeTicket("T2", TICKET_STATE_RESOLVED)}, 1500);
    ViewCounter counter(store.get(), clock);
    counter.setViews(
        {view(StateFilter::open, {}, {}, QStringLiteral("t")), view(StateFilter::resolved, {}, {}, {})});
    QCOMPARE(counter.counts(), (QList<ViewCount>{{1, true}, {1, true}}));
    test::cancelAllPending(); // the store's query for the rest of the desk
  }
};

QTEST_GUILESS_MAIN(ViewCounterTest)
#include "view_counter_test.moc"
