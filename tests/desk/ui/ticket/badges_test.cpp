// The state and source badges give a ticket the same words and colours in the list, the detail
// and the timeline, and a screen reader reads the same words.
#include "desk/ui/ticket/source_badge.h"
#include "desk/ui/ticket/state_badge.h"

#include <QAccessible>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;

// Makes the tone known to Qt's meta-type system, which addColumn and QFETCH use to carry it
// through the data tables.
Q_DECLARE_METATYPE(MorvelTone)

namespace {

QString accessibleName(QWidget *widget) {
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

// Both tests compare a badge built with a value to one switched to it later, so the constructor
// and the setter cannot drift apart.
class BadgesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The states are held as int so that a row can also carry a number the enum has no name for.
  void stateBadge_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("label");
    QTest::addColumn<MorvelTone>("tone");
    QTest::newRow("new") << int(TICKET_STATE_NEW) << "New" << MorvelTone::accent;
    QTest::newRow("acknowledged") << int(TICKET_STATE_ACKNOWLEDGED) << "Acknowledged" << MorvelTone::neutral;
    QTest::newRow("in progress") << int(TICKET_STATE_IN_PROGRESS) << "In progress" << MorvelTone::neutral;
    QTest::newRow("waiting") << int(TICKET_STATE_WAITING_FOR_TENANT) << "Waiting for tenant"
                             << MorvelTone::warning;
    QTest::newRow("resolved") << int(TICKET_STATE_RESOLVED) << "Resolved" << MorvelTone::success;
    QTest::newRow("not resolved") << int(TICKET_STATE_NOT_RESOLVED) << "Not resolved" << MorvelTone::danger;
    QTest::newRow("unspecified") << int(TICKET_STATE_UNSPECIFIED) << "Unknown" << MorvelTone::neutral;
    // A value this build does not know, here 42, must read the same as the unspecified state and
    // must not leave the badge empty.
    QTest::newRow("from a newer service") << 42 << "Unknown" << MorvelTone::neutral;
  }
  void stateBadge() {
    QFETCH(int, state);
    QFETCH(QString, label);
    QFETCH(MorvelTone, tone);
    StateBadge built{TicketState(state)};
    // a badge reused for another state (a recycled row, an event tile) shows the new one
    StateBadge reused{state == TICKET_STATE_NEW ? TICKET_STATE_RESOLVED : TICKET_STATE_NEW};
    // The reused badge starts from a different state than the one tested: from resolved when the
    // row is new, otherwise from new. The setter therefore has a real change to make in each row.
    reused.setState(TicketState(state));
    for (StateBadge *badge : {&built, &reused}) {
      QCOMPARE(badge->label(), label);
      QCOMPARE(badge->tone(), tone);
      // The accessible name is checked on the reused badge too, where a name set once at
      // construction would still give the old state.
      QCOMPARE(accessibleName(badge), label);
    }
  }

  // As with the states, an unknown number such as 9 falls back to the neutral "Unknown".
  void sourceBadge_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("label");
    QTest::addColumn<MorvelTone>("tone");
    QTest::newRow("tenant") << int(TICKET_SOURCE_TENANT) << "Tenant" << MorvelTone::neutral;
    QTest::newRow("automatic") << int(TICKET_SOURCE_DOCTOR) << "Automatic" << MorvelTone::warning;
    QTest::newRow("unspecified") << int(TICKET_SOURCE_UNSPECIFIED) << "Unknown" << MorvelTone::neutral;
    QTest::newRow("from a newer service") << 9 << "Unknown" << MorvelTone::neutral;
  }
  void sourceBadge() {
    QFETCH(int, source);
    QFETCH(QString, label);
    QFETCH(MorvelTone, tone);
    SourceBadge built{TicketSource(source)};
    // Starts from the opposite source, so setSource() has something to change. For the automatic
    // row, for instance, the badge begins as tenant.
    SourceBadge reused{source == TICKET_SOURCE_DOCTOR ? TICKET_SOURCE_TENANT : TICKET_SOURCE_DOCTOR};
    reused.setSource(TicketSource(source));
    for (SourceBadge *badge : {&built, &reused}) {
      QCOMPARE(badge->label(), label);
      QCOMPARE(badge->tone(), tone);
      QCOMPARE(accessibleName(badge), label);
    }
  }
};

QTEST_MAIN(BadgesTest)
#include "badges_test.moc"
