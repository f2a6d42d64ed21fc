/*
 * Drives a DeskStore against a FakeDeskApi whose calls stay pending until a test replies to them
 * or fails them, so the test decides in which order answers arrive. The usual path is to load a
 * page, open a ticket, act on it, answer the pending call and then look at the store's tickets,
 * detail, errors and changed signals. An answer counts as handled once drainEvents has run, so the
 * checks come after it. The store and the fake are made anew for each test and taken down in a
 * fixed order.
 */
#include "desk/state/desk_store.h"
#include "desk/state/rules.h"

#include "event_loop.h"
#include "fake_desk_api.h"
#include "task_helpers.h"
#include "test_printers.h"
#include "ticket_fixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;
using norvale::test::collect;
using norvale::test::drainEvents;
using norvale::test::FakeDeskApi;
using norvale::test::makeGroup;
using norvale::test::makeTicket;

namespace {

// The total is passed apart from the tickets because the two may differ: 1000 tickets with a total
// of 1200 stand for a page the service cut short.
DeskListTicketsResponse page(const std::vector<Ticket> &tickets, int total) {
  DeskListTicketsResponse response;
  for (const Ticket &ticket : tickets) {
    *response.add_tickets() = ticket;
  }
  response.set_total(total);
  return response;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList ids(const std::vector<TicketPtr> &tickets) {
  QStringList result;
  for (const TicketPtr &ticket : tickets) {
    result << QString::fromStdString(ticket->id());
  }
  return result;
}

// Works on its own copy. The single event marks a ticket as a full one, which lets a test tell the
// detail (1 event) from the listed copy (0 events).
Ticket withEvent(Ticket ticket) {
  TicketEvent *event = ticket.add_events();
  event->set_text("opened");
  return ticket;
}

} // namespace

// Lets changeOutcomes_data use an optional text as a column, where no text differs from an empty
// one.
Q_DECLARE_METATYPE(std::optional<QString>)

class DeskStoreTest : public QObject {
  Q_OBJECT

  std::shared_ptr<FakeDeskApi> api;
  std::unique_ptr<DeskStore> store;

  // Answers the reload that is running.
  void answerReload(const std::vector<Ticket> &tickets, int total, std::vector<Group> groups = {}) {
    // The groups must be answered and drained first: the store asks for the tickets only after it
    // has handled them, so until then there is no listTickets call to reply to.
    api->pending("listGroups")->reply(std::move(groups));
    drainEvents();
    api->pending("listTickets")->reply(page(tickets, total));
    drainEvents();
  }

  // A page cut short, such as 1000 of 1200, makes the store query the service for the current
  // filters right after the reload. That listTickets call is still pending when this returns, and
  // a test that looks for a later one has to answer it or pick its call by position.
  void load(const std::vector<Ticket> &tickets, int total, std::vector<Group> groups = {}) {
    store->reload();
    answerReload(tickets, total, std::move(groups));
  }

  // Selects a ticket and answers its detail fetch.
  void open(const Ticket &ticket) {
    // The fetch is already pending when select returns, so it can be answered at once without a
    // drain between.
    store->select(QString::fromStdString(ticket.id()));
    api->pending("getTicket")->reply(ticket);
    drainEvents();
  }

  // The ids run from T0 to T(count - 1). A count of 1000 fills one page exactly, the page size
  // that startsEmptyAndFetchesNothing checks.
  static std::vector<Ticket> numbered(int count, TicketState state = TICKET_STATE_NEW) {
    std::vector<Ticket> tickets;
    for (int i = 0; i < count; ++i) {
      tickets.push_back(makeTicket("T" + std::to_string(i), state));
    }
    return tickets;
  }

private Q_SLOTS:
  void init() {
    api = std::make_shared<FakeDeskApi>();
    store = std::make_unique<DeskStore>(api);
  }
  void cleanup() {
    // The store goes before the fake it talks to. Several tests end with calls unanswered, so the
    // tasks still waiting are cancelled before the fake is let go, and the next test does not
    // inherit them.
    store.reset();
    drainEvents();
    test::cancelAllPending();
    api.reset();
  }

  void startsEmptyAndFetchesNothing() {
    QVERIFY(store->all().empty());
    QVERIFY(store->visible().empty());
    QVERIFY(!store->loaded());
    QVERIFY(!store->loadError());
    QCOMPARE(store->state(), StateFilter::open);
    QCOMPARE(store->pageSize(), 1000);
    QVERIFY(api->calls().empty());
  }

