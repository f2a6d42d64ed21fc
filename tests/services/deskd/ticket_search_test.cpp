// The desk's list answers from its search index and inbox order, never by looking at every ticket,
// so it is only right if it always agrees with the plain scan: every ticket, one at a time, matched
// as the app matches, sorted in the inbox order. These tests hold the two side by side.
#include "demo_desk.h"
#include "migrations.h"
#include "sqlite_db.h"
#include "ticket_match.h"
#include "ticket_repository.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <random>

using namespace norvale::deskd;
using namespace morvel::care::v1;

namespace {

constexpr std::int64_t kNow = 1'780'000'000'000'000;
constexpr std::int64_t kMinute = 60'000'000;

// Tickets whose texts the demo never has: other scripts, case pairs that change length, texts
// that end where another begins, ids that look like the desk's own but are not (a lower-case
// prefix that clashes with one of them, a leading zero, a number far beyond the desk), and desk ids
// shorter than the demo's, which a query's digits must not match by the digits they lack.
std::vector<Ticket> awkwardTickets() {
  struct Plan {
    const char *id;
    const char *tenantId;
    const char *tenantName;
    const char *channelId;
    const char *channelName;
    int channelNumber;
    const char *subject;
    TicketState state;
  };
  const std::vector<Plan> plans = {
      {"X1", "net-zurich", "Zürich Kabel", "ch-sport1", "Sport One", 12, "News at noon", TICKET_STATE_NEW},
      {"X2", "net-wien", "ÖSTERREICH NETZ", "", "", 0, "Straße gesperrt", TICKET_STATE_IN_PROGRESS},
      {"X3", "net-ist", "İstanbul Fiber", "ch-news24", "News 24", -5, "Sport one", TICKET_STATE_RESOLVED},
      {"X4", "net-athens", "ΣΊΓΜΑ Δίκτυο", "ch-kids", "Kids Zone", 21, "σίγμα χωρίς ήχο", TICKET_STATE_NEW},
      {"X5", "net-ridge", "", "ch-émoji", "Ciné 🎬 Max", 7, "🎬 frozen", TICKET_STATE_WAITING_FOR_TENANT},
      {"X10", "net-zurich", "Zürich Kabel", "", "", 0, "", TICKET_STATE_ACKNOWLEDGED},
      {"t1005", "net-ridge", "", "ch-t12", "Port T12", 512, "Flapping since T1599", TICKET_STATE_NEW},
      {"T0042", "net-wien", "", "", "", 0, "Zero-led", TICKET_STATE_RESOLVED},
      {"T987654321", "net-ist", "", "", "", 0, "Far away", TICKET_STATE_IN_PROGRESS},
      {"T5", "net-ridge", "", "", "", 0, "Short id", TICKET_STATE_NEW},
      {"T50", "net-ridge", "", "", "", 0, "Short id", TICKET_STATE_ACKNOWLEDGED},
      {"T508", "net-wien", "", "", "", 0, "Short id", TICKET_STATE_RESOLVED},
  };
  std::vector<Ticket> tickets;
  std::int64_t at = kNow - 90 * kMinute;
  for (const Plan &p : plans) {
    Ticket t;
    t.set_id(p.id);
    t.set_tenantid(p.tenantId);
    t.set_tenantname(p.tenantName);
    t.set_channelid(p.channelId);
    t.set_channelname(p.channelName);
    t.set_channelnumber(p.channelNumber);
    t.set_subject(p.subject);
    t.set_description("Description of " + std::string(p.subject));
    t.set_state(p.state);
    t.set_version(1);
    setMicros(t.mutable_openedat(), at);
    setMicros(t.mutable_updatedat(), at + kMinute);
    at += 7 * kMinute;
    tickets.push_back(std::move(t));
  }
  return tickets;
}

// A data folder holding `demo` tickets of the demo desk and the awkward ones.
void writeDesk(const std::filesystem::path &database, int demo) {
  SqliteDb db(database);
  migrate(db);
  DemoDeskMaker maker(kNow);
  std::vector<Ticket> awkward = awkwardTickets();
  int made = 0;
  TicketRepository::insertAll(db, maker.groups(), [&](Ticket &ticket) {
    if (made < demo) {
      ticket = maker.next();
    } else if (!awkward.empty()) {
      ticket = awkward.back();
      awkward.pop_back();
    } else {
      return false;
    }
    ++made;
    return true;
  });
}

// Every ticket of the desk as GetTicket reads it, without its timeline.
std::vector<Ticket> everyTicket(const TicketRepository &tickets) {
  std::vector<Ticket> all;
  for (const std::string &id : tickets.ids()) {
    all.push_back(*tickets.get(id));
    all.back().clear_events();
  }
  return all;
}

// What the list must answer: every ticket looked at, as the app's own search would.
DeskListTicketsResponse plainScan(const std::vector<Ticket> &desk, const DeskListTicketsRequest &request,
                                  int limit) {
  const QString query = TicketMatch::normalisedQuery(request.query());
  std::vector<Ticket> kept;
  for (const Ticket &t : desk) {
    const bool stateOk =
        request.states().empty() ||
        std::find(request.states().begin(), request.states().end(), t.state()) != request.states().end();
    if (stateOk && (request.tenantid().empty() || request.tenantid() == t.tenantid()) &&
        (request.group().empty() || request.group() == t.group()) && TicketMatch(t).matches(query)) {
      kept.push_back(t);
    }
  }
  std::sort(kept.begin(), kept.end(), inboxBefore);
  DeskListTicketsResponse out;
  out.set_total(static_cast<int>(kept.size()));
  for (std::size_t i = 0; i < kept.size() && i < static_cast<std::size_t>(limit); ++i) {
    *out.add_tickets() = kept[i];
  }
  return out;
}

std::vector<std::string> idsOf(const DeskListTicketsResponse &response) {
  std::vector<std::string> ids;
  for (const Ticket &t : response.tickets()) {
    ids.push_back(t.id());
  }
  return ids;
}

DeskListTicketsRequest queryOf(const std::string &text) {
  DeskListTicketsRequest request;
  request.set_query(text);
  return request;
}

// The list and the scan agree on the whole answer: the same tickets, in the same order, as the same
// bytes, and the same total. Small pages make the list walk its order; large ones gather and sort.
void expectAgreement(const TicketRepository &tickets, const std::vector<Ticket> &desk,
                     const DeskListTicketsRequest &request) {
  for (const int limit : {1000, 7, 0}) {
    DeskListTicketsResponse listed;
    QVERIFY(tickets.list(request, limit, listed));
    const DeskListTicketsResponse scanned = plainScan(desk, request, limit);
    const std::string what = "query '" + request.query() + "', limit " + std::to_string(limit);
    QVERIFY2(listed.total() == scanned.total(), (what + ": total " + std::to_string(listed.total()) +
                                                 ", scan " + std::to_string(scanned.total()))
                                                    .c_str());
    QVERIFY2(idsOf(listed) == idsOf(scanned), what.c_str());
    QVERIFY2(listed.SerializeAsString() == scanned.SerializeAsString(), what.c_str());
  }
}

} // namespace

class TicketSearchTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir dir_;
  std::filesystem::path database_;

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    database_ = std::filesystem::path(dir_.path().toStdString()) / "desk.sqlite3";
    writeDesk(database_, 600);
  }

  void agreesWithThePlainScan_data() {
    QTest::addColumn<QString>("query");
    const std::vector<std::pair<const char *, const char *>> rows = {
        {"empty", ""},
        {"only blanks", "   "},
        {"one character", "s"},
        {"one digit", "1"},
        {"two characters", "sp"},
        {"three characters", "spo"},
        {"a word", "sport"},
        {"blanks around are trimmed", "  sport one  "},
        {"blank inside is part of the query", "sport one"},
        {"upper case", "SPORT ONE"},
        {"across two fields matches nothing", "noon news"},
        {"across id and subject matches nothing", "x1news"},
        {"an id prefix", "T10"},
        {"an id exactly", "x10"},
        {"channel number", "12"},
        {"channel number zero", "0"},
        {"negative channel number", "-5"},
        {"tenant id", "net-zurich"},
        {"tenant name, other case", "zÜRICH"},
        {"umlaut alone", "ü"},
        {"sharp s", "straße"},
        {"upper case umlaut in the ticket", "österreich"},
        {"dotted capital I lowers to two code points", "i̇stanbul"},
        {"greek final sigma", "σίγμα"},
        {"emoji", "🎬"},
        {"emoji and text", "ciné 🎬"},
        {"half of a multi-byte character never matches a whole one", "é"},
        {"description is not searched", "description"},
        {"nothing matches", "zzqx"},
        {"longer than any text", "sport one sport one sport one sport one"},
        {"the id prefix alone", "t"},
        {"the id prefix, upper case", "T"},
        {"prefix and first digits", "t15"},
        {"prefix and digits of no id", "t7"},
        {"an id that differs only in case from another", "t1005"},
        {"prefix and every digit", "T1599"},
        {"prefix and more digits than any id", "t15990"},
        {"prefix and a leading zero", "t0"},
        {"prefix and a leading zero of an odd id", "t004"},
        {"digits inside ids", "99"},
        {"digits at the end of ids", "00"},
        {"a zero, digits after it", "05"},
        {"digits of the far id", "8765"},
        {"all digits of an id", "1600"},
        {"more digits than any number", "98765432100"},
        {"prefix after digits", "5t"},
        {"prefix inside digits", "5t1"},
        {"in an id and in other texts", "t12"},
        {"in ids, channel numbers and texts", "12"},
        {"prefix and a blank", "t "},
    };
    for (const auto &[name, query] : rows) {
      QTest::newRow(name) << QString::fromUtf8(query);
    }
  }

  void agreesWithThePlainScan() {
    QFETCH(QString, query);
    const TicketRepository tickets(database_);
    const std::vector<Ticket> desk = everyTicket(tickets);
    DeskListTicketsRequest request = queryOf(query.toStdString());
    expectAgreement(tickets, desk, request);
    // With the other filters too: states, a tenant, a group, and a tenant no ticket has.
    request.add_states(TICKET_STATE_NEW);
    request.add_states(TICKET_STATE_IN_PROGRESS);
    expectAgreement(tickets, desk, request);
    request.clear_states();
    request.set_tenantid("net-zurich");
    expectAgreement(tickets, desk, request);
    request.clear_tenantid();
    request.set_group("playout");
    expectAgreement(tickets, desk, request);
    request.set_group("no-such-group");
    expectAgreement(tickets, desk, request);
  }

  // Queries drawn from the tickets' own texts, cut anywhere and in either case, and random letters:
  // the index and the scan never disagree.
  void agreesWithThePlainScanOnRandomQueries() {
    const TicketRepository tickets(database_);
    const std::vector<Ticket> desk = everyTicket(tickets);
    std::mt19937 random(4242);
    const auto below = [&random](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 300; ++round) {
      QString query;
      if (round % 5 == 4) {
        for (std::size_t i = 0, n = 1 + below(4); i < n; ++i) {
          query += QChar(u"aeinost-1 üé"[below(12)]);
        }
      } else {
        const Ticket &t = desk[below(desk.size())];
        const std::array<std::string, 5> texts = {t.id(), t.subject(), t.channelname(), t.tenantname(),
                                                  t.tenantid()};
        const QString text = QString::fromStdString(texts[below(texts.size())]);
        if (text.isEmpty()) {
          continue;
        }
        const qsizetype from = static_cast<qsizetype>(below(static_cast<std::size_t>(text.size())));
        query = text.mid(from, static_cast<qsizetype>(1 + below(8)));
        if (random() % 2 == 0) {
          query = query.toUpper();
        }
      }
      DeskListTicketsRequest request = queryOf(query.toStdString());
      if (round % 3 == 0) {
        request.add_states(static_cast<TicketState>(1 + below(6)));
      }
      expectAgreement(tickets, desk, request);
      if (QTest::currentTestFailed()) {
        return;
      }
    }
  }

  // Digits, alone or after the id prefix in either case, are what a search for an id looks like;
  // the desk answers them from its ids' numbers, and random ones agree with the scan.
  void agreesWithThePlainScanOnRandomIdQueries() {
    const TicketRepository tickets(database_);
    const std::vector<Ticket> desk = everyTicket(tickets);
    std::mt19937 random(2323);
    const std::array<const char *, 4> starts = {"", "t", "T", "0"};
    for (int round = 0; round < 200; ++round) {
      std::string query = starts[random() % starts.size()];
      for (std::size_t i = 0, n = 1 + random() % 4; i < n; ++i) {
        query += static_cast<char>('0' + random() % 10);
      }
      DeskListTicketsRequest request = queryOf(query);
      if (round % 4 == 0) {
        request.add_states(TICKET_STATE_NEW);
      }
      expectAgreement(tickets, desk, request);
      if (QTest::currentTestFailed()) {
        return;
      }
    }
  }

  // Lists without a query (a tenant, a group, states, or several of them) take their total from
  // counts kept per tenant, group and state rather than from looking at every ticket; with small
  // pages they walk the order, with large ones they gather. Either way they agree with the scan.
  void agreesWithThePlainScanOnFiltersAlone() {
    const TicketRepository tickets(database_);
    const std::vector<Ticket> desk = everyTicket(tickets);
    std::mt19937 random(777);
    const auto below = [&random](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 60; ++round) {
      DeskListTicketsRequest request;
      for (std::size_t i = 0, n = below(3); i < n; ++i) {
        request.add_states(static_cast<TicketState>(below(8)));
      }
      const Ticket &t = desk[below(desk.size())];
      if (round % 2 == 0) {
        request.set_tenantid(round % 10 == 0 ? "net-nowhere" : t.tenantid());
      }
      if (round % 3 == 0) {
        request.set_group(t.group());
      }
      expectAgreement(tickets, desk, request);
      if (QTest::currentTestFailed()) {
        return;
      }
    }
  }

  // The index follows every change at once: a new subject is found and the old one is not, a
  // routed ticket is in its new group, a closed one in its new state, a noted one on top.
  void aChangeIsVisibleToTheNextList() {
    QTemporaryDir dir;
    const std::filesystem::path database = std::filesystem::path(dir.path().toStdString()) / "desk.sqlite3";
    writeDesk(database, 300);
    TicketRepository tickets(database);
    const TimePoint later = Clock::time_point(std::chrono::microseconds(kNow + 5 * kMinute));
    const Ticket before = *tickets.get("X3");

    const ChangeResult renamed = tickets.change(
        "X3", before.version(),
        [](Ticket &t, std::int64_t) {
          t.set_subject("Quasar uplink lost");
          return std::string();
        },
        later);
    QCOMPARE(renamed.outcome, ChangeOutcome::Applied);
    DeskListTicketsResponse found;
    QVERIFY(tickets.list(queryOf("quasar"), 1000, found));
    QCOMPARE(idsOf(found), std::vector<std::string>{"X3"});
    const std::vector<Ticket> renamedDesk = everyTicket(tickets);
    expectAgreement(tickets, renamedDesk, queryOf("sport one"));
    expectAgreement(tickets, renamedDesk, queryOf("quasar"));

    // A desk id found by its number follows a change of the ticket's texts too.
    const ChangeResult renumbered = tickets.change(
        "T1007", tickets.get("T1007")->version(),
        [](Ticket &t, std::int64_t) {
          t.set_subject("Relay dropped");
          return std::string();
        },
        later);
    QCOMPARE(renumbered.outcome, ChangeOutcome::Applied);
    for (const char *query : {"t1007", "1007", "t100", "relay d"}) {
      expectAgreement(tickets, everyTicket(tickets), queryOf(query));
    }

    const ChangeResult routed = tickets.change(
        "X3", renamed.ticket.version(),
        [](Ticket &t, std::int64_t) {
          t.set_group("guide");
          t.set_state(TICKET_STATE_WAITING_FOR_TENANT);
          return std::string();
        },
        later + std::chrono::minutes(1));
    QCOMPARE(routed.outcome, ChangeOutcome::Applied);
    DeskListTicketsRequest byGroupAndState = queryOf("quasar");
    byGroupAndState.set_group("guide");
    byGroupAndState.add_states(TICKET_STATE_WAITING_FOR_TENANT);
    DeskListTicketsResponse inGroup;
    QVERIFY(tickets.list(byGroupAndState, 1000, inGroup));
    QCOMPARE(inGroup.total(), 1);
    // The counts behind a list without a query moved with the ticket: out of its old group and
    // state, into the new ones.
    const std::vector<Ticket> routedDesk = everyTicket(tickets);
    DeskListTicketsRequest guide;
    guide.set_group("guide");
    expectAgreement(tickets, routedDesk, guide);
    guide.add_states(TICKET_STATE_WAITING_FOR_TENANT);
    expectAgreement(tickets, routedDesk, guide);
    DeskListTicketsRequest resolved;
    resolved.add_states(TICKET_STATE_RESOLVED);
    expectAgreement(tickets, routedDesk, resolved);

    // A note makes the ticket the most recently changed: first after the new ones.
    const ChangeResult noted = tickets.change(
        "X3", routed.ticket.version(),
        [](Ticket &t, std::int64_t now) {
          TicketEvent *e = t.add_events();
          setMicros(e->mutable_at(), now);
          e->set_text("Still on it.");
          return std::string();
        },
        Clock::time_point(std::chrono::microseconds(kNow + 60 * kMinute)));
    QCOMPARE(noted.outcome, ChangeOutcome::Applied);
    DeskListTicketsRequest notNew;
    notNew.add_states(TICKET_STATE_WAITING_FOR_TENANT);
    notNew.add_states(TICKET_STATE_RESOLVED);
    DeskListTicketsResponse top;
    QVERIFY(tickets.list(notNew, 1, top));
    QCOMPARE(idsOf(top), std::vector<std::string>{"X3"});
    expectAgreement(tickets, everyTicket(tickets), DeskListTicketsRequest());

    // A created ticket is found at once, and a restart reads back the same answers.
    Ticket fresh;
    fresh.set_tenantid("net-new");
    fresh.set_subject("Brand-new quasar alarm");
    fresh.set_state(TICKET_STATE_NEW);
    const std::optional<Ticket> made = tickets.create(fresh, later);
    QVERIFY(made.has_value());
    const Ticket &created = *made;
    DeskListTicketsResponse both;
    QVERIFY(tickets.list(queryOf("QUASAR"), 1000, both));
    QCOMPARE(both.total(), 2);
    expectAgreement(tickets, everyTicket(tickets), queryOf(created.id()));
    const TicketRepository reopened(database);
    DeskListTicketsResponse again;
    QVERIFY(reopened.list(queryOf("QUASAR"), 1000, again));
    QCOMPARE(again.SerializeAsString(), both.SerializeAsString());
    QCOMPARE(reopened.get(created.id())->SerializeAsString(), tickets.get(created.id())->SerializeAsString());
  }

  // Start-up reads every ticket back exactly as it was written, field by field: the index and the
  // scan above both look at what was read, so a field read into the wrong place would pass them.
  void readsEveryTicketBackAsWritten() {
    const TicketRepository tickets(database_);
    DemoDeskMaker maker(kNow);
    std::vector<Ticket> written;
    for (int i = 0; i < 600; ++i) {
      written.push_back(maker.next());
    }
    for (const Ticket &awkward : awkwardTickets()) {
      written.push_back(awkward);
    }
    QCOMPARE(tickets.size(), written.size());
    for (const Ticket &ticket : written) {
      const std::optional<Ticket> read = tickets.get(ticket.id());
      QVERIFY2(read.has_value(), ticket.id().c_str());
      QVERIFY2(read->SerializeAsString() == ticket.SerializeAsString(), ticket.id().c_str());
    }
  }

  // Lists carry no timelines (GetTicket does), which keeps a page of 1 000 small.
  void listsLeaveTimelinesToGetTicket() {
    const TicketRepository tickets(database_);
    DeskListTicketsResponse page;
    QVERIFY(tickets.list(DeskListTicketsRequest(), 1000, page));
    QVERIFY(page.tickets_size() > 0);
    int withTimeline = 0;
    for (const Ticket &listed : page.tickets()) {
      QCOMPARE(listed.events_size(), 0);
      Ticket whole = *tickets.get(listed.id());
      withTimeline += whole.events_size() > 0 ? 1 : 0;
      whole.clear_events();
      QCOMPARE(whole.SerializeAsString(), listed.SerializeAsString());
    }
    QVERIFY(withTimeline > page.tickets_size() / 2);
  }

  // A caller that has gone stops the list before it builds its answer.
  void aListWhoseCallerHasGoneStops() {
    const TicketRepository tickets(database_);
    int asked = 0;
    DeskListTicketsResponse out;
    QVERIFY(!tickets.list(queryOf("net"), 1000, out, [&asked] { return ++asked >= 1; }));
    QCOMPARE(out.tickets_size(), 0);
    QVERIFY(asked >= 1);
    DeskListTicketsResponse kept;
    QVERIFY(tickets.list(queryOf("net"), 1000, kept, [] { return false; }));
    QVERIFY(kept.tickets_size() > 0);
  }
};

QTEST_GUILESS_MAIN(TicketSearchTest)
#include "ticket_search_test.moc"
