// GrpcDeskApi over real TLS against a small in-test server: the channel settings, every operation,
// tokens, deadlines, the expired callback, and a connection renewed for its age.
#include "channel_test_support.h"

#include "desk/api/care_channel.h"
#include "patience.h"
#include "tcp_relay.h"

#include <QTest>

#include <memory>

using namespace norvale;
using namespace norvale::test;
using namespace morvel::care::v1;

// Each test drives GrpcDeskApi calls over TLS on loopback and then reads back what the
// TestDeskServer recorded: method, headers, authority, peer and deadline. A test first scripts the
// server's behaviour, where the default answers won't do, then builds its api, sets a token and
// makes its calls. Calls are awaited for their reply or for the ApiError they fail with, whose
// code is the gRPC status number. The later tests leave calls running while the api is closed or
// released, to tell what ends with the api and what goes on by itself.
class DeskApiChannelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDeskServer> server;

  // Dials the port of the server held at that moment, so the server must be in place first. Tests
  // shorten the deadline or the connection age here to see their effect within milliseconds.
  std::shared_ptr<GrpcDeskApi> api(std::function<void()> onExpired = {},
                                   std::chrono::milliseconds deadline = kDeskCallDeadline,
                                   const ChannelSettings &settings = {}) {
    return std::make_shared<GrpcDeskApi>(createServiceChannel(deskAt(server->port()), pkiCa(), settings),
                                         std::move(onExpired), deadline);
  }