  void reloadLoadsGroupsThenTicketsAndReportsFailures() {
    QSignalSpy changed(store.get(), &DeskStore::changed);
    // Filters are set before the first reload on purpose: had they leaked into the page request,
    // the checks on its empty fields below would show it.
    store->setFilters({.state = StateFilter::all, .tenant = "n1", .groupId = "g", .text = "x"});
    store->reload();
    QCOMPARE(api->calls("listGroups").size(), size_t(1));
    QVERIFY(!api->pending("listTickets"));
    answerReload({makeTicket("A"), makeTicket("B")}, 2, {makeGroup("g1", "First line")});

    // The page request carries nothing but the limit, whatever the filters.
    const auto &request = api->calls("listTickets").front()->request<DeskListTicketsRequest>();
    QCOMPARE(request.limit(), 1000);
    QCOMPARE(request.states_size(), 0);
    QVERIFY(request.tenantid().empty() && request.group().empty() && request.query().empty());
    QVERIFY(store->loaded());
    QCOMPARE(ids(store->all()), (QStringList{"A", "B"}));
    QCOMPARE(store->groups().size(), size_t(1));
    QCOMPARE(store->total(), 2);

    // A failed reload keeps what was loaded.
    const qsizetype before = changed.size();
    store->reload();
    api->pending("listGroups")->fail(ApiError(14, "Cannot reach the server (down)."));
    drainEvents();
    // Just a lower bound, so the store is free to signal both the start and the end of a reload.
    QVERIFY(changed.size() > before);
    QCOMPARE(store->loadError(), std::optional<QString>("Cannot reach the server (down)."));
    QVERIFY(store->loaded());
    QCOMPARE(ids(store->all()), (QStringList{"A", "B"}));
    // Code 14 says the desk was out of reach, which tells nothing about the account's role.
    QVERIFY(!store->noRole());

    // PERMISSION_DENIED also means the account has no desk role.
    store->reload();
    // This time the first half of the reload succeeds, with no groups at all, and the second half
    // fails.
    api->pending("listGroups")->reply(std::vector<Group>{});
    drainEvents();
    api->pending("listTickets")->fail(ApiError(7, "No desk role."));
    drainEvents();
    QVERIFY(store->noRole());
    // The old group is still there although the groups call returned an empty list: groups and
    // tickets are taken over together, once both have arrived. Applying the groups early would
    // leave them out of step with the listed tickets.
    QCOMPARE(store->groups().size(), size_t(1));

    // A reload that succeeds clears the error and the role flag, and now the empty group list does
    // replace the old one.
    load({makeTicket("C")}, 1);
    QVERIFY(!store->noRole());
    QVERIFY(!store->loadError());
    QCOMPARE(ids(store->all()), QStringList{"C"});
    QVERIFY(store->groups().empty());
  }

  void onlyTheNewestReloadIsApplied_data() {
    QTest::addColumn<bool>("olderAnswersFirst");
    QTest::newRow("older reply first") << true;
    QTest::newRow("older reply last") << false;
  }
  void onlyTheNewestReloadIsApplied() {
    QFETCH(bool, olderAnswersFirst);
    store->reload();
    store->reload();
    // Starting a second reload does not withdraw the first one's calls. Both run on to their
    // ticket request, so the store itself has to ignore the older answer.
    const auto groupCalls = api->calls("listGroups");
    QCOMPARE(groupCalls.size(), size_t(2));
    // Answered in the order of the reloads, so that pages[0] belongs to the older reload and
    // pages[1] to the newer.
    groupCalls[0]->reply(std::vector<Group>{});
    groupCalls[1]->reply(std::vector<Group>{});
    drainEvents();
    const auto pages = api->calls("listTickets");
    QCOMPARE(pages.size(), size_t(2));
    if (olderAnswersFirst) {
      pages[0]->reply(page({makeTicket("OLD")}, 1));
      drainEvents();
      // A stale page must not even mark the store as loaded, or an empty inbox would be taken for
      // the desk's real content.
      QVERIFY(!store->loaded());
      pages[1]->reply(page({makeTicket("NEW")}, 1));
    } else {
      pages[1]->reply(page({makeTicket("NEW")}, 1));
      drainEvents();
      // A failure of the older reload is as stale as its page would be: it must not put an error
      // over the newer tickets.
      pages[0]->fail(ApiError(14, "late failure"));
    }
    drainEvents();
    QCOMPARE(ids(store->all()), QStringList{"NEW"});
    QVERIFY(!store->loadError());
  }

  void filtersQueryTheServiceOnlyWhenThePageWasCutShort() {
    load(numbered(1000), 1200);
    // The reload itself already asks for the default filter's matches.
    const auto afterReload = api->pending("listTickets");
    QVERIFY(afterReload);
    // The default filter, open, reaches the service as a list of three states.
    QCOMPARE(afterReload->request<DeskListTicketsRequest>().states_size(), 3);
    afterReload->reply(page({}, 0));
    drainEvents();

    store->setFilters({.state = StateFilter::waiting, .tenant = "net-1", .text = "  needle "});
    // The store keeps the text as typed, blanks included; they are trimmed for the query, which
    // carries "needle".
    QCOMPARE(store->text(), QStringLiteral("  needle "));
    const auto query = api->pending("listTickets");
    QVERIFY(query);
    const auto &request = query->request<DeskListTicketsRequest>();
    QCOMPARE(request.query(), "needle");
    QCOMPARE(request.tenantid(), "net-1");
    QVERIFY(request.group().empty());
    QCOMPARE(request.limit(), 1000);
    QCOMPARE(std::vector<int>(request.states().begin(), request.states().end()),
             std::vector<int>{TICKET_STATE_WAITING_FOR_TENANT});

    // Three answers with different fates. X1 fits the filters and is shown. X2 lies in net-2 and
    // fails the store's own check, whatever the service says. T5 is already loaded, so it is not
    // kept as a match.
    Ticket extra = makeTicket("X1", TICKET_STATE_WAITING_FOR_TENANT);
    extra.set_tenantid("net-1");
    extra.set_subject("a needle here");
    Ticket failsLocally = makeTicket("X2", TICKET_STATE_WAITING_FOR_TENANT);
    failsLocally.set_tenantid("net-2");
    failsLocally.set_subject("needle");
    Ticket alreadyLoaded = makeTicket("T5", TICKET_STATE_WAITING_FOR_TENANT);
    alreadyLoaded.set_tenantid("net-1");
    alreadyLoaded.set_subject("needle");
    // Created after setFilters, so it counts what the reply causes: one signal for the whole batch
    // of three tickets.
    QSignalSpy changed(store.get(), &DeskStore::changed);
    query->reply(page({extra, failsLocally, alreadyLoaded}, 3));
    drainEvents();
    QCOMPARE(changed.size(), 1);
    QVERIFY(store->serverMatches().contains("X1"));
    QVERIFY(!store->serverMatches().contains("T5"));
    // T5's answered copy would fit the filters, but the loaded T5 is still the NEW ticket of the
    // page and stays out of the list. A query's answer does not update loaded tickets.
    QCOMPARE(ids(store->visible()), QStringList{"X1"});

    // A failed query shows nothing and clears the earlier matches.
    store->setFilters({.text = "other"});
    api->pending("listTickets")->fail(ApiError(14, "down"));
    drainEvents();
    QVERIFY(store->serverMatches().isEmpty());
  }

