// The demo's simulated colleagues: every step is one real, stored change that the watch would push.
#include "data_dir.h"
#include "demo_seed.h"
#include "simulator.h"
#include "ticket_repository.h"

#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace norvale::deskd;
using namespace morvel::care::v1;

class SimulatorTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void everyStepIsOneStoredChange() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const DataDir data(dir.path().toStdString());
    seedDemo(data, Clock::now());

    std::map<std::string, Ticket> published;
    int events = 0;
    {
      TicketRepository tickets(data.database());
      std::map<std::string, std::int64_t> versionsBefore;
      for (const std::string &id : tickets.ids()) {
        versionsBefore[id] = tickets.get(id)->version();
      }
      tickets.setListener([&](const Ticket &ticket) {
        ++events;
        const auto before = versionsBefore.find(ticket.id());
        // A changed ticket moves its version on; a new one has an id of its own.
        if (before != versionsBefore.end()) {
          QVERIFY(ticket.version() > before->second);
        }
        versionsBefore[ticket.id()] = ticket.version();
        published[ticket.id()] = ticket;
      });

      Simulator simulator(tickets, 20261216);
      for (int step = 0; step < 40; ++step) {
        simulator.step();
      }
    }
    QCOMPARE(events, 40);

    // What was announced is what a restarted service reads back.
    TicketRepository reopened(data.database());
    for (const auto &[id, ticket] : published) {
      const auto stored = reopened.get(id);
      QVERIFY(stored);
      QCOMPARE(stored->SerializeAsString(), ticket.SerializeAsString());
      if (ticket.state() == TICKET_STATE_RESOLVED || ticket.state() == TICKET_STATE_NOT_RESOLVED) {
        QVERIFY(!ticket.resolution().empty());
        QVERIFY(ticket.resolvedat().seconds() > 0);
      }
      QVERIFY(ticket.state() != TICKET_STATE_UNSPECIFIED);
    }
  }

  // A seed makes a run repeatable: the same seed on the same desk makes the same changes.
  void theSameSeedRepeatsTheSameWork() {
    const TimePoint seededAt = Clock::now();
    const auto run = [seededAt](std::uint32_t seed) {
      QTemporaryDir dir;
      const DataDir data(dir.path().toStdString());
      seedDemo(data, seededAt);
      TicketRepository tickets(data.database());
      std::vector<std::string> work;
      tickets.setListener([&work](const Ticket &ticket) {
        work.push_back(ticket.id() + " v" + std::to_string(ticket.version()) + " " +
                       TicketState_Name(ticket.state()) + " " + ticket.group() + " " + ticket.assignee());
      });
      Simulator simulator(tickets, seed);
      for (int step = 0; step < 30; ++step) {
        simulator.step();
      }
      return work;
    };
    const std::vector<std::string> first = run(7);
    QCOMPARE(first.size(), std::size_t(30));
    QCOMPARE(run(7), first);
    QVERIFY(run(8) != first);
  }
};

QTEST_GUILESS_MAIN(SimulatorTest)
#include "simulator_test.moc"