private Q_SLOTS:
  // Qt Test runs this before each test function and each data row, so no script or recorded call
  // carries over; checks on the whole of seen() depend on that.
  void init() { server = std::make_unique<TestDeskServer>(pkiFile("desk.crt"), pkiFile("desk.key")); }
  void cleanup() { server.reset(); }

  void everyOperationReachesTheServer() {
    // Built from the CA and the endpoint rather than through api(), so the deadline, user agent
    // and authority checked below are those this constructor sets up without help.
    auto desk = std::make_shared<GrpcDeskApi>(pkiCa(), deskAt(server->port()), [] {});
    desk->setToken(QStringLiteral("tok-1"));

    const DeskSession session = await(desk->getDeskSession());
    QCOMPARE(session.person(), "Dana Dispatcher");

    DeskListTicketsRequest query;
    // Far above the three tickets expected, so the limit cuts nothing off and the list size and
    // the total agree.
    query.set_limit(1000);
    const DeskListTicketsResponse list = await(desk->listTickets(query));
    QCOMPARE(list.tickets_size(), 3);
    QCOMPARE(list.total(), 3);

    QCOMPARE(await(desk->getTicket(QStringLiteral("T42"))).id(), "T42");
    const std::vector<Group> groups = await(desk->listGroups());
    QCOMPARE(groups.size(), size_t(3));
    QCOMPARE(groups[1].id(), "network");

    RouteTicketRequest route;
    route.set_id("T1");
    route.set_group("network");
    route.set_assignee("kim");
    // The request names version 4 and the routed ticket comes back as version 5, which shows that
    // the field reached the server.
    route.set_expectedversion(4);
    const Ticket routed = await(desk->routeTicket(route));
    QCOMPARE(routed.group(), "network");
    QCOMPARE(routed.version(), 5);

    SetTicketStateRequest state;
    state.set_id("T1");
    state.set_state(TICKET_STATE_RESOLVED);
    state.set_resolution("Replaced the amplifier.");
    QCOMPARE(await(desk->setTicketState(state)).resolution(), "Replaced the amplifier.");

    AddNoteRequest note;
    note.set_id("T1");
    note.set_text("Called the caretaker.");
    note.set_internal(true);
    QCOMPARE(await(desk->addNote(note)).events(0).text(), "Called the caretaker.");

    // Listed in the order of the calls above and compared as a whole, so a missing, repeated or
    // additional call fails the test; a new operation needs its entry here.
    const std::vector<std::string> expected{"GetDeskSession", "ListTickets",    "GetTicket", "ListGroups",
                                            "RouteTicket",    "SetTicketState", "AddNote"};
    std::vector<std::string> methods;
    // The server sees a deadline as time left, not as the exact 20 s, hence the window of a second
    // either way.
    for (const SeenCall &call : server->seen()) {
      methods.push_back(call.method);
      QCOMPARE(call.header("authorization"), "Bearer tok-1");
      // Unary calls carry the 20 s deadline (as grpc-timeout on the wire).
      QVERIFY(call.deadline && *call.deadline > std::chrono::seconds(19) &&
              *call.deadline <= std::chrono::seconds(21));
    }
    QCOMPARE(methods, expected);

    // Every call carries our user agent in front of grpc's own.
    const std::string userAgent = server->lastSeen("AddNote").header("user-agent");
    // The space is part of the check: without it a version ending in 1 would also match one ending
    // in 10.
    QVERIFY2(QString::fromStdString(userAgent).startsWith(channelUserAgent() + QLatin1Char(' ')),
             userAgent.c_str());
    qInfo("user-agent as the server sees it: %s", userAgent.c_str());
    QCOMPARE(server->lastSeen("AddNote").authority, "desk.norvale.test");
  }

  // One api serves all three steps, with no token, then a token, then none again, so a token fixed
  // at construction or at the first call would show in the headers.
  void tokenIsReadAtEveryCallStart() {
    auto desk = api();
    await(desk->getDeskSession());
    QVERIFY(!server->lastSeen("GetDeskSession").has("authorization"));
    desk->setToken(QStringLiteral("later"));
    await(desk->getDeskSession());
    QCOMPARE(server->lastSeen("GetDeskSession").header("authorization"), "Bearer later");
    desk->setToken(std::nullopt);
    auto watch = desk->watch();
    // Waiting for the first event makes sure the server has recorded the Watch call before its
    // headers are read.
    QVERIFY(await(watch->next()).has_value());
    QVERIFY(!server->lastSeen("Watch").has("authorization"));
  }

  void expiredCallbackOnlyForTokenedUnaryCalls() {
    server->setScript({.code = grpc::StatusCode::UNAUTHENTICATED, .message = "token lapsed"});
    int expired = 0;
    auto desk = api([&expired] { ++expired; });

    // Without a token the same status 16 (UNAUTHENTICATED) still fails the call, but there is no
    // session to expire, so the counter stays at 0.
    std::optional<ApiError> error = failureOf(desk->listGroups());
    QVERIFY(error);
    QCOMPARE(error->code(), 16);
    QCOMPARE(expired, 0);

    desk->setToken(QStringLiteral("tok"));
    error = failureOf(desk->getTicket(QStringLiteral("T1")));
    QVERIFY(error);
    QCOMPARE(error->code(), 16);
    QCOMPARE(error->message(), QStringLiteral("token lapsed"));
    QCOMPARE(expired, 1);

    // The watch reports 16 as its error and leaves the session to its consumer.
    auto watch = desk->watch();
    // Events may come before the error, so the loop reads on until next() throws; an empty result
    // would be a normal end and fails the test.
    while (true) {
      try {
        if (!await(watch->next())) {
          QFAIL("the watch ended without its error");
        }
      } catch (const ApiError &watchError) {
        QCOMPARE(watchError.code(), 16);
        break;
      }
    }
    QCOMPARE(expired, 1);

    // Other refusals never end the session.
    server->setScript({.code = grpc::StatusCode::PERMISSION_DENIED, .message = "no desk role"});
    // The token is still set, so the status code alone, 7 (PERMISSION_DENIED) in place of 16,
    // keeps the counter at 1.
    error = failureOf(desk->getDeskSession());
    QCOMPARE(error->code(), 7);
    QCOMPARE(expired, 1);
  }

  void unaryCallsHaveADeadlineAndTheWatchHasNone() {
    // The 400 ms pause is twice the 200 ms deadline given to the api, so a watch under the same
    // deadline would fail with 4 (DEADLINE_EXCEEDED) before its events were through.
    server->setScript({.neverAnswer = true, .watchEvents = 2, .watchPause = std::chrono::milliseconds(400)});
    auto desk = api({}, std::chrono::milliseconds(200));
    desk->setToken(QStringLiteral("tok"));
    const std::optional<ApiError> error = failureOf(desk->getDeskSession());
    QVERIFY(error);
    QCOMPARE(error->code(), 4);
    QCOMPARE(error->message(), QStringLiteral("Deadline Exceeded"));

    // Both events come later than a unary call may take, and the stream then ends normally.
    auto watch = desk->watch();
    QVERIFY(await(watch->next()).has_value());
    QVERIFY(await(watch->next()).has_value());
    QVERIFY(!await(watch->next()).has_value());
    QVERIFY(!server->lastSeen("Watch").deadline);
  }

  void refusedServers_data() {
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("listening");
    // Bare file names, because the temporary directory that holds them exists only once the test
    // body runs.
    QTest::newRow("certificate of another CA") << "foreign.crt"
                                               << "foreign.key" << true;
    QTest::newRow("certificate without the TLS name")
        << pkiFile("updates.crt") << pkiFile("updates.key") << true;
    // Uses the desk's own certificate, so the missing listener is the one thing that can fail this
    // row.
    QTest::newRow("nothing listening") << pkiFile("desk.crt") << pkiFile("desk.key") << false;
  }
  void refusedServers() {
    QFETCH(QString, certificate);
    QFETCH(QString, key);
    QFETCH(bool, listening);
    QTemporaryDir dir;
    // Made for every row, though one row uses it, so all rows need openssl on the path. The
    // certificate carries the desk's TLS name, which leaves its CA as the reason for refusal.
    QVERIFY(makeForeignCertificate(dir));
    auto path = [&dir](const QString &file) { return file.startsWith('/') ? file : dir.filePath(file); };
    server = std::make_unique<TestDeskServer>(path(certificate), path(key));
    // Read before the reset below, which leaves no server to ask for its port.
    const int port = server->port();
    if (!listening) {
      server.reset();
    }
    auto desk = std::make_shared<GrpcDeskApi>(pkiCa(), deskAt(port), [] {});
    const std::optional<ApiError> error = failureOf(desk->getDeskSession());
    QVERIFY(error);
    QCOMPARE(error->code(), 14);
    // Only the frame of the message is compared, so the cause inside the parentheses may differ
    // between the rows.
    QVERIFY2(error->message().startsWith(QStringLiteral("Cannot reach the server (")),
             qPrintable(error->message()));
    QVERIFY(error->message().endsWith(QStringLiteral(").")));
    if (listening) {
      // The handshake failed before a call could reach the server. Without a listener the pointer
      // is null, hence the condition.
      QVERIFY(server->seen().empty());
    }
  }

  void theTlsNameIsCheckedNotTheHost() {
    // The desk certificate names desk.norvale.test only; 127.0.0.1 is just where we dial.
    auto wrongName =
        std::make_shared<GrpcDeskApi>(pkiCa(), deskAt(server->port(), "keyvane.norvale.test"), [] {});
    QCOMPARE(failureCodeOf(wrongName->getDeskSession()), 14);
    auto rightName = std::make_shared<GrpcDeskApi>(pkiCa(), deskAt(server->port()), [] {});
    QVERIFY(!failureOf(rightName->getDeskSession()));
  }

  void oldConnectionIsReplacedWhileItsCallsFinish() {
    // Six events 100 ms apart keep the watch open for at least 500 ms, well past the connection
    // age of 250 ms set below.
    server->setScript({.watchEvents = 6, .watchPause = std::chrono::milliseconds(100)});
    ChannelSettings settings;
    settings.maxConnectionAge = std::chrono::milliseconds(250);
    auto desk = api({}, kDeskCallDeadline, settings);

    await(desk->getDeskSession());
    const std::string firstPeer = server->lastSeen("GetDeskSession").peer;
    auto watch = desk->watch();
    QVERIFY(await(watch->next()).has_value());
    // The peer includes the client's port, so equal peers mean one shared connection. This holds
    // only while the connection is younger than 250 ms.
    QCOMPARE(server->lastSeen("Watch").peer, firstPeer);

    // Takes the connection past its 250 ms but ends some 200 ms before the watch does, so the next
    // call meets an old connection that is still in use.
    QTest::qWait(300);
    await(desk->getDeskSession());
    QVERIFY(server->lastSeen("GetDeskSession").peer != firstPeer);

    // The watch goes on on its old connection to its normal end.
    int events = 1;
    // The count starts at 1 for the event already taken above, so five more make the six scripted.
    while (await(watch->next())) {
      ++events;
    }
    QCOMPARE(events, 6);
  }

  void closeStopsNewCalls() {
    server->setScript({.neverAnswer = true});
    // The full deadline: only the close can end the running call in the time of this test.
    auto desk = api();
    QCoro::Task<DeskSession> running = desk->getDeskSession();
    // The call must have reached the server before the close; otherwise the test would not show a
    // running call being cancelled.
    QTRY_VERIFY_WITH_TIMEOUT(!server->seen().empty(), kPatienceMs);
    desk->close();
    // A call after close fails at once; the one running was cancelled by the close.
    const std::optional<ApiError> after = failureOf(desk->listGroups());
    QCOMPARE(after->code(), 14);
    auto watch = desk->watch();
    // A watch opened after the close is still handed out and reports 14 (UNAVAILABLE) on its first
    // next(), while the call cut off by the close ends with 1 (CANCELLED).
    QCOMPARE(failureCodeOf(watch->next()), 14);
    QCOMPARE(failureCodeOf(std::move(running)), 1);
  }

  // A closed session lets go of its connection at once, not after the idle time or the deadline.
  void closeCancelsRunningCallsAndEndsTheConnection() {
    server->setScript(
        {.neverAnswer = true, .watchPause = std::chrono::milliseconds(5), .watchEndless = true});
    // The relay stands between client and server to count connections, which the server's record
    // of calls does not show. TLS still checks the desk's name, as the authority stays the same.
    TcpRelay relay(static_cast<quint16>(server->port()));
    auto desk = std::make_shared<GrpcDeskApi>(createServiceChannel(deskAt(relay.port()), pkiCa()), [] {});
    desk->setToken(QStringLiteral("tok"));
    QCoro::Task<DeskSession> running = desk->getDeskSession();
    auto watch = desk->watch();
    // The unary call and the watch share one connection; both waits must pass before the close, so
    // that there is something to end.
    QTRY_COMPARE_WITH_TIMEOUT(relay.open(), 1, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(server->watchesOpen(), 1, kPatienceMs);

    desk->close();
    QCOMPARE(failureCodeOf(std::move(running)), 1);
    QCOMPARE(endCodeOf(*watch), 1);
    // The watch's consumer lets go of the stream, as the live watch does when it stops.
    watch.reset();
    QTRY_COMPARE_WITH_TIMEOUT(relay.open(), 0, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(server->watchesOpen(), 0, kPatienceMs);
    // Still 1 at the end: nothing dialled again after the close.
    QCOMPARE(relay.accepted(), 1);
  }

  // A 16 that answers a call of a closed api belongs to a session that is over: it ends nothing.
  void aClosedApiReportsNoExpiry() {
    server->setScript(
        {.code = grpc::StatusCode::UNAUTHENTICATED, .message = "token lapsed", .holdAnswers = true});
    int expired = 0;
    auto desk = api([&expired] { ++expired; });
    desk->setToken(QStringLiteral("tok"));
    QCoro::Task<DeskSession> running = desk->getDeskSession();
    QTRY_VERIFY_WITH_TIMEOUT(!server->seen().empty(), kPatienceMs);
    desk->close();
    // Released only after the close, so the held 16 cannot arrive while the api is still open and
    // count as an expiry.
    server->releaseAnswers();
    // Only the failure matters here; its code is left open.
    QVERIFY(failureOf(std::move(running)));
    QCOMPARE(expired, 0);
  }

  void callsOutliveTheirApi() {
    server->setScript(
        {.neverAnswer = true, .watchPause = std::chrono::milliseconds(5), .watchEndless = true});
    int expired = 0;
    auto desk = api([&expired] { ++expired; }, std::chrono::milliseconds(200));
    desk->setToken(QStringLiteral("tok"));
    QCoro::Task<DeskSession> running = desk->getDeskSession();
    auto watch = desk->watch();
    // Unlike close(), letting go of the api cancels nothing: the running call ends with 4 from its
    // 200 ms deadline, not with 1.
    desk.reset();
    // The call ends as its deadline says, on its own state; the watch goes on until cancelled.
    QCOMPARE(failureCodeOf(std::move(running)), 4);
    watch->cancel();
    QCOMPARE(failureCodeOf(watch->next()), 1);
    QCOMPARE(expired, 0);
  }
};

// Runs on a QCoreApplication: the waits need an event loop, but no display.
QTEST_GUILESS_MAIN(DeskApiChannelTest)
#include "desk_api_channel_test.moc"