  void filtersStayLocalWhenEverythingIsLoaded() {
    // Three tickets of a total of three: the page is complete, so filtering needs no further call.
    load(numbered(3), 3);
    const size_t calls = api->calls().size();
    store->setFilters({.text = "T1"});
    // Opening a group replaces the state and also empties the search text, so that an earlier
    // search does not hide tickets of the group.
    store->showGroup("g", StateFilter::all);
    QCOMPARE(api->calls().size(), calls);
    QCOMPARE(store->state(), StateFilter::all);
    QVERIFY(store->text().isEmpty());
  }

  void aFilterReplyAfterANewerFilterIsDropped() {
    load(numbered(1000), 1200);
    store->setFilters({.text = "first"});
    store->setFilters({.text = "second"});
    // The calls include the reload's page at 0 and the default filter's query at 1, so the two
    // searches are at 2 and 3 and are taken from the back.
    const auto queries = api->calls("listTickets");
    const auto first = queries[queries.size() - 2];
    const auto second = queries.back();
    second->reply(page({makeTicket("S")}, 1));
    drainEvents();
    // Arrives last but belongs to the older filter, so what counts is the order of the questions
    // and not that of the answers.
    first->reply(page({makeTicket("F")}, 1));
    drainEvents();
    QVERIFY(store->serverMatches().contains("S"));
    QVERIFY(!store->serverMatches().contains("F"));
  }

  // The count of tickets without a group opens a list of exactly those: locally, and among the
  // service's answers, which it cannot be asked to narrow down.
  void notRoutedListsTheTicketsWithoutAGroup() {
    std::vector<Ticket> loaded = numbered(1000);
    loaded[0].set_group("g1");
    loaded[1].set_group("g2");
    load(loaded, 1200);
    // Settles the default filter's query, so that the pending call found further down is the one
    // for the new filter.
    api->pending("listTickets")->reply(page({}, 0));
    drainEvents();

    store->setFilters({.state = StateFilter::all, .groupId = DeskStore::kNotRouted});
    // 1000 loaded tickets less T0 and T1, which have a group.
    QCOMPARE(store->visible().size(), size_t(998));
    for (const TicketPtr &ticket : store->visible())
      QVERIFY(ticket->group().empty());
    const auto query = api->pending("listTickets");
    QVERIFY(query);
    // An empty group in a request sets no limit, so the service may answer with routed tickets
    // too. The store has to drop X2 itself when the reply comes.
    QVERIFY(query->request<DeskListTicketsRequest>().group().empty());
    Ticket unrouted = makeTicket("X1", TICKET_STATE_NEW);
    Ticket routed = makeTicket("X2", TICKET_STATE_NEW);
    routed.set_group("g1");
    query->reply(page({unrouted, routed}, 2));
    drainEvents();
    QVERIFY(store->serverMatches().contains("X1"));
    QVERIFY(!store->serverMatches().contains("X2"));

    // An empty group id lifts the group filter, unlike kNotRouted. All 1000 loaded tickets are
    // back; X1, a match of the former filter, is not counted among them.
    store->setFilters({.groupId = ""});
    QCOMPARE(store->visible().size(), size_t(1000));
  }

  void visibleFiltersLocallyAndSortsForTheInbox() {
    Ticket oldNew = makeTicket("oldNew", TICKET_STATE_NEW);
    oldNew.mutable_openedat()->set_seconds(100);
    Ticket youngNew = makeTicket("youngNew", TICKET_STATE_NEW);
    youngNew.mutable_openedat()->set_seconds(200);
    Ticket recent = makeTicket("recent", TICKET_STATE_IN_PROGRESS);
    recent.mutable_updatedat()->set_seconds(900);
    Ticket stale = makeTicket("stale", TICKET_STATE_ACKNOWLEDGED);
    stale.mutable_updatedat()->set_seconds(300);
    stale.set_group("g2");
    Ticket closed = makeTicket("closed", TICKET_STATE_RESOLVED);
    closed.set_tenantid("n2");
    // Loaded in an order that fits neither rule, so the expected list can come only from the sort.
    load({stale, youngNew, closed, recent, oldNew}, 5);

    // New tickets come first, the longest waiting at the top (opened at 100, then 200). The others
    // follow, the latest change first (updated at 900, then 300). The resolved ticket is not open
    // and is left out.
    QCOMPARE(ids(store->visible()), (QStringList{"oldNew", "youngNew", "recent", "stale"}));
    store->setFilters({.state = StateFilter::all});
    QCOMPARE(store->visible().size(), size_t(5));
    // Fields left out of the braces keep their value: the state is still all, otherwise the
    // resolved ticket would not show.
    store->setFilters({.tenant = "n2"});
    QCOMPARE(ids(store->visible()), QStringList{"closed"});
    // Also clears the tenant. With n2 still set, the list would be empty, as the ticket of g2 is
    // not in that network.
    store->showGroup("g2", StateFilter::open);
    QCOMPARE(ids(store->visible()), QStringList{"stale"});
    QVERIFY(store->tenant().isEmpty());
    // The empty group id lifts g2, and the search ignores outer blanks and letter case.
    store->setFilters({.groupId = "", .text = " YOUNG"});
    QCOMPARE(ids(store->visible()), QStringList{"youngNew"});
  }

