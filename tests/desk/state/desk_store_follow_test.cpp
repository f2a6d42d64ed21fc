// The store keeps its counts ticket by ticket, and the inbox keeps its list by the tickets the store
// announces, instead of walking every loaded ticket on each change. Both must give exactly what a
// count from scratch gives: after every push of a long random storm (new tickets, changes of state,
// group, network name and incident, tickets the service found for a search, changes of filters), the
// tally and the followed list are compared with plain walks of the loaded tickets written here.
#include "desk/state/desk_store.h"
#include "desk/state/inbox_rows.h"
#include "desk/state/rules.h"

#include "event_loop.h"
#include "fake_desk_api.h"
#include "ticket_fixtures.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <set>

using namespace norvale;
using namespace morvel::care::v1;
using norvale::test::drainEvents;
using norvale::test::FakeDeskApi;
using norvale::test::makeGroup;

namespace {

const std::vector<TicketState> kStates{TICKET_STATE_UNSPECIFIED,        TICKET_STATE_NEW,
                                       TICKET_STATE_ACKNOWLEDGED,       TICKET_STATE_IN_PROGRESS,
                                       TICKET_STATE_WAITING_FOR_TENANT, TICKET_STATE_RESOLVED,
                                       TICKET_STATE_NOT_RESOLVED};
const std::vector<std::string> kGroups{"", "g1", "g2", "g-unlisted"};
const std::vector<std::string> kTenants{"", "net-a", "net-b", "net-c", "net-d"};
const std::vector<std::string> kNames{"", "Harbor", "harbor", "Valemesh", "Cobalt"};
const std::vector<std::string> kIncidents{"", "", "fault-1", "fault-2"};

template <typename T> const T &pick(QRandomGenerator &random, const std::vector<T> &from) {
  return from[random.bounded(int(from.size()))];
}

// A ticket of a small world, so that states, groups, networks, names and incidents collide often;
// times collide too, so that the order's last resort (the id) is needed.
Ticket randomTicket(QRandomGenerator &random, const std::string &id, long long version) {
  Ticket ticket = norvale::test::makeTicket(id, pick(random, kStates), version);
  ticket.set_group(pick(random, kGroups));
  ticket.set_tenantid(pick(random, kTenants));
  ticket.set_tenantname(pick(random, kNames));
  ticket.set_incidentkey(pick(random, kIncidents));
  ticket.set_subject(random.bounded(2) ? "router down" : "slow line");
  ticket.mutable_openedat()->set_seconds(1'700'000'000 + random.bounded(20));
  ticket.mutable_updatedat()->set_seconds(1'700'000'000 + random.bounded(20));
  return ticket;
}

// The counts as a walk of the loaded tickets gives them.
QMap<QString, QMap<TicketState, int>> countedGroups(const DeskStore &store) {
  QMap<QString, QMap<TicketState, int>> counts;
  for (const TicketPtr &ticket : store.tickets().values())
    ++counts[QString::fromStdString(ticket->group())][ticket->state()];
  return counts;
}

int countedNew(const DeskStore &store) {
  int count = 0;
  for (const TicketPtr &ticket : store.tickets().values())
    count += ticket->state() == TICKET_STATE_NEW;
  return count;
}

// Each network named as the last of its tickets in the loaded order names it, sorted by the
// lower-cased name, then by id.
std::vector<TenantName> countedTenants(const DeskStore &store) {
  std::map<std::string, std::string> names;
  for (const TicketPtr &ticket : store.tickets().values()) {
    if (!ticket->tenantid().empty())
      names[ticket->tenantid()] = ticket->tenantname().empty() ? ticket->tenantid() : ticket->tenantname();
  }
  std::vector<TenantName> tenants;
  for (const auto &[id, name] : names)
    tenants.push_back({QString::fromStdString(id), QString::fromStdString(name)});
  std::sort(tenants.begin(), tenants.end(), [](const TenantName &a, const TenantName &b) {
    return a.name.toLower() != b.name.toLower() ? a.name.toLower() < b.name.toLower() : a.id < b.id;
  });
  return tenants;
}

int countedNetworks(const DeskStore &store, const std::string &incident) {
  if (incident.empty())
    return 1;
  std::set<std::string> networks;
  for (const TicketPtr &ticket : store.tickets().values()) {
    if (ticket->incidentkey() == incident)
      networks.insert(ticket->tenantid());
  }
  return int(networks.size());
}

QStringList idsOf(const std::vector<TicketPtr> &tickets) {
  QStringList ids;
  for (const TicketPtr &ticket : tickets)
    ids << QString::fromStdString(ticket->id());
  return ids;
}

} // namespace

class DeskStoreFollowTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void followedCountsAndListEqualAWalkAfterEveryChange_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
      QTest::addRow("seed %u", seed) << seed;
  }

