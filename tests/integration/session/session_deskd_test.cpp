// The session controller against a real norvale-deskd over TLS, keeping its session in the real
// Secret Service. Run through with-secret-service, which provides a private, unlocked keyring.
#include "calls_settled.h"
#include "desk/api/api_error.h"
#include "desk/api/desk_api_factory.h"
#include "desk/state/desk_store.h"
#include "desk/state/keychain_session_store.h"
#include "desk/state/session_controller.h"
#include "desk/state/watch_controller.h"
#include "desk/state/workspace.h"
#include "deskd_fixture.h"
#include "event_loop.h"
#include "identity/identity_sign_in.h"
#include "patience.h"
#include "platform/secure_store_qtkeychain.h"
#include "rpc/endpoint.h"
#include "rpc/grpc_bridge.h"
#include "task_helpers.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <memory>

using namespace norvale;

namespace {

// The refusal of a sign-in as "code message"; empty when it succeeded.
QCoro::Task<QString> signInFailure(SessionController *controller, QString username, QString password,
                                   QString code) {
  try {
    co_await controller->signIn(std::move(username), std::move(password), std::move(code));
  } catch (const ApiError &error) {
    co_return QString::number(error.code()) + QLatin1Char(' ') + error.message();
  }
  co_return QString();
}

} // namespace

class SessionDeskdTest : public QObject {
  Q_OBJECT

  test::DeskdFixture deskd_;
  std::shared_ptr<IdentitySignIn> identity_;
  DeskApiFactory deskApis_;
  std::shared_ptr<QtKeychainSecureStore> keychain_ = std::make_shared<QtKeychainSecureStore>();

  // A fresh controller, as after a relaunch of the app: nothing shared with the previous one but
  // the keychain and the services.
  std::unique_ptr<SessionController> launch() {
    return std::make_unique<SessionController>(deskApis_, identity_,
                                               std::make_shared<KeychainSessionStore>(keychain_));
  }

  std::optional<SavedSession> saved() { return test::await(KeychainSessionStore(keychain_).read()); }

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_TEST_SECRET_SERVICE_PID")) {
      QFAIL("run this test through with-secret-service");
    }
    QVERIFY2(deskd_.start(), qPrintable(deskd_.error()));
    const QByteArray ca = deskd_.caCertificate();
    identity_ = IdentitySignIn::grpc(
        ca, Endpoint{deskd_.host(), deskd_.identityPort(), QStringLiteral("keyvane.norvale.test"), false});
    // The build's desk endpoint names the usual port; this server listens on another one.
    const Endpoint desk{deskd_.host(), deskd_.deskPort(), QStringLiteral("desk.norvale.test"), false};
    deskApis_ = [real = grpcDeskApiFactory(ca), desk](const Endpoint &, std::function<void()> onExpired) {
      return real(desk, std::move(onExpired));
    };
  }
  void cleanup() {
    QVERIFY(test::callsSettled());
    QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error()));
  }
  void cleanupTestCase() { QVERIFY2(deskd_.stop(), qPrintable(deskd_.error())); }

  void aSavedSessionOutlivesTheAppUntilTheServerEndsIt() {
    const test::DeskdAccount dispatcher = deskd_.account(QStringLiteral("dispatcher"));
    QVERIFY(!dispatcher.username.isEmpty());

    // First launch: nothing saved, so the sign-in screen; the user signs in with a current code.
    auto first = launch();
    test::await(first->restore());
    QCOMPARE(first->workspace(), nullptr);
    QCOMPARE(first->restoreError(), std::nullopt);
    const QString code = deskd_.totp(dispatcher.username);
    QVERIFY(!code.isEmpty());
    QCOMPARE(test::await(signInFailure(first.get(), QLatin1Char(' ') + dispatcher.username + QLatin1Char(' '),
                                       dispatcher.password, code)),
             QString());
    QVERIFY(first->workspace());
    QVERIFY(first->user());
    QCOMPARE(first->user()->canChange, true);
    const std::optional<SavedSession> session = saved();
    QVERIFY(session);
    QCOMPARE(session->username, first->user()->username);
    QVERIFY(session->identity);
    QVERIFY(!session->token.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(first->workspace()->watcher()->status(), WatchStatus::live, test::kPatienceMs);
    first.reset(); // the app quits without signing out, its desk perhaps still loading
    // As the app does before it ends: every call that the quit cancelled has ended, none waits on.
    QVERIFY(test::callsSettled());

    // Second launch: straight to the desk, no credentials asked for.
    auto second = launch();
    test::await(second->restore());
    QVERIFY(second->workspace());
    QVERIFY(second->user());
    QCOMPARE(second->user()->username, session->username);
    QCOMPARE(second->restoreError(), std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(second->workspace()->watcher()->status(), WatchStatus::live, test::kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(second->workspace()->store()->loaded(), test::kPatienceMs);
    second.reset();

    // The identity service ends the token (say, a sign-out on another machine).
    test::await(identity_->logout(session->token));

    // Third launch: the desk refuses the saved token, so the sign-in screen, prefilled.
    auto third = launch();
    test::await(third->restore());
    QCOMPARE(third->workspace(), nullptr);
    QCOMPARE(third->restoreError(), std::nullopt);
    QCOMPARE(third->notice(), std::nullopt);
    // prefilled with the name signed in with, not the desk's name for the user
    QCOMPARE(session->signInName, dispatcher.username);
    QCOMPARE(third->lastUsername(), dispatcher.username);
    QCOMPARE(saved(), std::nullopt);
  }

  // The service's logout ends the user's watches with 16 before it answers: the user's own sign-out
  // must not turn into "Your session ended", nor close the session a second time.
  void signingOutIsNotAnExpiry() {
    // A session saved earlier: the subject here is the sign-out, which must not spend a code.
    const test::DeskdAccount viewer = deskd_.account(QStringLiteral("viewer"));
    const QString token = deskd_.tokens(viewer.username, 1).value(0);
    QVERIFY(!token.isEmpty());
    test::await(KeychainSessionStore(keychain_).write(
        SavedSession{viewer.displayName, token, true, viewer.username}));
    auto app = launch();
    test::await(app->restore());
    QVERIFY(app->workspace());
    QTRY_COMPARE_WITH_TIMEOUT(app->workspace()->watcher()->status(), WatchStatus::live, test::kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(app->workspace()->store()->loaded(), test::kPatienceMs);

    QStringList notices;
    int changes = 0;
    connect(app.get(), &SessionController::changed, this, [&] {
      ++changes;
      if (app->notice()) {
        notices << *app->notice();
      }
    });
    test::await(app->signOut());
    // Once every watch reader has reached its last step, whatever the ended watch had to report has
    // been handed over; the queue then runs dry.
    QTRY_COMPARE_WITH_TIMEOUT(liveStreamReaders(), 0, test::kPatienceMs);
    test::drainEvents();

    QCOMPARE(notices, QStringList());
    QCOMPARE(changes, 1);
    QCOMPARE(app->workspace(), nullptr);
    QCOMPARE(app->notice(), std::nullopt);
    QCOMPARE(saved(), std::nullopt);
  }
};

QTEST_GUILESS_MAIN(SessionDeskdTest)
#include "session_deskd_test.moc"
