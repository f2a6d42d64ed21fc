// The marks of changed tickets: a colleague's change marks a ticket, the user's own never does,
// opening a ticket and "Mark All as Read" clear marks, and the marks outlive the session; what is
// written of them on pushes is written seldom, the latest of it, and at the latest when they end.
#include "desk/state/desk_store.h"
#include "desk/state/unread_marks.h"
#include "desk/state/watch_controller.h"
#include "desk/state/workspace.h"
#include "ticket_fixtures.h"

#include "event_loop.h"
#include "fake_clock.h"
#include "fake_desk_api.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace norvale;
using morvel::care::v1::Ticket;
using morvel::care::v1::TICKET_STATE_ACKNOWLEDGED;
using morvel::care::v1::TICKET_STATE_NEW;
using namespace std::chrono_literals;

namespace {

const QString kUser = QStringLiteral("Dana Dispatcher");

Ticket changedBy(Ticket ticket, const QString &author, long long version) {
  ticket.set_version(version);
  ticket.add_events()->set_author(author.toStdString());
  return ticket;
}

// A live workspace over the fake desk, loaded with `tickets`, with its marks kept in `file`.
struct MarkedDesk {
  std::shared_ptr<test::FakeDeskApi> api = std::make_shared<test::FakeDeskApi>();
  Workspace workspace{api, DeskUser{kUser, {QStringLiteral("dispatcher")}, true}, [] {},
                      std::make_shared<test::FakeClock>()};
  // The marks' own clock: their writes wait for it.
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  UnreadMarks marks;

  MarkedDesk(const QString &file, const std::vector<Ticket> &tickets) : marks(&workspace, file, clock) {
    workspace.start();
    test::drainEvents();
    api->lastWatch()->pushResync();
    test::drainEvents();
    api->pending(QStringLiteral("listGroups"))->reply(std::vector<morvel::care::v1::Group>{});
    test::drainEvents();
    morvel::care::v1::DeskListTicketsResponse page;
    for (const Ticket &ticket : tickets) {
      *page.add_tickets() = ticket;
    }
    page.set_total(int(tickets.size()));
    api->pending(QStringLiteral("listTickets"))->reply(page);
    test::drainEvents();
  }
  ~MarkedDesk() {
    workspace.watcher()->dispose();
    test::drainEvents();
  }

  DeskStore *store() { return workspace.store(); }
  bool marked(const std::string &id) { return marks.isMarked(*store()->tickets().find(id)); }
  void open(const Ticket &ticket) {
    store()->select(QString::fromStdString(ticket.id()));
    api->pending(QStringLiteral("getTicket"))->reply(ticket);
    test::drainEvents();
  }
  void push(const Ticket &ticket) {
    api->lastWatch()->pushTicket(ticket);
    test::drainEvents();
  }
};

} // namespace

class UnreadMarksTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString file_;

private Q_SLOTS:
  void init() { file_ = dir_.filePath(QStringLiteral("seen-%1.txt").arg(QTest::currentTestFunction())); }

  void openingClearsTheMarkAndAColleaguesChangeSetsItAgain() {
    const Ticket t1 = test::makeTicket("T1", TICKET_STATE_NEW, 1);
    MarkedDesk desk(file_, {t1, test::makeTicket("T2")});
    QVERIFY(desk.marked("T1")); // never opened
    desk.open(t1);
    QVERIFY(!desk.marked("T1"));
    desk.store()->select(std::nullopt);
    test::drainEvents();

    desk.push(changedBy(t1, QStringLiteral("Colin Colleague"), 2));
    QVERIFY(desk.marked("T1"));
    QVERIFY(desk.marked("T2"));
  }

  void theUsersOwnChangesNeverMark() {
    const Ticket t1 = test::makeTicket("T1", TICKET_STATE_NEW, 1);
    MarkedDesk desk(file_, {t1});
    desk.open(t1);

    // A change made here: the reply lands while the ticket is open, its echo after it was closed.
    auto route = desk.store()->route(QStringLiteral("g1"), QString(), QString());
    test::drainEvents();
    const Ticket routed = changedBy(t1, kUser, 2);
    desk.api->pending(QStringLiteral("routeTicket"))->reply(routed);
    test::drainEvents();
    desk.store()->select(std::nullopt);
    test::drainEvents();
    desk.push(routed);
    QVERIFY(!desk.marked("T1"));

    // A change made by the same user elsewhere (another computer) arrives only by push.
    desk.push(changedBy(routed, kUser, 3));
    QVERIFY(!desk.marked("T1"));
  }

  void marksOutliveTheSessionAndMarkAllAsReadClearsThem() {
    const Ticket t1 = test::makeTicket("T1", TICKET_STATE_NEW, 4);
    const Ticket t2 = test::makeTicket("T2", TICKET_STATE_ACKNOWLEDGED, 9);
    {
      MarkedDesk desk(file_, {t1, t2});
      desk.open(t1);
    }
    {
      MarkedDesk restarted(file_, {t1, t2});
      QVERIFY(!restarted.marked("T1"));
      QVERIFY(restarted.marked("T2"));
      QSignalSpy changed(&restarted.marks, &UnreadMarks::changed);
      restarted.marks.markAllRead();
      QCOMPARE(changed.count(), 1);
      QVERIFY(!restarted.marked("T2"));
    }
    MarkedDesk again(file_, {t1, changedBy(t2, QStringLiteral("Colin Colleague"), 10)});
    QVERIFY(!again.marked("T1"));
    QVERIFY(again.marked("T2")); // changed while nobody here was signed in
  }

  // The user's own changes arrive by push, each a change of what was seen: in a storm of them the
  // file is written once per UnreadMarks::kSaveDelay with what was seen last, and what is still to
  // write when the session ends is written then.
  void writesOnPushesAreCoalescedAndTheLastIsKept() {
    const Ticket t1 = test::makeTicket("T1", TICKET_STATE_NEW, 1);
    const auto seenInFile = [this]() -> std::optional<qint64> {
      SeenVersions seen(file_);
      seen.load();
      return seen.seen("T1");
    };
    auto desk = std::make_unique<MarkedDesk>(file_, std::vector<Ticket>{t1});
    desk->push(changedBy(t1, kUser, 2));
    QCOMPARE(seenInFile(), std::optional<qint64>());
    desk->clock->advance(UnreadMarks::kSaveDelay);
    QCOMPARE(seenInFile(), std::optional<qint64>(2));

    for (long long version = 3; version <= 50; ++version) {
      desk->push(changedBy(t1, kUser, version));
      desk->clock->advance(5ms);
    }
    QVERIFY(!desk->marked("T1"));
    // One write for the whole run, once its first change is kSaveDelay old, with the last version.
    desk->clock->advance(UnreadMarks::kSaveDelay - 5ms * 48 - 1us);
    QCOMPARE(seenInFile(), std::optional<qint64>(2));
    desk->clock->advance(1us);
    QCOMPARE(seenInFile(), std::optional<qint64>(50));

    desk->push(changedBy(t1, kUser, 51));
    desk.reset(); // the session ends before the write was due
    QCOMPARE(seenInFile(), std::optional<qint64>(51));
  }
};

QTEST_GUILESS_MAIN(UnreadMarksTest)
#include "unread_marks_test.moc"