  void followedCountsAndListEqualAWalkAfterEveryChange() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    auto api = std::make_shared<FakeDeskApi>();
    DeskStore store(api);

    // The list as a view keeps it: made anew when the revision moves, else followed.
    std::optional<InboxRows> followed;
    quint64 revision = 0;
    QObject::connect(&store, &DeskStore::ticketStored, &store,
                     [&](const TicketPtr &before, const TicketPtr &after) {
                       if (followed && revision == store.listRevision())
                         followed->apply(before, after);
                     });
    const auto check = [&](int step) {
      if (!followed || revision != store.listRevision()) {
        followed.emplace(store.visible(), store.inboxFilter());
        revision = store.listRevision();
      }
      const QString where = QStringLiteral("step %1").arg(step);
      QVERIFY2(followed->rows() == store.visible(),
               qPrintable(where + ": " + idsOf(followed->rows()).join(' ') + " | " +
                          idsOf(store.visible()).join(' ')));
      QVERIFY2(store.groupCounts() == countedGroups(store), qPrintable(where));
      QVERIFY2(store.newCount() == countedNew(store), qPrintable(where));
      QVERIFY2(store.tenants() == countedTenants(store), qPrintable(where));
      for (const std::string &incident : kIncidents) {
        Ticket probe;
        probe.set_incidentkey(incident);
        QVERIFY2(store.sameFaultNetworks(probe) == countedNetworks(store, incident), qPrintable(where));
      }
    };

    // A first page of 40 of 60 tickets: the service holds more, so searches ask it too.
    std::map<std::string, long long> versions;
    DeskListTicketsResponse page;
    for (int i = 0; i < 40; ++i) {
      const std::string id = "T" + std::to_string(i);
      *page.add_tickets() = randomTicket(random, id, versions[id] = 1);
    }
    page.set_total(60);
    store.reload();
    api->pending("listGroups")->reply(std::vector<Group>{makeGroup("g1", "One"), makeGroup("g2", "")});
    drainEvents();
    api->pending("listTickets")->reply(page);
    drainEvents();
    check(0);

    for (int step = 1; step <= 600; ++step) {
      const int what = random.bounded(100);
      if (what < 70) {
        // a push: mostly tickets the desk knows, some new, some the service's matches
        const std::string id = "T" + std::to_string(random.bounded(80));
        store.applyTicket(randomTicket(random, id, ++versions[id]));
      } else if (what < 80) {
        const StateFilter filter = StateFilter::values()[random.bounded(StateFilter::values().size())];
        store.setFilters({.state = filter});
      } else if (what < 85) {
        store.setFilters({.tenant = QString::fromStdString(pick(random, kTenants))});
      } else if (what < 90) {
        const QString group =
            random.bounded(4) == 0 ? DeskStore::kNotRouted : QString::fromStdString(pick(random, kGroups));
        store.setFilters({.groupId = group});
      } else {
        store.setFilters({.text = random.bounded(3) == 0 ? QString() : QStringLiteral("router")});
      }
      // the service answers a search with tickets beyond the first page
      while (auto query = api->pending("listTickets")) {
        DeskListTicketsResponse matches;
        for (int i = 0; i < 5; ++i) {
          const std::string id = "T" + std::to_string(40 + random.bounded(40));
          *matches.add_tickets() = randomTicket(random, id, versions[id]);
        }
        query->reply(matches);
        drainEvents();
      }
      check(step);
      if (QTest::currentTestFailed())
        return;
    }
  }
};

QTEST_GUILESS_MAIN(DeskStoreFollowTest)
#include "desk_store_follow_test.moc"
