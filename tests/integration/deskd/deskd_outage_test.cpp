// A simulated outage in a real norvale-deskd over TLS: it begins when the desk is watched, and every
// new ticket of it reaches the watch, the search and, after a restart, the desk as it was announced.
#include "deskd_client.h"
#include "deskd_fixture.h"

#include <QTest>

#include <map>
#include <set>

using namespace morvel::care::v1;
using norvale::test::DeskdClient;
using norvale::test::DeskdFixture;

namespace {

// 250 tickets a second for 2 seconds make 500 new tickets, and with them 50 changes.
constexpr int kRate = 250;
constexpr int kSeconds = 2;
constexpr int kNewTickets = kRate * kSeconds;
// One change for every ten new tickets.
constexpr int kChanges = kNewTickets / 10;

} // namespace

// The tests build on each other in the order they are declared: the storm fills latest_, incident_
// and subject_, and the restart test compares the desk with them.
class DeskdOutageTest : public QObject {
  Q_OBJECT

  int listed(const std::string &query) {
    DeskListTicketsRequest request;
    request.set_query(query);
    // One ticket is enough, because total counts all matches whatever the limit.
    request.set_limit(1);
    grpc::Status status;
    const auto response = client_->listTickets(dispatcher_, request, &status);
    // A failed call gives -1, which cannot equal an expected count.
    return status.ok() ? response.total() : -1;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(
        deskd_.start({QStringLiteral("--simulate-outage"), QStringLiteral("%1:%2").arg(kRate).arg(kSeconds),
                      QStringLiteral("--seed"), QStringLiteral("3")}),
        qPrintable(deskd_.error()));
    client_ = std::make_unique<DeskdClient>(deskd_);
    dispatcher_ = client_->token(QStringLiteral("dispatcher"));
    QVERIFY(!dispatcher_.empty());
  }
  void cleanup() { QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error())); }
  void cleanupTestCase() { QVERIFY2(deskd_.stop(), qPrintable(deskd_.error())); }

  void stormReachesTheWatchAndTheSearch() {
    auto desk = client_->desk();
    const auto context = DeskdClient::watchContext(dispatcher_);
    auto watch = desk->Watch(context.get(), DeskWatchRequest());
    DeskEvent event;
    QVERIFY(watch->Read(&event));
    QCOMPARE(event.kind_case(), DeskEvent::kResync);

    // The outage begins now that the desk is watched; every new ticket and change comes in order.
    int opened = 0;
    int changes = 0;
    std::set<std::string> tenants;
    // The counts are tested before Read, so the loop does not block waiting for an event after the
    // last expected one.
    while ((opened < kNewTickets || changes < kChanges) && watch->Read(&event)) {
      QCOMPARE(event.kind_case(), DeskEvent::kTicket);
      const Ticket &ticket = event.ticket();
      const auto before = latest_.find(ticket.id());
      // Version 1 is a ticket just opened, so its id must be new; a higher version is a change.
      if (ticket.version() == 1) {
        QVERIFY(before == latest_.end());
        ++opened;
        // The first new ticket sets the incident and subject that all later ones must share.
        if (incident_.empty()) {
          incident_ = ticket.incidentkey();
          subject_ = ticket.subject();
        }
        QCOMPARE(ticket.incidentkey(), incident_);
        QCOMPARE(ticket.subject(), subject_);
        QCOMPARE(ticket.state(), TICKET_STATE_NEW);
        tenants.insert(ticket.tenantid());
      } else {
        // A change may concern a ticket from before the outage, which is not in latest_ yet. For a
        // known one the version has to rise.
        QVERIFY(before == latest_.end() || ticket.version() > before->second.version());
        ++changes;
      }
      // Copied, since the next Read overwrites event, and kept as the newest state for the
      // comparison after the restart.
      latest_[ticket.id()] = ticket;
    }
    QCOMPARE(opened, kNewTickets);
    QCOMPARE(changes, kChanges);
    QVERIFY(!incident_.empty());
    QVERIFY2(tenants.size() >= 100, std::to_string(tenants.size()).c_str());
    QCOMPARE(listed(subject_), kNewTickets);

    // And then it is over: a few ticks later nothing more has come.
    QTest::qWait(500);
    QCOMPARE(listed(subject_), kNewTickets);
    // The watch would otherwise stay open and Read would block. What had already arrived is still
    // read below, and none of it may be a further new ticket of the incident.
    context->TryCancel();
    while (watch->Read(&event)) {
      QCOMPARE(event.ticket().incidentkey() == incident_ && event.ticket().version() == 1, false);
    }
    watch->Finish();
  }

  void theStormSurvivesARestart() {
    QVERIFY(!latest_.empty());
    // Started without the outage options, so the tickets found now come from what was stored.
    QVERIFY2(deskd_.start(), qPrintable(deskd_.error()));
    client_ = std::make_unique<DeskdClient>(deskd_);
    // Uses the token from before the restart, so the session has to survive as well.
    QCOMPARE(listed(subject_), kNewTickets);
    for (const auto &[id, ticket] : latest_) {
      // Comparing the serialized form covers the whole ticket, its timeline included, and not just
      // chosen fields.
      QCOMPARE(client_->getTicket(dispatcher_, id).SerializeAsString(), ticket.SerializeAsString());
    }
  }

  void refusesABadPlan() {
    DeskdFixture refused;
    // 2001 is one above the highest rate allowed. A separate fixture keeps the shared server out
    // of it.
    QVERIFY(!refused.start({QStringLiteral("--simulate-outage"), QStringLiteral("2001:5")}));
    QVERIFY2(refused.error().contains(QStringLiteral("status 2")), qPrintable(refused.error()));
    QVERIFY2(refused.error().contains(QStringLiteral("--simulate-outage RATE[:SECONDS]: RATE takes a whole "
                                                     "number of new tickets per second from 1 to 2000")),
             qPrintable(refused.error()));
  }

private:
  DeskdFixture deskd_;
  std::unique_ptr<DeskdClient> client_;
  std::string dispatcher_;
  std::map<std::string, Ticket> latest_;
  std::string incident_;
  std::string subject_;
};

QTEST_GUILESS_MAIN(DeskdOutageTest)
#include "deskd_outage_test.moc"
