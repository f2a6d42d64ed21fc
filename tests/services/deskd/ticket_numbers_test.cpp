// A new ticket's id continues the desk's own numbering: "T" and at most nine digits without a leading
// zero, the ids the table finds by their number. Ids of another writer that merely look alike (a
// leading zero, ten digits) must not move the numbering past what the desk can write, and a desk that
// has given its highest number creates no ticket rather than one with an id it does not own.
#include "migrations.h"
#include "sqlite_db.h"
#include "ticket_repository.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace norvale::deskd;
using namespace morvel::care::v1;

namespace {

// A desk database holding one ticket for each of `ids`.
void writeDesk(const std::filesystem::path &database, const QStringList &ids) {
  SqliteDb db(database);
  migrate(db);
  qsizetype next = 0;
  TicketRepository::insertAll(db, {}, [&](Ticket &ticket) {
    if (next == ids.size()) {
      return false;
    }
    ticket = Ticket();
    ticket.set_id(ids.at(next++).toStdString());
    ticket.set_subject("Held " + ticket.id());
    ticket.set_state(TICKET_STATE_NEW);
    ticket.set_version(1);
    return true;
  });
}

} // namespace

class TicketNumbersTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void aNewTicketContinuesTheDesksOwnNumbers_data() {
    QTest::addColumn<QStringList>("held");
    // Empty: no ticket is created.
    QTest::addColumn<QString>("created");
    QTest::newRow("empty desk") << QStringList{} << QStringLiteral("T1");
    QTest::newRow("after the highest") << QStringList{"T2", "T41", "T7"} << QStringLiteral("T42");
    QTest::newRow("a leading zero is not the desk's")
        << QStringList{"T5", "T0000000009"} << QStringLiteral("T6");
    QTest::newRow("ten digits are not the desk's")
        << QStringList{"T5", "T1234567890"} << QStringLiteral("T6");
    QTest::newRow("no number") << QStringList{"T5", "T-9", "T+9", "T9x", "X9", "t9"} << QStringLiteral("T6");
    QTest::newRow("nine digits") << QStringList{"T987654321"} << QStringLiteral("T987654322");
    QTest::newRow("the highest number given") << QStringList{"T3", "T999999999"} << QString();
  }
  void aNewTicketContinuesTheDesksOwnNumbers() {
    QFETCH(QStringList, held);
    QFETCH(QString, created);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path database = dir.filePath(QStringLiteral("desk.db")).toStdString();
    writeDesk(database, held);

    TicketRepository tickets(database);
    QCOMPARE(tickets.size(), static_cast<std::size_t>(held.size()));
    Ticket fresh;
    fresh.set_subject("Fresh");
    fresh.set_state(TICKET_STATE_NEW);
    const std::optional<Ticket> made = tickets.create(fresh, Clock::now());
    if (created.isEmpty()) {
      QVERIFY(!made.has_value());
      QCOMPARE(tickets.size(), static_cast<std::size_t>(held.size()));
      return;
    }
    QVERIFY(made.has_value());
    QCOMPARE(QString::fromStdString(made->id()), created);
    QCOMPARE(tickets.size(), static_cast<std::size_t>(held.size() + 1));
    // Found again as itself, also after a restart, and every held ticket is still its own.
    const TicketRepository reopened(database);
    for (const TicketRepository *repository :
         std::initializer_list<const TicketRepository *>{&tickets, &reopened}) {
      const std::optional<Ticket> found = repository->get(made->id());
      QVERIFY(found.has_value());
      QCOMPARE(found->subject(), std::string("Fresh"));
      for (const QString &id : held) {
        QCOMPARE(repository->get(id.toStdString())->subject(), "Held " + id.toStdString());
      }
    }
  }
};

QTEST_GUILESS_MAIN(TicketNumbersTest)
#include "ticket_numbers_test.moc"
