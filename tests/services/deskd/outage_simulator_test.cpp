// A simulated outage: the storm it was asked for, on time, through the same store and announcements
// as every other change, and over by itself.
#include "data_dir.h"
#include "demo_seed.h"
#include "outage_simulator.h"
#include "ticket_repository.h"

#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>

using namespace norvale::deskd;
using namespace morvel::care::v1;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(OutagePlan)

namespace {

// Long enough for a loaded machine; a wait ends as soon as its condition holds.
constexpr auto kPatience = 20s;

// What the repository announced, as a watch would see it.
struct Announced {
  std::mutex mutex;
  std::map<std::string, Ticket> latest;
  std::vector<std::string> order;

  void listenTo(TicketRepository &tickets) {
    tickets.setListener([this](const Ticket &ticket) {
      std::lock_guard lock(mutex);
      latest[ticket.id()] = ticket;
      order.push_back(ticket.id() + " v" + std::to_string(ticket.version()));
    });
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return order.size();
  }
};

} // namespace

class OutageSimulatorTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void parsesPlans_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OutagePlan>("plan");
    QTest::addColumn<QString>("error");
    const OutagePlan none;
    const QString badRate =
        QStringLiteral("RATE takes a whole number of new tickets per second from 1 to 2000");
    const QString badSeconds =
        QStringLiteral("SECONDS takes a whole number of seconds from 1 to 600 (60 when left out)");
    QTest::newRow("rate alone lasts a minute") << "200" << OutagePlan{200, 60s} << QString();
    QTest::newRow("rate and seconds") << "1000:30" << OutagePlan{1000, 30s} << QString();
    QTest::newRow("lowest") << "1:1" << OutagePlan{1, 1s} << QString();
    QTest::newRow("highest") << "2000:600" << OutagePlan{2000, 600s} << QString();
    QTest::newRow("empty") << "" << none << badRate;
    QTest::newRow("no rate") << ":30" << none << badRate;
    QTest::newRow("zero rate") << "0:30" << none << badRate;
    QTest::newRow("negative rate") << "-5" << none << badRate;
    QTest::newRow("rate too high") << "2001" << none << badRate;
    QTest::newRow("rate not a number") << "many" << none << badRate;
    QTest::newRow("fraction") << "2.5:10" << none << badRate;
    QTest::newRow("blank before") << " 200" << none << badRate;
    QTest::newRow("plus sign") << "+200" << none << badRate;
    QTest::newRow("huge rate") << "99999999999999999999" << none << badRate;
    QTest::newRow("no seconds after colon") << "200:" << none << badSeconds;
    QTest::newRow("zero seconds") << "200:0" << none << badSeconds;
    QTest::newRow("too long") << "200:601" << none << badSeconds;
    QTest::newRow("unit given") << "200:30s" << none << badSeconds;
    QTest::newRow("a third part") << "200:30:5" << none << badSeconds;
  }
  void parsesPlans() {
    QFETCH(QString, text);
    QFETCH(OutagePlan, plan);
    QFETCH(QString, error);
    try {
      const OutagePlan parsed = parseOutagePlan(text.toStdString());
      QVERIFY2(error.isEmpty(), "a bad plan was taken");
      QCOMPARE(parsed.rate, plan.rate);
      QCOMPARE(parsed.duration.count(), plan.duration.count());
    } catch (const std::invalid_argument &refused) {
      QCOMPARE(QString::fromStdString(refused.what()), error);
    }
  }

  // Driven tick by tick: the new tickets arrive at the plan's rate, all of them by the end of its
  // duration and none after; each is a stored, announced, searchable ticket of the one incident.
  void makesThePlannedStormOnTime() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const DataDir data(dir.path().toStdString());
    seedDemo(data, Clock::now());
    std::set<std::string> earlier;
    Announced announced;
    const OutagePlan plan{300, 2s};
    std::string incident;
    std::string subject;
    {
      TicketRepository tickets(data.database());
      for (const std::string &id : tickets.ids()) {
        earlier.insert(id);
      }
      announced.listenTo(tickets);
      OutageSimulator outage(tickets, plan, 20261218);
      incident = outage.incidentKey();
      subject = outage.subject();
      for (int ms = 0; ms <= 2000; ms += 100) {
        outage.advanceTo(std::chrono::milliseconds(ms));
        QCOMPARE(outage.tally().opened, 300LL * ms / 1000);
        QCOMPARE(outage.over(), ms == 2000);
      }
      const std::size_t atTheEnd = announced.count();
      outage.advanceTo(5s);
      QCOMPARE(announced.count(), atTheEnd);
      QCOMPARE(tickets.size(), earlier.size() + 600);

      // The new tickets are found by what a person types, as soon as they are there.
      DeskListTicketsRequest request;
      request.set_query(subject);
      DeskListTicketsResponse found;
      QVERIFY(tickets.list(request, 10, found));
      QCOMPARE(found.total(), 600);

      const OutageTally tally = outage.tally();
      QCOMPARE(tally.opened, 600LL);
      // One change for every ten new tickets.
      QCOMPARE(tally.changed, 60LL);
      QCOMPARE(static_cast<long long>(announced.count()), tally.opened + tally.changed);
    }

    std::set<std::string> tenants;
    std::set<std::string> routed;
    int changedEarlier = 0;
    int opened = 0;
    for (const auto &[id, ticket] : announced.latest) {
      if (earlier.count(id)) {
        ++changedEarlier;
        continue;
      }
      ++opened;
      QCOMPARE(ticket.incidentkey(), incident);
      QCOMPARE(ticket.subject(), subject);
      QVERIFY(ticket.events_size() >= 1);
      QCOMPARE(microsOf(ticket.events(0).at()), microsOf(ticket.openedat()));
      tenants.insert(ticket.tenantid());
      if (ticket.state() == TICKET_STATE_ACKNOWLEDGED) {
        QVERIFY(!ticket.group().empty());
        routed.insert(id);
      } else {
        QCOMPARE(ticket.state(), TICKET_STATE_NEW);
      }
    }
    QCOMPARE(opened, 600);
    // Many networks feel it, so the same-fault count grows well beyond the demo's own.
    QVERIFY2(tenants.size() >= 100, std::to_string(tenants.size()).c_str());
    QVERIFY(!routed.empty());
    QVERIFY(changedEarlier > 0);

    // What was announced is what a restarted service reads back.
    TicketRepository reopened(data.database());
    QCOMPARE(reopened.size(), earlier.size() + 600);
    for (const auto &[id, ticket] : announced.latest) {
      const auto stored = reopened.get(id);
      QVERIFY(stored);
      QCOMPARE(stored->SerializeAsString(), ticket.SerializeAsString());
    }
  }

  // A tick that comes late (a busy machine) makes at most two ticks' worth at once and catches up
  // over the next ones, so that watches get no burst beyond what they queue.
  void aLateTickCatchesUpGently() {
    QTemporaryDir dir;
    const DataDir data(dir.path().toStdString());
    seedDemo(data, Clock::now(), 100);
    TicketRepository tickets(data.database());
    OutageSimulator outage(tickets, {300, 2s}, 7);
    const long long perBatch = 2 * 300 * kOutageTick.count() / 1000;
    std::vector<long long> opened;
    for (int late = 0; late < 4; ++late) {
      outage.advanceTo(1500ms);
      opened.push_back(outage.tally().opened);
    }
    QCOMPARE(opened, (std::vector<long long>{perBatch, 2 * perBatch, 3 * perBatch, 4 * perBatch}));
    while (!outage.over()) {
      outage.advanceTo(2s);
    }
    QCOMPARE(outage.tally().opened, 600LL);
  }

  // On its own thread: nothing before it may begin, then the whole plan, and then it stops by itself.
  void runsWhenAllowedAndEndsByItself() {
    QTemporaryDir dir;
    const DataDir data(dir.path().toStdString());
    seedDemo(data, Clock::now(), 100);
    TicketRepository tickets(data.database());
    Announced announced;
    announced.listenTo(tickets);
    OutageSimulator outage(tickets, {200, 1s}, 7);
    std::atomic<bool> watched{false};
    std::atomic<int> reports{0};
    OutageTally reported;
    outage.start([&watched] { return watched.load(); },
                 [&](const OutageTally &tally) {
                   reported = tally;
                   ++reports;
                 });
    QVERIFY(!outage.waitUntilOver(500ms));
    QCOMPARE(announced.count(), std::size_t(0));

    watched = true;
    QVERIFY(outage.waitUntilOver(kPatience));
    QTRY_COMPARE(reports.load(), 1);
    QCOMPARE(reported.opened, 200LL);
    QCOMPARE(static_cast<long long>(announced.count()), reported.opened + reported.changed);
    // Over means over: the thread has ended, so nothing more comes.
    const std::size_t atTheEnd = announced.count();
    QTest::qWait(300);
    QCOMPARE(announced.count(), atTheEnd);
    outage.stop();
    QCOMPARE(reports.load(), 1);
  }

  // A server that shuts down ends its outage at once, however long it was planned.
  void stopEndsItEarly() {
    QTemporaryDir dir;
    const DataDir data(dir.path().toStdString());
    seedDemo(data, Clock::now(), 100);
    TicketRepository tickets(data.database());
    Announced announced;
    announced.listenTo(tickets);
    OutageSimulator outage(tickets, {100, 600s}, 7);
    outage.start();
    QTRY_VERIFY_WITH_TIMEOUT(announced.count() > 0, 20000);
    outage.stop();
    const std::size_t atStop = announced.count();
    QVERIFY(!outage.over());
    QTest::qWait(300);
    QCOMPARE(announced.count(), atStop);
  }
};

QTEST_GUILESS_MAIN(OutageSimulatorTest)
#include "outage_simulator_test.moc"
