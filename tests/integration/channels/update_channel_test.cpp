// The app header and the update hints over real TLS: what reaches the server while an updater is
// installed, and which hints of response headers, trailers and refusals reach the updater.
#include "channel_test_support.h"
#include "patience.h"
#include "test_printers.h"

#include "update/installed_updater.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <memory>

using namespace norvale;
using namespace norvale::test;

namespace {

// Records every noteSignals call and the thread it came on.
class RecordingUpdater : public UpdateSignalSink {
public:
  // Kept in order of arrival, one entry per call, so the tests check both how the hints are
  // grouped and their order.
  std::vector<ServerSignals> noted;
  // Stays true once a single call came on another thread, so one check at the end of a test covers
  // them all.
  bool offUiThread = false;

  void noteSignals(const ServerSignals &serverSignals) override {
    // The thread that the QCoreApplication object lives on counts as the UI thread here.
    offUiThread = offUiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    noted.push_back(serverSignals);
  }
};

// These three helpers each fill one field of ServerSignals, in the order latest build, minimum
// build, refusal text. A version such as "1.1.0+12" is expected as its build number alone, 12.
ServerSignals latest(int build) {
  return ServerSignals{build, std::nullopt, std::nullopt};
}
ServerSignals minimum(int build) {
  return ServerSignals{std::nullopt, build, std::nullopt};
}
ServerSignals refusal(const QString &text) {
  return ServerSignals{std::nullopt, std::nullopt, text};
}

} // namespace

// Lets the type travel through QTest's data columns and QFETCH, which store values by metatype.
Q_DECLARE_METATYPE(std::vector<ServerSignals>)
Q_DECLARE_METATYPE(grpc::StatusCode)

class UpdateChannelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDeskServer> server;
  // The test's own strong reference. theChannelHoldsTheUpdaterWeakly relies on it being the last
  // one once the updater is uninstalled.
  std::shared_ptr<RecordingUpdater> updater;

  // Reads the port of the current server, so it may be called only after init().
  std::shared_ptr<GrpcDeskApi> api() {
    return std::make_shared<GrpcDeskApi>(pkiCa(), deskAt(server->port()), [] {});
  }

  // Lets the posted deliveries run.
  static void settle() {
    // Hints reach the updater through the event loop of this thread. A test that compares `noted`
    // without settling first could look before they arrive.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

private Q_SLOTS:
  // Runs before each test and each data row, so no recorded hint or call carries over from one to
  // the next.
  void init() {
    server = std::make_unique<TestDeskServer>(pkiFile("desk.crt"), pkiFile("desk.key"));
    updater = std::make_shared<RecordingUpdater>();
    InstalledUpdater::install(updater);
  }
  void cleanup() {
    // The pointer is null after theChannelHoldsTheUpdaterWeakly, which has uninstalled and dropped
    // its updater by itself.
    if (updater) {
      InstalledUpdater::uninstall(updater.get());
    }
    server.reset();
  }

  // Each row scripts the end of one unary call and lists the expected deliveries in order. An
  // empty header or trailer column means that it is not sent.
  void hintsReachTheUpdater_data() {
    QTest::addColumn<grpc::StatusCode>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("headerLatest");
    QTest::addColumn<QString>("trailerMinimum");
    QTest::addColumn<std::vector<ServerSignals>>("expected");
    QTest::newRow("latest in the headers") << grpc::StatusCode::OK << ""
                                           << "1.1.0+12"
                                           << "" << std::vector<ServerSignals>{latest(12)};
    // The blanks around the number must not matter: " 11 " still counts as build 11.
    QTest::newRow("minimum in the trailers") << grpc::StatusCode::OK << ""
                                             << ""
                                             << " 11 " << std::vector<ServerSignals>{minimum(11)};
    // Headers and trailers arrive separately, so two deliveries are expected rather than one
    // merged entry.
    QTest::newRow("both") << grpc::StatusCode::OK << ""
                          << "1.1.0+12"
                          << "11" << std::vector<ServerSignals>{latest(12), minimum(11)};
    // The updater gets the refusal without its "app-update-required: " prefix, after the hint that
    // came ahead in the headers.
    QTest::newRow("refusal after headers with a hint")
        << grpc::StatusCode::FAILED_PRECONDITION << "app-update-required: Please update"
        << "1.1.0+12"
        << "" << std::vector<ServerSignals>{latest(12), refusal("Please update")};
    // The minimum and the refusal both arrive with the end of the call, so they make up one entry
    // with two fields set.
    QTest::newRow("refusal with a hint in the same trailers")
        << grpc::StatusCode::FAILED_PRECONDITION << "app-update-required: Please update"
        << ""
        << "11" << std::vector<ServerSignals>{{std::nullopt, 11, "Please update"}};
    // grpc percent-encodes the message on the wire and decodes it once: the text arrives as sent.
    QTest::newRow("refusal with escapes and non-ASCII text")
        << grpc::StatusCode::FAILED_PRECONDITION << QStringLiteral("app-update-required: 100%25 für Sie")
        << ""
        << "" << std::vector<ServerSignals>{refusal(QStringLiteral("100%25 für Sie"))};
    // The code is the same as for a refusal, but the prefix is missing: the caller gets an
    // ordinary error and the updater nothing.
    QTest::newRow("other status 9") << grpc::StatusCode::FAILED_PRECONDITION << "finish your set-up"
                                    << ""
                                    << "" << std::vector<ServerSignals>{};
    QTest::newRow("no hints") << grpc::StatusCode::OK << ""
                              << ""
                              << "" << std::vector<ServerSignals>{};
  }
  void hintsReachTheUpdater() {
    QFETCH(grpc::StatusCode, code);
    QFETCH(QString, message);
    QFETCH(QString, headerLatest);
    QFETCH(QString, trailerMinimum);
    QFETCH(std::vector<ServerSignals>, expected);
    ServerScript script{.code = code, .message = message.toStdString()};
    if (!headerLatest.isEmpty()) {
      script.headers["x-morvel-app-latest"] = headerLatest.toStdString();
    }
    if (!trailerMinimum.isEmpty()) {
      script.trailers["x-morvel-app-minimum"] = trailerMinimum.toStdString();
    }
    server->setScript(script);
    auto desk = api();
    const std::optional<ApiError> error = failureOf(desk->getDeskSession());
    // The hints are extra: whether the caller sees an error depends on the status code alone.
    QCOMPARE(error.has_value(), code != grpc::StatusCode::OK);
    settle();
    QCOMPARE(updater->noted, expected);
    QVERIFY(!updater->offUiThread);
    QCOMPARE(server->lastSeen("GetDeskSession").header("x-morvel-app"), "norvale/1.0.0+10");
  }

  void watchHintsReachTheUpdater() {
    // Without watchEndless the stream ends by itself after two events, and only then do the
    // trailers come.
    server->setScript({.headers = {{"x-morvel-app-latest", "1.2.0+14"}},
                       .trailers = {{"x-morvel-app-minimum", "12"}},
                       .watchEvents = 2});
    auto desk = api();
    auto watch = desk->watch();
    // Reads up to the empty result that marks the end of the stream.
    while (await(watch->next())) {
    }
    settle();
    // On a stream grpc may hand over the trailers before the headers; the updater takes either order.
    std::vector<ServerSignals> noted = updater->noted;
    // Puts the latest build first when the minimum came first, so that one comparison serves both
    // orders.
    if (noted.size() == 2 && noted[0].minimumBuild) {
      std::swap(noted[0], noted[1]);
    }
    QCOMPARE(noted, (std::vector<ServerSignals>{latest(14), minimum(12)}));
    QCOMPARE(server->lastSeen("Watch").header("x-morvel-app"), "norvale/1.0.0+10");
  }

  void withoutAnUpdaterNoHeaderAndNoSignals() {
    // The recorder itself stays alive, so the test can still check that nothing was delivered to
    // it.
    InstalledUpdater::uninstall(updater.get());
    server->setScript({.headers = {{"x-morvel-app-latest", "1.1.0+12"}}});
    auto desk = api();
    await(desk->getDeskSession());
    settle();
    QVERIFY(!server->lastSeen("GetDeskSession").has("x-morvel-app"));
    QVERIFY(updater->noted.empty());

    // The same channel tags calls again once an updater is installed.
    InstalledUpdater::install(updater);
    await(desk->getDeskSession());
    settle();
    QCOMPARE(server->lastSeen("GetDeskSession").header("x-morvel-app"), "norvale/1.0.0+10");
    // Exactly one entry: the hint of the first call was dropped, not kept for the next updater.
    QCOMPARE(updater->noted, std::vector<ServerSignals>{latest(12)});
  }

  // The channel never owns the updater: an updater let go of while a call runs is gone at once, on
  // the UI thread, and hears nothing of that call.
  void theChannelHoldsTheUpdaterWeakly() {
    server->setScript({.headers = {{"x-morvel-app-latest", "1.1.0+12"}},
                       .trailers = {{"x-morvel-app-minimum", "11"}},
                       .holdAnswers = true});
    auto desk = api();
    // The task is held and not awaited, so the call stays in flight while the updater is taken
    // away.
    QCoro::Task<morvel::care::v1::DeskSession> running = desk->getDeskSession();
    // Once the server has seen the call, it is certain to have started while the updater was
    // installed.
    QTRY_VERIFY_WITH_TIMEOUT(!server->seen().empty(), kPatienceMs);
    const std::weak_ptr<RecordingUpdater> watched = updater;
    // Uninstalling needs the raw pointer, so it comes before the reset. After both, only a
    // reference held by the channel or the running call could keep the updater alive.
    InstalledUpdater::uninstall(updater.get());
    updater.reset();
    QVERIFY(watched.expired());

    server->releaseAnswers();
    // The answer brings both hints with no updater left to take them, and the call must still
    // finish normally.
    await(std::move(running));
    settle();
    QVERIFY(watched.expired());
  }

  void theIdentityChannelCarriesTheHeaderToo() {
    // Built without GrpcDeskApi, to show that the header comes with the service channel itself.
    auto channel = createServiceChannel(deskAt(server->port(), "desk.norvale.test"), pkiCa());
    auto signIn = std::make_shared<IdentitySignIn>(std::make_shared<GrpcIdentityTransport>(channel));
    QVERIFY(std::holds_alternative<IdentityOk>(await(signIn->login("dana", "pw", "123456"))));
    QCOMPARE(server->lastSeen("Login").header("x-morvel-app"), "norvale/1.0.0+10");
  }
};

// Creates the QCoreApplication that RecordingUpdater compares threads with and that settle() runs
// events on.
QTEST_GUILESS_MAIN(UpdateChannelTest)
#include "update_channel_test.moc"
