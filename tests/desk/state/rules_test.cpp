/*
 * Checks the desk's pure rules, those that turn a ticket, a state or a time into a label, an order
 * or a yes or no, by comparing results with values written out by hand. Most tests come in pairs:
 * a slot ending in _data fills a table, and the slot of the same name runs once for each row. The
 * search is also compared with a plain second implementation kept here, so that its faster path
 * cannot drift from the definition. Local times depend on the zone that initTestCase sets before
 * the first test.
 */
#include "desk/state/format.h"
#include "desk/state/rules.h"
#include "desk/state/state_filter.h"

#include "ticket_fixtures.h"

#include <QTest>

#include <ctime>

using namespace norvale;
using namespace morvel::care::v1;
using norvale::test::makeTicket;

// QTest columns hold their values through Qt's meta-type system, and QFETCH must name exactly the
// type the column was added with.
Q_DECLARE_METATYPE(TicketState)
Q_DECLARE_METATYPE(TicketTopic)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Nanoseconds count on top of the seconds, so at(100, 1'999) is 1.999 microseconds after second
// 100.
google::protobuf::Timestamp at(qint64 seconds, int nanos = 0) {
  google::protobuf::Timestamp time;
  time.set_seconds(seconds);
  time.set_nanos(nanos);
  return time;
}

// The plain definition of the search, without the shortcut the query takes for ASCII texts.
bool referenceMatch(const Ticket &ticket, const QString &query) {
  // Only the ends are trimmed: "  ABC " becomes "abc", while the blank inside "sport one" stays
  // and has to be found as it is.
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) {
    // An empty or blank query matches every ticket, including one with no texts at all.
    return true;
  }
  // These seven fields are the whole search. Description, group, assignee and incident key are
  // left out on purpose, and rows in queries_data expect no match on them. A field added to the
  // search has to be added here too.
  const QStringList texts{
      QString::fromStdString(ticket.id()),          QString::fromStdString(ticket.subject()),
      QString::fromStdString(ticket.channelname()), QString::fromStdString(ticket.channelid()),
      QString::number(ticket.channelnumber()),      QString::fromStdString(ticket.tenantname()),
      QString::fromStdString(ticket.tenantid())};
  // Each text is searched by itself, so a query cannot match across the end of one field and the
  // start of the next.
  return std::any_of(texts.begin(), texts.end(),
                     [&](const QString &text) { return text.toLower().contains(needle); });
}

} // namespace

class RulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // QTest calls this once, before any test. The sign in a POSIX zone rule counts westward, so
  // -05:45 puts local time 5 h 45 min ahead of UTC.
  void initTestCase() {
    // A zone east of UTC by a fraction of an hour, given as a rule so that no zone database is needed.
    qputenv("TZ", "XNT-05:45");
    // Makes the C library take up the new TZ value; a zone it had read earlier could otherwise
    // stay in use.
    tzset();
  }

  void stateLabels_data() {
    QTest::addColumn<TicketState>("state");
    QTest::addColumn<QString>("label");
    QTest::newRow("new") << TICKET_STATE_NEW << "New";
    QTest::newRow("acknowledged") << TICKET_STATE_ACKNOWLEDGED << "Acknowledged";
    QTest::newRow("in progress") << TICKET_STATE_IN_PROGRESS << "In progress";
    QTest::newRow("waiting") << TICKET_STATE_WAITING_FOR_TENANT << "Waiting for tenant";
    QTest::newRow("resolved") << TICKET_STATE_RESOLVED << "Resolved";
    QTest::newRow("not resolved") << TICKET_STATE_NOT_RESOLVED << "Not resolved";
    QTest::newRow("unspecified") << TICKET_STATE_UNSPECIFIED << "Unknown";
    // A value that no enum name covers must get a label like any other, the same one as
    // unspecified.
    QTest::newRow("from a newer server") << static_cast<TicketState>(42) << "Unknown";
  }
  void stateLabels() {
    QFETCH(TicketState, state);
    QFETCH(QString, label);
    QCOMPARE(stateLabel(state), label);
  }

  void topicLabels_data() {
    QTest::addColumn<TicketTopic>("topic");
    QTest::addColumn<QString>("channelName");
    QTest::addColumn<QString>("channelId");
    QTest::addColumn<int>("channelNumber");
    QTest::addColumn<QString>("label");
    QTest::newRow("numbered channel") << TICKET_TOPIC_CHANNEL << "Sport One"
                                      << "ch-7" << 12 << QString::fromUtf8("12 \u00B7 Sport One");
    // Without a name the channel's id takes its place, still behind the number.
    QTest::newRow("channel without name") << TICKET_TOPIC_CHANNEL << ""
                                          << "ch-7" << 3 << QString::fromUtf8("3 \u00B7 ch-7");
    QTest::newRow("channel number 0") << TICKET_TOPIC_CHANNEL << "Sport One"
                                      << "ch-7" << 0 << "Sport One";
    // Only a number above 0 is shown; for 0 and below the dot goes too, leaving the bare name.
    QTest::newRow("negative channel number") << TICKET_TOPIC_CHANNEL << "Sport One"
                                             << "ch-7" << -4 << "Sport One";
    // The topic alone decides: the channel fields are filled in here and must not show up in the
    // label.
    QTest::newRow("connection") << TICKET_TOPIC_CONNECTION << "Sport One"
                                << "ch-7" << 12 << "Connection";
    QTest::newRow("other") << TICKET_TOPIC_OTHER << ""
                           << "" << 0 << "Other";
    // An unspecified topic gives an empty label, unlike an unspecified state, which reads
    // "Unknown".
    QTest::newRow("unspecified") << TICKET_TOPIC_UNSPECIFIED << "Sport One"
                                 << "ch-7" << 12 << "";
  }
  void topicLabels() {
    QFETCH(TicketTopic, topic);
    QFETCH(QString, channelName);
    QFETCH(QString, channelId);
    QFETCH(int, channelNumber);
    QFETCH(QString, label);
    Ticket ticket;
    ticket.set_topic(topic);
    ticket.set_channelname(channelName.toStdString());
    ticket.set_channelid(channelId.toStdString());
    ticket.set_channelnumber(channelNumber);
    QCOMPARE(topicLabel(ticket), label);
  }

  // An empty optional means the change may go ahead. A text of blanks counts as none, and the two
  // closing states each have their own wording.
  void resolutionProblems_data() {
    QTest::addColumn<TicketState>("state");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<std::optional<QString>>("problem");
    const std::optional<QString> none;
    QTest::newRow("resolved, blanks")
        << TICKET_STATE_RESOLVED << " \t "
        << std::optional<QString>("Write how it was resolved; the tenant will read it.");
    QTest::newRow("not resolved, empty")
        << TICKET_STATE_NOT_RESOLVED << ""
        << std::optional<QString>("Write why it could not be resolved; the tenant will read it.");
    QTest::newRow("resolved, text") << TICKET_STATE_RESOLVED << " x " << none;
    QTest::newRow("in progress, empty") << TICKET_STATE_IN_PROGRESS << "" << none;
    QTest::newRow("unspecified, empty") << TICKET_STATE_UNSPECIFIED << "" << none;
  }
  void resolutionProblems() {
    QFETCH(TicketState, state);
    QFETCH(QString, resolution);
    QFETCH(std::optional<QString>, problem);
    QCOMPARE(resolutionProblem(state, resolution), problem);
  }

  // A negative result puts the first ticket above the second, a positive one below it.
  void inboxOrderPutsLongestWaitingNewFirstThenRecentlyUpdated() {
    const qint64 now = 1'800'000'000;
    Ticket newYesterday = makeTicket("a", TICKET_STATE_NEW);
    *newYesterday.mutable_openedat() = at(now - 86'400);
    *newYesterday.mutable_updatedat() = at(now);
    Ticket newToday = makeTicket("b", TICKET_STATE_NEW);
    *newToday.mutable_openedat() = at(now - 60);
    *newToday.mutable_updatedat() = at(now - 60);
    // Opened ten days ago, long before both new tickets, yet it must come after them: the state is
    // compared before any time.
    Ticket acknowledged = makeTicket("c", TICKET_STATE_ACKNOWLEDGED);
    *acknowledged.mutable_openedat() = at(now - 10 * 86'400);
    *acknowledged.mutable_updatedat() = at(now - 60);
    Ticket inProgressLater = makeTicket("d", TICKET_STATE_IN_PROGRESS);
    *inProgressLater.mutable_updatedat() = at(now - 30);
    Ticket inProgressEarlier = makeTicket("e", TICKET_STATE_IN_PROGRESS);
    *inProgressEarlier.mutable_updatedat() = at(now - 3'000);

    // Each pair is checked both ways round, since a sort needs the sign to flip when the arguments
    // are swapped.
    QVERIFY(inboxOrder(newYesterday, newToday) < 0);
    QVERIFY(inboxOrder(newToday, newYesterday) > 0);
    QVERIFY(inboxOrder(newToday, acknowledged) < 0);
    QVERIFY(inboxOrder(acknowledged, newYesterday) > 0);
    QVERIFY(inboxOrder(inProgressLater, inProgressEarlier) < 0);
    QVERIFY(inboxOrder(inProgressEarlier, inProgressLater) > 0);
    QCOMPARE(inboxOrder(inProgressLater, inProgressLater), 0);
  }

  void inboxOrderComparesToTheMicrosecond() {
    Ticket a = makeTicket("a", TICKET_STATE_NEW);
    Ticket b = makeTicket("b", TICKET_STATE_NEW);
    *a.mutable_openedat() = at(100, 1'000);
    *b.mutable_openedat() = at(100, 1'999);
    // 1'000 ns and 1'999 ns both fall in microsecond 1, so the tickets tie, and their different
    // ids do not break the tie.
    QCOMPARE(inboxOrder(a, b), 0);
    *b.mutable_openedat() = at(100, 2'000);
    // 2'000 ns is microsecond 2, so a was opened earlier, has waited longer and goes first.
    QVERIFY(inboxOrder(a, b) < 0);
  }

  void queries_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("trimmed, any case") << "tenantName"
                                       << "xabcx"
                                       << "  ABC " << true;
    QTest::newRow("empty query") << "subject"
                                 << ""
                                 << "" << true;
    QTest::newRow("blank query") << "subject"
                                 << ""
                                 << " \t" << true;
    // Channel number 0 is searched as the text "0", although topicLabel leaves it out.
    QTest::newRow("number 0 as text") << "channelNumber"
                                      << "0"
                                      << "0" << true;
    QTest::newRow("number as text") << "channelNumber"
                                    << "112"
                                    << "11" << true;
    QTest::newRow("blanks are part of it") << "subject"
                                           << "Sport One down"
                                           << "sport one" << true;
    QTest::newRow("not a word list") << "subject"
                                     << "Sport is down, One too"
                                     << "sport one" << false;
    QTest::newRow("id") << "id"
                        << "T-1042"
                        << "t-10" << true;
    QTest::newRow("channel id") << "channelId"
                                << "CH-SPORT"
                                << "sport" << true;
    QTest::newRow("channel name") << "channelName"
                                  << "Kids TV"
                                  << "kids" << true;
    QTest::newRow("tenant id") << "tenantId"
                               << "net-north"
                               << "NORTH" << true;
    QTest::newRow("description not searched") << "description"
                                              << "needle"
                                              << "needle" << false;
    QTest::newRow("group not searched") << "group"
                                        << "needle"
                                        << "needle" << false;
    QTest::newRow("assignee not searched") << "assignee"
                                           << "needle"
                                           << "needle" << false;
    QTest::newRow("incident not searched") << "incidentKey"
                                           << "needle"
                                           << "needle" << false;
    // An ASCII query may still meet a text that is not ASCII, so a shortcut chosen by the query
    // alone has to cope with both.
    QTest::newRow("non-ASCII text, ASCII query")
        << "tenantName" << QString::fromUtf8("Zürich Nord") << "nord" << true;
    QTest::newRow("non-ASCII both") << "tenantName" << QString::fromUtf8("ZÜRICH") << QString::fromUtf8("zür")
                                    << true;
    // Accents are not folded: "ü" does not find "u".
    QTest::newRow("non-ASCII query, ASCII text") << "tenantName"
                                                 << "Zurich" << QString::fromUtf8("zür") << false;
    // U+212A is not ASCII but its lower case is the plain letter k. Lower-casing only the ASCII
    // letters of the text would miss this match.
    QTest::newRow("Kelvin sign lower-cases to k")
        << "subject" << QString::fromUtf8("\u212Aelvin") << "kel" << true;
  }
  void queries() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    Ticket ticket;
    // No query in the table contains a 7, so the channel number cannot cause a match by accident;
    // the channelNumber rows overwrite it.
    ticket.set_channelnumber(7);
    const std::string text = value.toStdString();
    if (field == QLatin1String("id")) {
      ticket.set_id(text);
    } else if (field == QLatin1String("subject")) {
      ticket.set_subject(text);
    } else if (field == QLatin1String("channelName")) {
      ticket.set_channelname(text);
    } else if (field == QLatin1String("channelId")) {
      ticket.set_channelid(text);
    } else if (field == QLatin1String("channelNumber")) {
      ticket.set_channelnumber(value.toInt());
    } else if (field == QLatin1String("tenantName")) {
      ticket.set_tenantname(text);
    } else if (field == QLatin1String("tenantId")) {
      ticket.set_tenantid(text);
    } else if (field == QLatin1String("description")) {
      ticket.set_description(text);
    } else if (field == QLatin1String("group")) {
      ticket.set_group(text);
    } else if (field == QLatin1String("assignee")) {
      ticket.set_assignee(text);
    } else if (field == QLatin1String("incidentKey")) {
      ticket.set_incidentkey(text);
    } else {
      // Ends the test with a failure. A misspelt field would otherwise leave the ticket blank, and
      // rows that expect no match would pass for nothing.
      QFAIL("unknown field");
    }
    QCOMPARE(matchesQuery(ticket, query), matches);
    // The row's expected value guards the definition, this comparison guards the shortcut against
    // it.
    QCOMPARE(matchesQuery(ticket, query), referenceMatch(ticket, query));
  }

  void stateFilters() {
    const QStringList labels{"Open", "Waiting for tenant", "Resolved", "Not resolved", "All"};
    QStringList seen;
    for (const StateFilter filter : StateFilter::values()) {
      seen << filter.label();
      // Runs one past the highest named state, so that a value without a name is tried as well.
      for (int value = 0; value <= TicketState_MAX + 1; ++value) {
        const auto state = static_cast<TicketState>(value);
        const std::vector<TicketState> states = filter.states();
        const bool listed = std::find(states.begin(), states.end(), state) != states.end();
        // The filter "all" takes every state, even unspecified and unnamed ones; any other filter
        // takes exactly the states it lists.
        QCOMPARE(filter.matches(state), filter == StateFilter::all || listed);
      }
    }
    QCOMPARE(seen, labels);
    QCOMPARE(
        StateFilter(StateFilter::open).states(),
        (std::vector<TicketState>{TICKET_STATE_NEW, TICKET_STATE_ACKNOWLEDGED, TICKET_STATE_IN_PROGRESS}));
    QCOMPARE(StateFilter(StateFilter::waiting).states(),
             std::vector<TicketState>{TICKET_STATE_WAITING_FOR_TENANT});
    QCOMPARE(StateFilter(StateFilter::resolved).states(), std::vector<TicketState>{TICKET_STATE_RESOLVED});
    QCOMPARE(StateFilter(StateFilter::notResolved).states(),
             std::vector<TicketState>{TICKET_STATE_NOT_RESOLVED});
    // Here an empty list means no restriction, not that nothing matches, so callers must not read
    // it as a set of allowed states.
    QVERIFY(StateFilter(StateFilter::all).states().empty());
    QVERIFY(!StateFilter(StateFilter::open).matches(TICKET_STATE_UNSPECIFIED));
  }

  void ages_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << qint64(59) << "now";
    QTest::newRow("60 s") << qint64(60) << "1 min";
    QTest::newRow("59 min") << qint64(59 * 60) << "59 min";
    QTest::newRow("60 min") << qint64(60 * 60) << "1 h 0 min";
    QTest::newRow("2 h 5 min") << qint64(2 * 3600 + 5 * 60) << "2 h 5 min";
    QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23 h 59 min";
    QTest::newRow("24 h") << qint64(24 * 3600) << "1 d";
    // Ages are cut, not rounded: 23 hours into the fourth day is still "3 d", and hours are
    // dropped once there are days.
    QTest::newRow("3 d 23 h") << qint64(3 * 86400 + 23 * 3600) << "3 d";
    // A negative age puts the timestamp an hour after now, as when two clocks disagree; it reads
    // "now" rather than a negative time.
    QTest::newRow("in the future") << qint64(-3600) << "now";
  }
  void ages() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    QCOMPARE(ageText(at(1'800'000'000 - secondsAgo), now), text);
  }

  void ageIsCountedInWholeMicroseconds() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    // 59.999999 s ago is not yet a minute; a nanosecond more (below a microsecond) does not make one.
    QCOMPARE(ageText(at(1'800'000'000 - 60, 1'000), now), QStringLiteral("now"));
    // 999 ns is cut to 0 microseconds, so the age counts as a full 60 s although it is really just
    // under.
    QCOMPARE(ageText(at(1'800'000'000 - 60, 999), now), QStringLiteral("1 min"));
    // Cut to microseconds this is 0, the same as a time that was never set, so the text is empty
    // rather than an age of decades.
    QCOMPARE(ageText(at(0, 5), now), QString());
  }

  void dateTimesInLocalTime() {
    // 2026-03-05 03:22 UTC is 09:07 at UTC+5:45.
    QCOMPARE(dateTimeText(at(1'772'680'920)), QStringLiteral("5 Mar 2026 09:07"));
    // 2026-12-31 20:00 UTC is already the next year there.
    QCOMPARE(dateTimeText(at(1'798'747'200)), QStringLiteral("1 Jan 2027 01:45"));
    // 500 ns also cuts to 0 and counts as not set; no date in 1970 may appear.
    QCOMPARE(dateTimeText(at(0, 500)), QString());
  }
};

// Supplies a main with a QCoreApplication, so no display is needed. The class is declared in a
// .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(RulesTest)
#include "rules_test.moc"
