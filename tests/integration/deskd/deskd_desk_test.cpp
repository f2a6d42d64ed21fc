// The desk service against a real norvale-deskd over TLS: roles, versions, lists, the live watch.
#include "deskd_client.h"
#include "deskd_fixture.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace morvel::care::v1;
using norvale::test::DeskdClient;
using norvale::test::DeskdFixture;

Q_DECLARE_METATYPE(grpc::StatusCode)

class DeskdDeskTest : public QObject {
  Q_OBJECT

  DeskListTicketsResponse list(const DeskListTicketsRequest &request, grpc::Status *status = nullptr) {
    // Lists with the dispatcher's token; callers that expect a refusal pass `status` to see it.
    return client_->listTickets(dispatcher_, request, status);
  }

  // A ticket in this state that no other test has used yet.
  Ticket freshTicket(TicketState state) { return unused_.take(*client_, dispatcher_, state); }

  Ticket get(const std::string &id) { return client_->getTicket(dispatcher_, id); }

private Q_SLOTS:
  // One server, one client and one set of tokens serve all tests of the class. The order matters:
  // the client reads its addresses from the started fixture, and the tokens are issued through the
  // client.
  void initTestCase() {
    QVERIFY2(deskd_.start(), qPrintable(deskd_.error()));
    client_ = std::make_unique<DeskdClient>(deskd_);
    dispatcher_ = client_->token(QStringLiteral("dispatcher"));
    viewer_ = client_->token(QStringLiteral("viewer"));
    noRole_ = client_->token(QStringLiteral("no-role"));
    QVERIFY(!dispatcher_.empty() && !viewer_.empty() && !noRole_.empty());
  }
  // Runs after each test and each data row, so a crash of the server is reported at the test that
  // caused it.
  void cleanup() { QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error())); }
  void cleanupTestCase() { QVERIFY2(deskd_.stop(), qPrintable(deskd_.error())); }

  // UNAUTHENTICATED stands for a caller the server does not know, PERMISSION_DENIED for a known
  // account without a desk role.
  void refusesCallsWithoutDeskAccess_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<grpc::StatusCode>("code");
    QTest::newRow("no token") << QString() << grpc::StatusCode::UNAUTHENTICATED;
    QTest::newRow("unknown token") << QStringLiteral("bogus") << grpc::StatusCode::UNAUTHENTICATED;
    QTest::newRow("no desk role") << QStringLiteral("no-role") << grpc::StatusCode::PERMISSION_DENIED;
  }

  void refusesCallsWithoutDeskAccess() {
    QFETCH(QString, who);
    QFETCH(grpc::StatusCode, code);
    // Only "no-role" stands for a token issued earlier. The other values are sent literally:
    // "bogus" as a bearer token, the empty one as no authorization entry at all.
    const std::string token = who == QLatin1String("no-role") ? noRole_ : who.toStdString();
    auto desk = client_->desk();
    DeskSession session;
    // Every call gets its own context, since grpc does not allow one to be used twice.
    auto a = DeskdClient::context(token);
    QCOMPARE(desk->GetDeskSession(a.get(), GetDeskSessionRequest(), &session).error_code(), code);
    DeskListTicketsResponse tickets;
    auto b = DeskdClient::context(token);
    QCOMPARE(desk->ListTickets(b.get(), DeskListTicketsRequest(), &tickets).error_code(), code);
    auto c = DeskdClient::watchContext(token);
    auto watch = desk->Watch(c.get(), DeskWatchRequest());
    DeskEvent event;
    // A refused stream still opens on the client. The refusal shows as a first read that fails,
    // and its code comes only from Finish().
    QVERIFY(!watch->Read(&event));
    QCOMPARE(watch->Finish().error_code(), code);
  }

  void viewerMayReadButNotChange() {
    const Ticket ticket = freshTicket(TICKET_STATE_IN_PROGRESS);
    auto desk = client_->desk();
    DeskSession session;
    auto a = DeskdClient::context(viewer_);
    QVERIFY(desk->GetDeskSession(a.get(), GetDeskSessionRequest(), &session).ok());
    // The session tells the client that changes are off; the AddNote below shows that the server
    // enforces it as well.
    QVERIFY(!session.canchange());

    AddNoteRequest note;
    note.set_id(ticket.id());
    note.set_text("hello");
    // The version is current and the text valid, so the role is the only ground for refusing.
    note.set_expectedversion(ticket.version());
    Ticket changed;
    auto b = DeskdClient::context(viewer_);
    QCOMPARE(desk->AddNote(b.get(), note, &changed).error_code(), grpc::StatusCode::PERMISSION_DENIED);
    // Read back as the dispatcher: an unchanged version means that the refused note left no trace.
    QCOMPARE(get(ticket.id()).version(), ticket.version());
  }

  void staleVersionChangesNothing() {
    const Ticket ticket = freshTicket(TICKET_STATE_IN_PROGRESS);
    // One version behind, as if someone else had changed the ticket since it was read.
    QCOMPARE(
        client_->setState(dispatcher_, ticket.id(), TICKET_STATE_WAITING_FOR_TENANT, ticket.version() - 1)
            .error_code(),
        grpc::StatusCode::ABORTED);
    const Ticket after = get(ticket.id());
    // Comparing the serialized tickets covers every field at once, the timeline and the times
    // included.
    QCOMPARE(after.SerializeAsString(), ticket.SerializeAsString());
  }

  // Routing a new ticket also acknowledges it: the request names no state, yet the answer carries
  // one.
  void routesNewTicketToAcknowledged() {
    const Ticket ticket = freshTicket(TICKET_STATE_NEW);
    RouteTicketRequest request;
    request.set_id(ticket.id());
    request.set_group("playout");
    request.set_assignee("Priya Raman");
    request.set_note("Encoder alarm at the same time.");
    request.set_expectedversion(ticket.version());
    Ticket routed;
    const auto ctx = DeskdClient::context(dispatcher_);
    const grpc::Status status = client_->desk()->RouteTicket(ctx.get(), request, &routed);
    QVERIFY2(status.ok(), status.error_message().c_str());
    QCOMPARE(routed.state(), TICKET_STATE_ACKNOWLEDGED);
    QCOMPARE(routed.group(), std::string("playout"));
    QCOMPARE(routed.assignee(), std::string("Priya Raman"));
    // One change raises the version by exactly one and adds exactly one timeline event, even
    // though group, assignee, state and note change together.
    QCOMPARE(routed.version(), ticket.version() + 1);
    // Equal seconds are allowed, since the change may fall within the same second as the one
    // before.
    QVERIFY(routed.updatedat().seconds() >= ticket.updatedat().seconds());
    QCOMPARE(routed.events_size(), ticket.events_size() + 1);
    // New events go to the end of the timeline.
    const TicketEvent &event = routed.events(routed.events_size() - 1);
    QVERIFY(event.internal());
    // The event may hold more than the note, so the test only asks that the note is in it.
    QVERIFY(QString::fromStdString(event.text()).contains(QLatin1String("Encoder alarm at the same time.")));
    // What RouteTicket returned must be what the desk has stored, down to the last field.
    QCOMPARE(get(ticket.id()).SerializeAsString(), routed.SerializeAsString());
  }

  void closesTicketWithResolution() {
    const Ticket ticket = freshTicket(TICKET_STATE_WAITING_FOR_TENANT);
    Ticket closed;
    // The resolution is padded with blanks to show that the server trims it before storing.
    QVERIFY(client_
                ->setState(dispatcher_, ticket.id(), TICKET_STATE_RESOLVED, ticket.version(),
                           "  Encoder replaced.  ", &closed)
                .ok());
    QCOMPARE(closed.state(), TICKET_STATE_RESOLVED);
    QCOMPARE(closed.resolution(), std::string("Encoder replaced."));
    // A time that was never set reads as 0 seconds, so this shows that closing filled it in.
    QVERIFY(closed.resolvedat().seconds() > 0);
    QCOMPARE(closed.events(closed.events_size() - 1).state(), TICKET_STATE_RESOLVED);
  }

  // The first word of each change name, up to the hyphen, picks the request that
  // refusesBadChanges() sends; the rest picks what is wrong with it.
  void refusesBadChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<grpc::StatusCode>("code");
    QTest::newRow("route without group")
        << QStringLiteral("route-empty") << grpc::StatusCode::INVALID_ARGUMENT;
    QTest::newRow("route to unknown group")
        << QStringLiteral("route-unknown") << grpc::StatusCode::INVALID_ARGUMENT;
    QTest::newRow("unspecified state")
        << QStringLiteral("state-unspecified") << grpc::StatusCode::INVALID_ARGUMENT;
    // 99 lies outside the enum. proto3 carries such values over the wire, so the server itself has
    // to refuse it.
    QTest::newRow("unknown state") << QStringLiteral("state-99") << grpc::StatusCode::INVALID_ARGUMENT;
    QTest::newRow("final state without resolution")
        << QStringLiteral("state-no-resolution") << grpc::StatusCode::INVALID_ARGUMENT;
    QTest::newRow("blank note") << QStringLiteral("note-blank") << grpc::StatusCode::INVALID_ARGUMENT;
    QTest::newRow("unknown ticket") << QStringLiteral("note-unknown") << grpc::StatusCode::NOT_FOUND;
  }

  void refusesBadChanges() {
    QFETCH(QString, change);
    QFETCH(grpc::StatusCode, code);
    // Every row takes a ticket of its own, so seven rows use up seven acknowledged tickets.
    const Ticket ticket = freshTicket(TICKET_STATE_ACKNOWLEDGED);
    auto desk = client_->desk();
    auto ctx = DeskdClient::context(dispatcher_);
    Ticket out;
    grpc::Status status;
    if (change.startsWith(QLatin1String("route"))) {
      RouteTicketRequest r;
      r.set_id(ticket.id());
      // The group is a blank rather than an empty string: the server must treat both as missing.
      r.set_group(change == QLatin1String("route-empty") ? " " : "no-such-group");
      r.set_expectedversion(ticket.version());
      status = desk->RouteTicket(ctx.get(), r, &out);
    } else if (change.startsWith(QLatin1String("state"))) {
      // "state-no-resolution" asks for a valid final state, so that only the missing resolution is
      // wrong with it. "state-unspecified" falls through to the last case.
      const TicketState state = change == QLatin1String("state-99") ? static_cast<TicketState>(99)
                                : change == QLatin1String("state-no-resolution") ? TICKET_STATE_NOT_RESOLVED
                                                                                 : TICKET_STATE_UNSPECIFIED;
      // The blank resolution counts as none. setState() makes its own context, so `ctx` is not
      // needed on this path.
      status = client_->setState(dispatcher_, ticket.id(), state, ticket.version(), " ");
    } else {
      AddNoteRequest r;
      // Each note has one fault only: the unknown ticket gets a proper text, and the blank note
      // goes to a real ticket.
      r.set_id(change == QLatin1String("note-unknown") ? "T0" : ticket.id());
      r.set_text(change == QLatin1String("note-unknown") ? "text" : " \n ");
      r.set_expectedversion(ticket.version());
      status = desk->AddNote(ctx.get(), r, &out);
    }
    QCOMPARE(status.error_code(), code);
    // A refused change must leave the ticket's version as it was.
    QCOMPARE(get(ticket.id()).version(), ticket.version());
  }

  void listAppliesFiltersLimitAndTotal() {
    grpc::Status status;
    DeskListTicketsRequest all;
    // The desk holds more tickets than this, so the answer is cut at 1000 while total() still
    // counts the rest.
    all.set_limit(1000);
    const auto everything = list(all, &status);
    QVERIFY(status.ok());
    QCOMPARE(everything.tickets_size(), 1000);
    QVERIFY(everything.total() > 1000);

    // Each filter is compared with what the full desk holds.
    const auto check = [&](const DeskListTicketsRequest &request, auto &&matches) {
      DeskListTicketsRequest wide = request;
      wide.set_limit(1000);
      int expected = 0;
      DeskListTicketsRequest unfiltered;
      unfiltered.set_limit(1000);
      // Goes state by state because a single list of 1000 would miss part of the desk. A ticket
      // has one state, so none is counted twice.
      for (TicketState s :
           {TICKET_STATE_NEW, TICKET_STATE_ACKNOWLEDGED, TICKET_STATE_IN_PROGRESS,
            TICKET_STATE_WAITING_FOR_TENANT, TICKET_STATE_RESOLVED, TICKET_STATE_NOT_RESOLVED}) {
        DeskListTicketsRequest one;
        one.add_states(s);
        const DeskListTicketsResponse inState = list(one);
        for (const Ticket &t : inState.tickets()) {
          expected += matches(t) ? 1 : 0;
        }
      }
      const auto response = list(wide);
      QCOMPARE(response.total(), expected);
      // With the right total, this also rules out a filter that finds the right number of wrong
      // tickets.
      for (const Ticket &t : response.tickets()) {
        QVERIFY(matches(t));
      }
      DeskListTicketsRequest limited = request;
      limited.set_limit(3);
      const auto few = list(limited);
      // The limit cuts the tickets but not the total: with 5 matches the answer holds 3 tickets
      // and a total of 5, with 2 matches it holds 2 and a total of 2.
      QCOMPARE(few.tickets_size(), std::min(3, expected));
      QCOMPARE(few.total(), expected);
    };

    // Several states widen the result: a ticket in either of them matches.
    DeskListTicketsRequest byStates;
    byStates.add_states(TICKET_STATE_NEW);
    byStates.add_states(TICKET_STATE_WAITING_FOR_TENANT);
    check(byStates, [](const Ticket &t) {
      return t.state() == TICKET_STATE_NEW || t.state() == TICKET_STATE_WAITING_FOR_TENANT;
    });
    // Different filters narrow it: a ticket has to satisfy both the tenant and the group.
    DeskListTicketsRequest byTenantAndGroup;
    byTenantAndGroup.set_tenantid("net-kestrel");
    byTenantAndGroup.set_group("playout");
    check(byTenantAndGroup,
          [](const Ticket &t) { return t.tenantid() == "net-kestrel" && t.group() == "playout"; });
    DeskListTicketsRequest byQuery;
    // Blanks around the query and its case must not matter, so this has to find the same tickets
    // as "sport one".
    byQuery.set_query("  SPORT one ");
    check(byQuery, [](const Ticket &t) {
      const auto has = [](const std::string &text) {
        return QString::fromStdString(text).toLower().contains(QLatin1String("sport one"));
      };
      return has(t.id()) || has(t.subject()) || has(t.channelname()) || has(t.channelid()) ||
             has(t.tenantname()) || has(t.tenantid());
    });
    DeskListTicketsRequest byNumber;
    // A query of digits is also looked for in the channel number as decimal text, so channels 12,
    // 112 and 120 all match.
    byNumber.set_query("12");
    check(byNumber, [](const Ticket &t) {
      const auto has = [](const std::string &text) { return text.find("12") != std::string::npos; };
      return has(t.id()) || has(t.subject()) || has(t.channelname()) || has(t.channelid()) ||
             has(std::to_string(t.channelnumber())) || has(t.tenantname()) || has(t.tenantid());
    });

    DeskListTicketsRequest negative;
    // A negative limit is an error, not another way of asking for no limit.
    negative.set_limit(-1);
    list(negative, &status);
    QCOMPARE(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  }

  void listsGroupsInDisplayOrder() {
    ListGroupsResponse groups;
    const auto ctx = DeskdClient::context(dispatcher_);
    QVERIFY(client_->desk()->ListGroups(ctx.get(), ListGroupsRequest(), &groups).ok());
    QVERIFY(groups.groups_size() >= 8);
    // The order is part of the contract: this group comes first.
    QCOMPARE(groups.groups(0).id(), std::string("first-line"));
    // At least one group has an empty name, so a client has to cope with groups it can only show
    // by id.
    QVERIFY(std::any_of(groups.groups().begin(), groups.groups().end(),
                        [](const Group &g) { return g.name().empty(); }));
  }

  void watchStartsWithResyncThenPushesChanges() {
    auto desk = client_->desk();
    const auto context = DeskdClient::watchContext(dispatcher_);
    auto watch = desk->Watch(context.get(), DeskWatchRequest());
    DeskEvent event;
    // Reading the first event before making a change proves that the watch is open, so the change
    // cannot slip by ahead of it.
    QVERIFY(watch->Read(&event));
    QCOMPARE(event.kind_case(), DeskEvent::kResync);

    // Taking a ticket only lists and reads, so it causes no event of its own and the next one must
    // be the note's.
    const Ticket ticket = freshTicket(TICKET_STATE_IN_PROGRESS);
    AddNoteRequest note;
    note.set_id(ticket.id());
    note.set_text("Checked the mux.");
    note.set_internal(true);
    note.set_expectedversion(ticket.version());
    Ticket changed;
    auto ctx = DeskdClient::context(dispatcher_);
    QVERIFY(desk->AddNote(ctx.get(), note, &changed).ok());

    QVERIFY(watch->Read(&event));
    QCOMPARE(event.kind_case(), DeskEvent::kTicket);
    // The event carries the whole ticket, the same one that AddNote returned, so a watcher need
    // not fetch it.
    QCOMPARE(event.ticket().SerializeAsString(), changed.SerializeAsString());
    // The watch would otherwise stay open. After the cancel the remaining events are read off
    // before Finish(), whose status is ignored because a cancelled call does not end with OK.
    context->TryCancel();
    while (watch->Read(&event)) {
    }
    watch->Finish();
  }

  void concurrentChangesOfOneVersionHaveOneWinner() {
    const Ticket ticket = freshTicket(TICKET_STATE_IN_PROGRESS);
    constexpr int kClients = 8;
    std::atomic<int> applied{0};
    std::atomic<int> aborted{0};
    std::vector<std::thread> racers;
    std::vector<std::unique_ptr<DeskdClient>> clients;
    // All clients exist before the first thread starts, so the vector no longer grows while the
    // racers read from it.
    for (int i = 0; i < kClients; ++i) {
      clients.push_back(std::make_unique<DeskdClient>(deskd_));
    }
    for (int i = 0; i < kClients; ++i) {
      // `i` is captured by value because the loop goes on changing it. Everything else is shared
      // by reference, which holds because the threads are joined before any of it goes away.
      racers.emplace_back([&, i] {
        AddNoteRequest note;
        note.set_id(ticket.id());
        note.set_text("racer " + std::to_string(i));
        // All racers send the same version, so whoever comes first makes it stale for the others.
        note.set_expectedversion(ticket.version());
        Ticket out;
        const auto ctx = DeskdClient::context(dispatcher_);
        const grpc::Status status = clients[static_cast<size_t>(i)]->desk()->AddNote(ctx.get(), note, &out);
        // The racers only count and leave the checks to the test's thread. Any other status adds
        // to neither counter and so makes the comparisons below fail.
        if (status.ok()) {
          ++applied;
        } else if (status.error_code() == grpc::StatusCode::ABORTED) {
          ++aborted;
        }
      });
    }
    for (auto &racer : racers) {
      racer.join();
    }
    // Of eight racers one is applied and seven are aborted.
    QCOMPARE(applied.load(), 1);
    QCOMPARE(aborted.load(), kClients - 1);
    const Ticket after = get(ticket.id());
    // One step and one event, so no losing note got in along the way.
    QCOMPARE(after.version(), ticket.version() + 1);
    QCOMPARE(after.events_size(), ticket.events_size() + 1);
  }

  void updateHintsReachEveryResponse() {
    // Three thresholds at once: 12 is the latest build, 11 the minimum, and builds below 10 are
    // refused.
    QVERIFY(deskd_.hints({QStringLiteral("--latest"), QStringLiteral("1.1.0+12"), QStringLiteral("--minimum"),
                          QStringLiteral("11"), QStringLiteral("--refuse-below"), QStringLiteral("10"),
                          QStringLiteral("--refusal"), QStringLiteral("Please update")}));
    auto desk = client_->desk();
    DeskSession session;
    auto current = DeskdClient::context(dispatcher_);
    // Build 10 is below the minimum but not below 10, so the call is served and merely carries the
    // hints.
    current->AddMetadata("x-morvel-app", "norvale/1.0.0+10");
    QVERIFY(desk->GetDeskSession(current.get(), GetDeskSessionRequest(), &session).ok());
    const auto &headers = current->GetServerInitialMetadata();
    // Metadata values are not zero-terminated, so the strings are built with a length.
    QCOMPARE(std::string(headers.find("x-morvel-app-latest")->second.data(), 8), std::string("1.1.0+12"));
    QCOMPARE(std::string(headers.find("x-morvel-app-minimum")->second.data(), 2), std::string("11"));

    auto outdated = DeskdClient::context(dispatcher_);
    // Build 9 is below 10, so the call fails with a message that starts with the prefix clients
    // look for.
    outdated->AddMetadata("x-morvel-app", "norvale/1.0.0+9");
    const grpc::Status refused = desk->GetDeskSession(outdated.get(), GetDeskSessionRequest(), &session);
    QCOMPARE(refused.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
    QCOMPARE(refused.error_message(), std::string("app-update-required: Please update"));

    // Clears the hints on the shared server so that they do not reach later tests. The same build
    // 9 is then served again.
    QVERIFY(deskd_.hints({}));
    auto cleared = DeskdClient::context(dispatcher_);
    cleared->AddMetadata("x-morvel-app", "norvale/1.0.0+9");
    QVERIFY(desk->GetDeskSession(cleared.get(), GetDeskSessionRequest(), &session).ok());
    QVERIFY(cleared->GetServerInitialMetadata().count("x-morvel-app-latest") == 0);
  }

  // Last: it stops the shared server. SIGTERM ends the open watches and the server stops by itself.
  void stopsCleanlyWhileWatchesAreOpen() {
    auto desk = client_->desk();
    // A context must outlive the reader that uses it, so both are kept for the whole test.
    std::vector<std::unique_ptr<grpc::ClientContext>> contexts;
    std::vector<std::unique_ptr<grpc::ClientReader<DeskEvent>>> watches;
    for (int i = 0; i < 3; ++i) {
      contexts.push_back(DeskdClient::watchContext(dispatcher_));
      watches.push_back(desk->Watch(contexts.back().get(), DeskWatchRequest()));
      DeskEvent first;
      // Waits until the server has really begun each watch; otherwise it might stop before the
      // watches were open.
      QVERIFY(watches.back()->Read(&first));
    }
    // Three open streams must not keep the server from stopping.
    QVERIFY2(deskd_.stop(), qPrintable(deskd_.error()));
    for (auto &watch : watches) {
      DeskEvent event;
      // Events sent before the stop may still be on their way, so they are read off first.
      while (watch->Read(&event)) {
      }
      // The server broke the stream off, and the client must be able to tell this from a normal
      // end.
      QVERIFY(!watch->Finish().ok());
    }
  }

private:
  // Declared before client_, which refers to it, so that it is destroyed after the client.
  DeskdFixture deskd_;
  std::unique_ptr<DeskdClient> client_;
  std::string dispatcher_;
  std::string viewer_;
  std::string noRole_;
  // Shared by all tests of the class, so a ticket that one test has changed is never handed to
  // another.
  norvale::test::UnusedTickets unused_;
};

// Qt Test runs the slots in the order of their declaration, which is what keeps the stopping test
// last.
QTEST_GUILESS_MAIN(DeskdDeskTest)
#include "deskd_desk_test.moc"