  void visibleFollowsTheInboxOrderOverAMixedDesk() {
    std::vector<Ticket> tickets;
    for (int i = 0; i < 300; ++i) {
      Ticket ticket = makeTicket("T" + std::to_string(i), static_cast<TicketState>(1 + (i * 7) % 6));
      // Few distinct instants, so that ties and sub-microsecond differences occur.
      ticket.mutable_openedat()->set_seconds(1'000 + (i * 13) % 17);
      // T0 and T102 have the same state and were both opened in second 1000, at 0 and 678
      // nanoseconds (102 * 389 = 39678, modulo 3000). A comparison in whole microseconds would
      // take them for equal.
      ticket.mutable_openedat()->set_nanos((i * 389) % 3'000);
      ticket.mutable_updatedat()->set_seconds(2'000 + (i * 11) % 19);
      ticket.mutable_updatedat()->set_nanos((i * 577) % 3'000);
      tickets.push_back(ticket);
    }
    load(tickets, 300);
    store->setFilters({.state = StateFilter::all});
    const std::vector<TicketPtr> visible = store->visible();
    QCOMPARE(visible.size(), size_t(300));
    for (size_t i = 1; i < visible.size(); ++i) {
      // Comparing neighbours is enough for a consistent order. The rule comes from inboxOrder
      // itself, so this checks that the store sorts by it, with 0 allowed for ties.
      QVERIFY2(inboxOrder(*visible[i - 1], *visible[i]) <= 0, qPrintable(QString::number(i)));
    }
  }

  void pushes_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("total");
    QTest::newRow("lower version") << "A" << 4 << false << 50;
    // An equal version is applied too; a push is refused only when it is older than the loaded
    // ticket.
    QTest::newRow("equal version") << "A" << 5 << true << 50;
    QTest::newRow("higher version") << "A" << 6 << true << 50;
    // The page held 2 tickets of 50. A pushed id the store does not know counts as a new ticket,
    // so the total goes to 51.
    QTest::newRow("unknown id") << "Z" << 1 << true << 51;
  }
  void pushes() {
    QFETCH(QString, id);
    QFETCH(int, version);
    QFETCH(bool, applied);
    QFETCH(int, total);
    load({makeTicket("A", TICKET_STATE_NEW, 5), makeTicket("B")}, 50);
    QSignalSpy changed(store.get(), &DeskStore::changed);
    Ticket pushed = makeTicket(id.toStdString(), TICKET_STATE_IN_PROGRESS, version);
    pushed.set_subject("pushed");
    store->applyTicket(pushed);
    // A refused push must stay silent, or views would redraw for nothing.
    QCOMPARE(changed.size(), applied ? 1 : 0);
    QCOMPARE(store->total(), total);
    QCOMPARE(store->tickets().find(id.toStdString())->subject() == "pushed", applied);
    // A new ticket joins the end; a known one keeps its place.
    QCOMPARE(QString::fromStdString(store->all().front()->id()), QStringLiteral("A"));
    QCOMPARE(QString::fromStdString(store->all().back()->id()),
             id == "Z" ? QStringLiteral("Z") : QStringLiteral("B"));
  }

  void aPushForTheSelectedTicketRefreshesAnOlderDetail() {
    load({makeTicket("A", TICKET_STATE_NEW, 3)}, 1);
    open(withEvent(makeTicket("A", TICKET_STATE_NEW, 3)));
    // The detail is at version 3 as well, so there is nothing newer to fetch. Version 4 below is
    // ahead of it and starts the fetch, because a push brings no events for the detail to show.
    store->applyTicket(makeTicket("A", TICKET_STATE_IN_PROGRESS, 3));
    QVERIFY(!api->pending("getTicket"));
    store->applyTicket(makeTicket("A", TICKET_STATE_IN_PROGRESS, 4));
    QVERIFY(api->pending("getTicket"));
    QCOMPARE(api->pending("getTicket")->request<QString>(), QStringLiteral("A"));
  }

  void selectionFetchesTheDetailAndKeepsEventsOnlyThere() {
    // 1000 loaded of 1001 leaves room for one ticket that the service has counted but the page did
    // not bring: S1.
    load(numbered(1000), 1001);
    QSignalSpy changed(store.get(), &DeskStore::changed);
    auto finished = collect(store->select(QStringLiteral("S1")));
    // The selection is announced at once, before the detail has arrived, so a view can already
    // show which ticket is being opened.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(store->selectedId(), std::optional<QString>("S1"));
    QVERIFY(!store->detail());
    QVERIFY(!*finished);

    // A ticket known only from the service's matches joins the loaded ones; the count stays.
    Ticket alarm = makeTicket("S1", TICKET_STATE_NEW, 2);
    // 200 events of 1000 characters give the detail at least 200,000 bytes, enough for the factor
    // of 20 below to show whether the listed copy still holds on to them.
    for (int i = 0; i < 200; ++i)
      alarm.add_events()->set_text(std::string(1000, 'e'));
    api->pending("getTicket")->reply(alarm);
    drainEvents();
    QVERIFY(*finished);
    QCOMPARE(store->detail()->events_size(), 200);
    const TicketPtr listed = store->tickets().find("S1");
    QCOMPARE(listed->events_size(), 0);
    // nor does the listed copy hold the events' memory (a cleared field would keep it for reuse)
    QVERIFY2(listed->SpaceUsedLong() * 20 < store->detail()->SpaceUsedLong(),
             qPrintable(QString::number(listed->SpaceUsedLong())));
    // S1 was already part of the 1001, so unlike a pushed unknown ticket it does not raise the
    // total.
    QCOMPARE(store->total(), 1001);

    // A failed fetch keeps the detail and says why.
    store->refreshDetail(QStringLiteral("S1"));
    api->pending("getTicket")->fail(ApiError(5, "Ticket S1 not found."));
    drainEvents();
    QCOMPARE(store->detailError(), std::optional<QString>("Ticket S1 not found."));
    QVERIFY(store->detail());

    // Deselecting also clears the last fetch error, which would otherwise appear beside the next
    // ticket.
    store->select(std::nullopt);
    QVERIFY(!store->detail() && !store->detailError() && !store->selectedId());
  }

  void aDetailReplyForAnEarlierSelectionIsDropped() {
    store->select(QStringLiteral("A"));
    store->select(QStringLiteral("B"));
    const auto fetches = api->calls("getTicket");
    fetches[1]->reply(makeTicket("B"));
    drainEvents();
    fetches[0]->reply(makeTicket("A"));
    drainEvents();
    QCOMPARE(QString::fromStdString(store->detail()->id()), QStringLiteral("B"));
    // The dropped reply leaves no trace in the loaded tickets either, not just in the detail.
    QVERIFY(!store->tickets().contains("A"));

    // Leaving and coming back starts over: the first fetch for B is stale too.
    store->select(QStringLiteral("A"));
    store->select(QStringLiteral("B"));
    const auto again = api->calls("getTicket");
    // Four fetches were made by now, for A, B, A and B. The last is the one that belongs to the
    // present selection.
    again[again.size() - 1]->reply(makeTicket("B", TICKET_STATE_NEW, 7));
    drainEvents();
    QCOMPARE(store->detail()->version(), 7);
  }

  void aDetailFetchStartedBeforeAChangeCannotUndoIt() {
    load({makeTicket("A", TICKET_STATE_NEW, 1)}, 1);
    open(makeTicket("A", TICKET_STATE_NEW, 1));
    // Version 2 is ahead of the detail's 1, so the push starts the fetch that will be overtaken.
    store->applyTicket(makeTicket("A", TICKET_STATE_NEW, 2));
    const auto fetch = api->pending("getTicket");
    QVERIFY(fetch);

    auto outcome = collect(store->addNote("looked at it", true));
    api->pending("addNote")->reply(withEvent(makeTicket("A", TICKET_STATE_ACKNOWLEDGED, 3)));
    drainEvents();
    QCOMPARE(**outcome, (ActionOutcome{true, std::nullopt, false}));
    // The fetch was sent before the note and still carries version 2. Taking it over would bring
    // back the old state and remove the note's event from the detail, which is at version 3 by
    // now.
    fetch->reply(makeTicket("A", TICKET_STATE_NEW, 2));
    drainEvents();
    QCOMPARE(store->detail()->version(), 3);
    QCOMPARE(store->detail()->events_size(), 1);
    QCOMPARE(store->tickets().find("A")->version(), 3);
    QCOMPARE(store->tickets().find("A")->events_size(), 0);
  }

  void changeOutcomes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<bool>("reloaded");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("applied") << 0 << true << std::optional<QString>() << false << false;
    QTest::newRow("aborted") << 10 << false
                             << std::optional<QString>(
                                    "Someone else changed this ticket while you were working. "
                                    "It has been reloaded; check it and try again.")
                             << true << false;
    QTest::newRow("permission denied")
        << 7 << false
        << std::optional<QString>(
               "Your account may read tickets but not change them (the dispatcher role is needed).")
        << false << true;
    QTest::newRow("other") << 9 << false << std::optional<QString>("Ticket is closed.") << false << false;
  }
  void changeOutcomes() {
    QFETCH(int, code);
    QFETCH(bool, ok);
    QFETCH(std::optional<QString>, message);
    QFETCH(bool, reloaded);
    QFETCH(bool, readOnly);
    load({makeTicket("A", TICKET_STATE_NEW, 4)}, 1);
    open(makeTicket("A", TICKET_STATE_NEW, 4));
    QSignalSpy changed(store.get(), &DeskStore::changed);
    const size_t fetchesBefore = api->calls("getTicket").size();

    auto outcome = collect(store->route("g1", " ana ", " take it "));
    // The store is busy as soon as the change is called, before an answer or a drain, so that a
    // second click cannot slip in between.
    QVERIFY(store->busy());
    QCOMPARE(changed.size(), 1);
    // Refused with a message and without a request or a signal of its own.
    auto second = collect(store->setState(TICKET_STATE_IN_PROGRESS, "", ""));
    drainEvents();
    QCOMPARE(**second, (ActionOutcome{false, "Wait for the last change to finish.", false}));

    const auto call = api->pending("routeTicket");
    const auto &request = call->request<RouteTicketRequest>();
    QCOMPARE(request.id(), "A");
    QCOMPARE(request.group(), "g1");
    QCOMPARE(request.assignee(), "ana");
    QCOMPARE(request.note(), "take it");
    // The version the user was looking at goes along, so the server can refuse the change with
    // code 10 if someone else was faster.
    QCOMPARE(request.expectedversion(), 4);
    if (code == 0) {
      Ticket routed = makeTicket("A", TICKET_STATE_ACKNOWLEDGED, 5);
      routed.set_group("g1");
      call->reply(routed);
    } else {
      call->fail(ApiError(code, message.value_or(QString())));
    }
    drainEvents();

    QCOMPARE(**outcome, (ActionOutcome{ok, message, reloaded}));
    QVERIFY(!store->busy());
    // One signal when the change started and one when it ended, whatever the outcome.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(store->readOnly(), readOnly);
    // After code 10 the new fetch has only been started, so the detail still shows version 4.
    QCOMPARE(store->detail()->version(), ok ? 5 : 4);
    QCOMPARE(store->tickets().find("A")->group() == "g1", ok);
    // Only an aborted change fetches the ticket again. The other refusals do not mean that the
    // shown ticket is out of date.
    QCOMPARE(api->calls("getTicket").size(), fetchesBefore + (reloaded ? 1 : 0));
  }

  void changesCheckTheirInputFirst_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("route without group") << "route"
                                         << "Choose the group to route to.";
    QTest::newRow("note of blanks") << "note"
                                    << "Write the note first.";
    QTest::newRow("resolved without resolution") << "resolve"
                                                 << "Write how it was resolved; the tenant will read it.";
    QTest::newRow("no ticket selected") << "unselected"
                                        << "Open a ticket first.";
  }
  void changesCheckTheirInputFirst() {
    QFETCH(QString, operation);
    QFETCH(QString, message);
    load({makeTicket("A")}, 1);
    if (operation != "unselected") {
      open(makeTicket("A"));
    }
    // Counted after the ticket was opened, so that its detail fetch is not mistaken for a call
    // made by the change.
    const size_t calls = api->calls().size();
    QSignalSpy changed(store.get(), &DeskStore::changed);
    std::shared_ptr<test::Collected<ActionOutcome>> outcome;
    if (operation == "route") {
      outcome = collect(store->route("", "ana", ""));
    } else if (operation == "note") {
      outcome = collect(store->addNote(" \n ", false));
    } else if (operation == "resolve") {
      // The note "done" does not stand in for the resolution, and a resolution of blanks counts as
      // none.
      outcome = collect(store->setState(TICKET_STATE_RESOLVED, "done", "  "));
    } else {
      outcome = collect(store->addNote("hello", false));
    }
    drainEvents();
    QCOMPARE(**outcome, (ActionOutcome{false, message, false}));
    QCOMPARE(api->calls().size(), calls);
    // The input is checked before the store turns busy, so a refusal causes no signal.
    QCOMPARE(changed.size(), 0);
    QVERIFY(!store->busy());
  }

  void requestsCarryTrimmedTexts() {
    load({makeTicket("A", TICKET_STATE_NEW, 9)}, 1);
    open(makeTicket("A", TICKET_STATE_NEW, 9));

    // The group is an id and is sent as it is. The check refuses just an empty one, so two blanks
    // reach the server, unlike the texts, which are trimmed.
    store->route("  ", "", "");
    QCOMPARE(api->pending("routeTicket")->request<RouteTicketRequest>().group(), "  ");
    // Each change here must be answered before the next, which would otherwise be refused while
    // the store is busy. Failing it also keeps the ticket at version 9, the one the note expects
    // at the end.
    api->pending("routeTicket")->fail(ApiError(3, "bad group"));
    drainEvents();

    store->setState(TICKET_STATE_IN_PROGRESS, " on it ", "ignored resolution");
    const auto &progress = api->pending("setTicketState")->request<SetTicketStateRequest>();
    // A ticket in progress has no resolution, so the text given for one is not sent.
    QVERIFY(progress.resolution().empty());
    QCOMPARE(progress.note(), "on it");
    QCOMPARE(progress.state(), TICKET_STATE_IN_PROGRESS);
    api->pending("setTicketState")->fail(ApiError(3, "no"));
    drainEvents();

    store->setState(TICKET_STATE_NOT_RESOLVED, "", "  cannot reproduce ");
    QCOMPARE(api->pending("setTicketState")->request<SetTicketStateRequest>().resolution(),
             "cannot reproduce");
    api->pending("setTicketState")->fail(ApiError(3, "no"));
    drainEvents();

    store->addNote("  call back  ", true);
    const auto &note = api->pending("addNote")->request<AddNoteRequest>();
    QCOMPARE(note.text(), "call back");
    QVERIFY(note.internal());
    QCOMPARE(note.expectedversion(), 9);
  }

  void derivedViews() {
    Ticket a = makeTicket("a", TICKET_STATE_NEW);
    a.set_tenantid("n-b");
    a.set_tenantname("beta");
    a.set_group("g1");
    a.set_incidentkey("INC-1");
    Ticket b = makeTicket("b", TICKET_STATE_RESOLVED);
    b.set_tenantid("n-a");
    b.set_tenantname("Alpha");
    b.set_group("g1");
    b.set_incidentkey("INC-1");
    // Same network as the first ticket but spelled Beta; being later in the loaded order, it
    // decides the name.
    Ticket c = makeTicket("c", TICKET_STATE_NEW);
    c.set_tenantid("n-b");
    c.set_tenantname("Beta");
    c.set_incidentkey("INC-1");
    Ticket d = makeTicket("d", TICKET_STATE_NEW);
    d.set_tenantid("n-c");
    Ticket e = makeTicket("e", TICKET_STATE_IN_PROGRESS);
    e.set_tenantid("n-d");
    e.set_tenantname("Alph");
    load({a, b, c, d, e}, 5, {makeGroup("g1", "Field team"), makeGroup("g2", "")});

    // Lower-cased names in code-unit order, a prefix first; the later ticket names the tenant.
    const std::vector<TenantName> tenants = store->tenants();
    QStringList order;
    for (const TenantName &tenant : tenants) {
      order << tenant.id + "=" + tenant.name;
    }
    // Compared as alph, alpha, beta and n-c. The last network's ticket has no name, so its id
    // stands in for one.
    QCOMPARE(order, (QStringList{"n-d=Alph", "n-a=Alpha", "n-b=Beta", "n-c=n-c"}));

    const auto counts = store->groupCounts();
    QCOMPARE(counts.value("g1").value(TICKET_STATE_NEW), 1);
    QCOMPARE(counts.value("g1").value(TICKET_STATE_RESOLVED), 1);
    // The empty key gathers the tickets without a group: c and d are new, e is in progress.
    QCOMPARE(counts.value("").value(TICKET_STATE_NEW), 2);
    QCOMPARE(counts.value("").value(TICKET_STATE_IN_PROGRESS), 1);
    // The entries are g1 and the empty key; g2 exists but has no ticket and gets no entry.
    QCOMPARE(counts.size(), 2);
    QCOMPARE(store->newCount(), 3);

    QCOMPARE(store->groupName(""), QStringLiteral("Not routed"));
    QCOMPARE(store->groupName("g1"), QStringLiteral("Field team"));
    // A group with an empty name and one the store does not know are both shown by their id.
    QCOMPARE(store->groupName("g2"), QStringLiteral("g2"));
    QCOMPARE(store->groupName("g9"), QStringLiteral("g9"));

    // Three tickets share INC-1, but two of them are in n-b, which makes two networks. A ticket
    // without an incident key counts as its own network alone.
    QCOMPARE(store->sameFaultNetworks(a), 2);
    QCOMPARE(store->sameFaultNetworks(d), 1);
  }

  void disposeSilencesEveryLateReply() {
    load(numbered(1000), 1200);
    // Leaves one call of each kind open before disposal: the groups of a reload, filter queries, a
    // detail fetch and a note.
    open(makeTicket("T1"));
    store->reload();
    store->setFilters({.text = "x"});
    store->refreshDetail("T1");
    auto outcome = collect(store->addNote("note", false));
    QSignalSpy changed(store.get(), &DeskStore::changed);

    store->dispose();
    QVERIFY(store->disposed());
    // Disposal lets go of the listeners it had; one that comes later must hear nothing either.
    int listenerCalls = 0;
    connect(store.get(), &DeskStore::changed, this, [&] { ++listenerCalls; });
    api->pending("listGroups")->reply(std::vector<Group>{});
    drainEvents();
    // More than one query is open here, the default filter's and the search's. Replying takes a
    // call off the pending ones, which ends the loop.
    while (const auto call = api->pending("listTickets")) {
      call->reply(page({makeTicket("LATE")}, 1));
    }
    api->pending("getTicket")->reply(makeTicket("T1", TICKET_STATE_RESOLVED, 8));
    // Code 10 would normally have the ticket fetched again; the checks at the end make sure that
    // it does not happen after disposal.
    api->pending("addNote")->fail(ApiError(10, "changed"));
    drainEvents();
    QVERIFY(store->detail());
    QCOMPARE(store->detail()->version(), 1);
    store->applyTicket(makeTicket("PUSHED"));
    store->select(std::nullopt);

    QCOMPARE(changed.size(), 0);
    QCOMPARE(listenerCalls, 0);
    QVERIFY(!store->tickets().contains("LATE"));
    QVERIFY(!store->tickets().contains("PUSHED"));
    QVERIFY(store->serverMatches().isEmpty());
    // Neither the late page, whose total is 1, nor the pushed ticket has touched the count.
    QCOMPARE(store->total(), 1200);
    QVERIFY(!store->loadError());
    QVERIFY(!(**outcome).reloaded);
    QVERIFY(!api->pending("getTicket"));
  }

  // A push that arrived while the reload was on its way is newer than the page, or missing from it.
  void aReloadKeepsWhatWasPushedMeanwhile() {
    load({makeTicket("A", TICKET_STATE_NEW, 1)}, 1);
    store->reload();
    store->applyTicket(makeTicket("A", TICKET_STATE_IN_PROGRESS, 3));
    store->applyTicket(makeTicket("NEW", TICKET_STATE_NEW, 1));
    // The page has A at version 2, behind the pushed 3, and does not know NEW. The pushed A wins
    // in its place, NEW joins the end, and the total becomes 2 + 1 = 3.
    answerReload({makeTicket("A", TICKET_STATE_ACKNOWLEDGED, 2), makeTicket("B")}, 2);

    QCOMPARE(ids(store->all()), (QStringList{"A", "B", "NEW"}));
    QCOMPARE(store->tickets().find("A")->version(), 3);
    QCOMPARE(store->total(), 3);

    // Outside a reload nothing is remembered: the next page decides alone.
    load({makeTicket("A", TICKET_STATE_IN_PROGRESS, 3)}, 1);
    QCOMPARE(ids(store->all()), QStringList{"A"});
  }

  void aDetailFetchNeverReplacesANewerTicket() {
    load({makeTicket("A", TICKET_STATE_NEW, 3)}, 1);
    open(makeTicket("A", TICKET_STATE_NEW, 3));
    store->applyTicket(makeTicket("A", TICKET_STATE_IN_PROGRESS, 6));
    // A lagging server answers the fetch with an older version than the push.
    api->pending("getTicket")->reply(withEvent(makeTicket("A", TICKET_STATE_ACKNOWLEDGED, 5)));
    drainEvents();
    QCOMPARE(store->tickets().find("A")->version(), 6);
    // Version 5 is newer than the detail's 3 but older than the listed 6, so it is taken for the
    // detail and refused for the list.
    QCOMPARE(store->detail()->version(), 5);
  }

  void aDetailReplyAfterTheSelectionChangedIsDropped() {
    load({makeTicket("A")}, 1);
    store->select(QStringLiteral("A"));
    store->select(std::nullopt);
    api->pending("getTicket")->reply(withEvent(makeTicket("A", TICKET_STATE_NEW, 4)));
    drainEvents();
    QCOMPARE(store->detail(), std::nullopt);
    // The reply was newer than the listed copy, yet a dropped reply is dropped as a whole.
    QCOMPARE(store->tickets().find("A")->version(), 1);
  }

  // The result of a change lands in the tickets; the detail shows it only while it is selected.
  void aChangeResultForAnotherTicketLeavesTheDetail() {
    load({makeTicket("A"), makeTicket("B")}, 2);
    open(makeTicket("A"));
    auto outcome = collect(store->addNote("checked", false));
    // Another ticket can be opened while the change to A is still running.
    open(makeTicket("B", TICKET_STATE_NEW, 1));
    api->pending("addNote")->reply(withEvent(makeTicket("A", TICKET_STATE_NEW, 2)));
    drainEvents();
    QCOMPARE(**outcome, (ActionOutcome{true, std::nullopt, false}));
    QCOMPARE(store->detail()->id(), "B");
    QCOMPARE(store->tickets().find("A")->version(), 2);
    QCOMPARE(store->tickets().find("A")->events_size(), 0);
  }

  // The reload's own notification already shows the new page: stale matches of the service are gone
  // and the selected ticket is fetched again.
  void aReloadDropsStaleMatchesAndRefreshesTheDetail() {
    load(numbered(1000), 1200);
    store->setFilters({.text = "x"});
    api->calls("listTickets").back()->reply(page({makeTicket("M1")}, 1));
    drainEvents();
    QVERIFY(store->serverMatches().contains("M1"));
    open(makeTicket("T1"));

    store->reload();
    // Three values: empty if no signal came, true if one arrived while old matches were still
    // there, false if they were gone each time. Connected after reload() has returned, so a signal
    // sent while it starts does not count.
    std::optional<bool> matchesAtNotice;
    connect(store.get(), &DeskStore::changed, this,
            [&] { matchesAtNotice = matchesAtNotice.value_or(false) || !store->serverMatches().isEmpty(); });
    const size_t fetchesBefore = api->calls("getTicket").size();
    api->pending("listGroups")->reply(std::vector<Group>{});
    drainEvents();
    // The newest list request is the reload's page; older filter queries are still unanswered.
    api->calls("listTickets").back()->reply(page(numbered(1000), 1200));
    drainEvents();
    QCOMPARE(matchesAtNotice, std::optional<bool>(false));
    // One fetch more, for the selected T1, since its events are not part of a page.
    QCOMPARE(api->calls("getTicket").size(), fetchesBefore + 1);
    QCOMPARE(api->pending("getTicket")->request<QString>(), QStringLiteral("T1"));
  }

  // No role follows the last reload the desk answered; a desk out of reach says nothing about it.
  void noRoleFollowsTheLastAnsweredReload() {
    const auto reloadFailing = [this](int code) {
      store->reload();
      api->pending("listGroups")->fail(ApiError(code, "refused"));
      drainEvents();
    };
    reloadFailing(7);
    QVERIFY(store->noRole());
    // Out of reach: the earlier finding stands.
    reloadFailing(14);
    QVERIFY(store->noRole());
    // Code 13 comes from a desk that did answer, and not with a refusal of the role, so the flag
    // is cleared.
    reloadFailing(13);
    QVERIFY(!store->noRole());
    reloadFailing(7);
    QVERIFY(store->noRole());
    load({makeTicket("A")}, 1);
    QVERIFY(!store->noRole());
  }

  void replyAfterTheStoreIsGoneIsHarmless() {
    store->reload();
    store->select(QStringLiteral("A"));
    // Both calls are still open when the store goes. The answers below then find no store, and
    // cleanup resets the empty pointer once more without effect.
    store.reset();
    api->pending("listGroups")->reply(std::vector<Group>{});
    api->pending("getTicket")->reply(makeTicket("A"));
    drainEvents();
    // The reload must end there: its next step would ask for the tickets on behalf of a store that
    // no longer exists.
    QVERIFY(!api->pending("listTickets"));
  }
};

QTEST_GUILESS_MAIN(DeskStoreTest)
#include "desk_store_test.moc"
