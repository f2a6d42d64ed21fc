// Sign-in, sign-out and token lapse against a real norvale-deskd over TLS.
#include "deskd_client.h"
#include "deskd_fixture.h"

#include <QTest>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace morvel;
using norvale::test::DeskdClient;
using norvale::test::DeskdFixture;

namespace {

// Reads the watch's events until it ends and returns its status; the first event must be a resync.
// `opened`, when given, is set on the first event, or at the end of a watch that had none.
grpc::Status watchUntilEnd(care::v1::DeskService::Stub &desk, grpc::ClientContext &context, bool *sawResync,
                           std::promise<void> *opened = nullptr) {
  // Read blocks until an event comes and returns false once the stream has ended; only then does
  // Finish give the status the service ended the watch with.
  auto reader = desk.Watch(&context, care::v1::DeskWatchRequest());
  care::v1::DeskEvent event;
  bool first = true;
  while (reader->Read(&event)) {
    // Only the first event writes sawResync. A watch without events leaves it as the caller set
    // it, so callers start it at false.
    if (first) {
      *sawResync = event.kind_case() == care::v1::DeskEvent::kResync;
      first = false;
      // A promise takes its value once and a second set_value throws, so this stays inside the
      // first-event branch.
      if (opened) {
        opened->set_value();
      }
    }
  }
  // A watch refused at the start delivers no event. Without this the thread waiting on the future
  // would block forever instead of going on to a failed check.
  if (first && opened) {
    opened->set_value();
  }
  return reader->Finish();
}

} // namespace

// One server serves all the tests here except lapsedTokenEndsWatch, and what a test does to an
// account stays done for the tests after it.
class DeskdIdentityTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QVERIFY2(deskd_.start(), qPrintable(deskd_.error())); }
  // Qt Test runs this after every test function and data row, so a server that died is reported at
  // the row that brought it down.
  void cleanup() { QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error())); }
  void cleanupTestCase() { QVERIFY2(deskd_.stop(), qPrintable(deskd_.error())); }

  void signsInWithCurrentCode() {
    DeskdClient client(deskd_);
    const auto dana = deskd_.account(QStringLiteral("dispatcher"));
    identity::v1::LoginResponse response;
    const grpc::Status status =
        client.login(dana.username, dana.password, deskd_.totp(dana.username), &response);
    QVERIFY2(status.ok(), status.error_message().c_str());
    // Each base64url character carries 6 bits: 256 / 6 is 42.7, so 43 characters without padding.
    QCOMPARE(response.token().size(), size_t(43)); // 256 bits, base64url
    QVERIFY(response.idletimeoutseconds() > 0);
    QVERIFY(response.absoluteexpiresat().seconds() > QDateTime::currentSecsSinceEpoch());
    QVERIFY(!response.mustchangepassword());
    QVERIFY(!response.needsenrolment());
    QCOMPARE(QString::fromStdString(response.person().displayname()), dana.displayName);

    // The token is put to use as well, since a well-formed token could still be refused by the
    // desk service.
    care::v1::DeskSession session;
    const auto ctx = DeskdClient::context(response.token());
    QVERIFY(client.desk()->GetDeskSession(ctx.get(), care::v1::GetDeskSessionRequest(), &session).ok());
    QCOMPARE(QString::fromStdString(session.person()), dana.displayName);
    // Compares how many roles there are, not which ones.
    QCOMPARE(session.roles_size(), dana.roles.size());
    QVERIFY(session.canchange());
  }

  void refusesSignIn_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("secondFactor");
    const auto lee = deskd_.account(QStringLiteral("dispatcher"));
    // The password is a real one, so the user name alone is at fault in this row.
    QTest::newRow("unknown user") << QStringLiteral("nobody") << lee.password << QString() << false;
    QTest::newRow("wrong password") << lee.username << QStringLiteral("wrong") << QString() << false;
    // From here on the password is right, and only then may the refusal mention the second factor.
    QTest::newRow("missing code") << lee.username << lee.password << QString() << true;
    QTest::newRow("wrong code") << lee.username << lee.password << QStringLiteral("000000") << true;
  }

  void refusesSignIn() {
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(bool, secondFactor);
    identity::v1::LoginResponse response;
    const grpc::Status status = DeskdClient(deskd_).login(username, password, code, &response);
    QCOMPARE(status.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    // Checked in both directions: a wrong password whose message names the second factor fails
    // just as a missing code whose message does not.
    QCOMPARE(
        QString::fromStdString(status.error_message()).toLower().contains(QLatin1String("second factor")),
        secondFactor);
    QVERIFY(response.token().empty());
  }

  void restrictedAccountsGetNoDeskAccess_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("mustChange");
    QTest::addColumn<bool>("needsEnrolment");
    QTest::newRow("must change password") << QStringLiteral("must-change-password") << true << false;
    QTest::newRow("needs enrolment") << QStringLiteral("needs-enrolment") << false << true;
  }

  void restrictedAccountsGetNoDeskAccess() {
    QFETCH(QString, kind);
    QFETCH(bool, mustChange);
    QFETCH(bool, needsEnrolment);
    DeskdClient client(deskd_);
    const auto account = deskd_.account(kind);
    // An account that has yet to enrol signs in without a code; the other one has to give its
    // current code.
    const QString code = needsEnrolment ? QString() : deskd_.totp(account.username);
    identity::v1::LoginResponse response;
    QVERIFY(client.login(account.username, account.password, code, &response).ok());
    QCOMPARE(response.mustchangepassword(), mustChange);
    QCOMPARE(response.needsenrolment(), needsEnrolment);
    // A token is handed out even so, which means the refusal below is about what the token allows
    // and not about a missing one.
    QVERIFY(!response.token().empty());

    care::v1::DeskSession session;
    const auto ctx = DeskdClient::context(response.token());
    QCOMPARE(
        client.desk()->GetDeskSession(ctx.get(), care::v1::GetDeskSessionRequest(), &session).error_code(),
        grpc::StatusCode::UNAUTHENTICATED);
  }

  void logoutEndsTokenAndOpenWatch() {
    DeskdClient client(deskd_);
    const std::string token = client.token(QStringLiteral("dispatcher"));
    QVERIFY(!token.empty());

    auto desk = client.desk();
    auto watchContext = DeskdClient::watchContext(token);
    bool sawResync = false;
    grpc::Status watchStatus;
    // The watcher thread works on these locals by reference, so it has to be joined before they go
    // out of scope.
    std::promise<void> opened;
    auto watching = opened.get_future();
    std::thread watcher([&] { watchStatus = watchUntilEnd(*desk, *watchContext, &sawResync, &opened); });
    // The watch must be open before the logout, and the session usable, or the test proves nothing.
    watching.wait();
    care::v1::DeskSession session;
    auto before = DeskdClient::context(token);
    QVERIFY(desk->GetDeskSession(before.get(), care::v1::GetDeskSessionRequest(), &session).ok());
    QVERIFY(client.logout(token).ok());
    // Returns once the watch has ended. It also makes sawResync and watchStatus readable here, as
    // the thread writes them without a lock.
    watcher.join();

    QVERIFY(sawResync);
    // Tells an end by logout from one by the context's deadline, which would give
    // DEADLINE_EXCEEDED.
    QCOMPARE(watchStatus.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    // A ClientContext serves a single call, hence a new one for the same token.
    auto after = DeskdClient::context(token);
    QCOMPARE(desk->GetDeskSession(after.get(), care::v1::GetDeskSessionRequest(), &session).error_code(),
             grpc::StatusCode::UNAUTHENTICATED);
  }

  void repeatedFailuresLockTheAccount() {
    DeskdClient client(deskd_);
    // No other test here asks for the viewer account, so a lock that outlasts this test does not
    // disturb them.
    const auto viewer = deskd_.account(QStringLiteral("viewer"));
    // Five wrong passwords, guess0 to guess4, each still answered like any failed sign-in.
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(client.login(viewer.username, QStringLiteral("guess%1").arg(i), QString()).error_code(),
               grpc::StatusCode::UNAUTHENTICATED);
    }
    // Now even the right password and code are refused, with the same words as a wrong password.
    const grpc::Status locked = client.login(viewer.username, viewer.password, deskd_.totp(viewer.username));
    QCOMPARE(locked.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    const grpc::Status wrong = client.login(viewer.username, QStringLiteral("another"), QString());
    QCOMPARE(locked.error_message(), wrong.error_message());
  }

  // A code counts once, also when ten sign-ins carry it at the same moment.
  void aReplayedCodeIsRefusedAlsoInParallel() {
    const auto nora = deskd_.account(QStringLiteral("no-role"));
    // Taken once before the threads start, so that all ten send the same code even if the time
    // step changes meanwhile.
    const QString code = deskd_.totp(nora.username);
    QVERIFY(!code.isEmpty());
    constexpr int kParallel = 10;
    // Sized up front: each thread writes its own element, so no lock is needed and nothing is
    // reallocated under them.
    std::vector<grpc::Status> outcomes(kParallel);
    std::vector<std::thread> racers;
    for (int i = 0; i < kParallel; ++i) {
      // The index is captured by value because the loop goes on changing i while the threads run.
      racers.emplace_back([&, i] {
        outcomes[static_cast<std::size_t>(i)] = DeskdClient(deskd_).login(nora.username, nora.password, code);
      });
    }
    for (std::thread &racer : racers) {
      racer.join();
    }
    int accepted = 0;
    for (const grpc::Status &status : outcomes) {
      accepted += status.ok() ? 1 : 0;
      QVERIFY(status.ok() || status.error_code() == grpc::StatusCode::UNAUTHENTICATED);
    }
    QCOMPARE(accepted, 1);
    // One more try after the race shows that the code stays used up, not just blocked while the
    // others were under way.
    QCOMPARE(DeskdClient(deskd_).login(nora.username, nora.password, code).error_code(),
             grpc::StatusCode::UNAUTHENTICATED);
  }

  // More sign-ins at once than the service queues are refused at once rather than piling up, and
  // the service signs people in again right after.
  void aBurstOfSignInsIsRefusedBeyondTheQueue() {
    constexpr int kBurst = 100;
    auto identity = DeskdClient(deskd_).identity();
    // Guards finished and tooMany, which the callbacks change on gRPC's threads.
    std::mutex mutex;
    std::condition_variable done;
    int finished = 0;
    int tooMany = 0;
    std::vector<std::unique_ptr<grpc::ClientContext>> contexts;
    // The calls keep pointers into these vectors until their callbacks run, so both have their
    // full size from the start. The contexts may grow, since only the owning pointers move.
    std::vector<identity::v1::LoginRequest> requests(kBurst);
    std::vector<identity::v1::LoginResponse> responses(kBurst);
    for (int i = 0; i < kBurst; ++i) {
      contexts.push_back(DeskdClient::context({}));
      // Those that wait give up soon; the service then skips them instead of hashing on.
      contexts.back()->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(2));
      // A different name for each call, so that no single name collects repeated failures.
      requests[static_cast<std::size_t>(i)].set_username("nobody-" + std::to_string(i));
      requests[static_cast<std::size_t>(i)].set_password("guess");
      identity->async()->Login(contexts.back().get(), &requests[static_cast<std::size_t>(i)],
                               &responses[static_cast<std::size_t>(i)], [&](grpc::Status status) {
                                 std::lock_guard lock(mutex);
                                 // The text is compared too, as gRPC itself can report
                                 // RESOURCE_EXHAUSTED for other reasons.
                                 if (status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED &&
                                     status.error_message() == "Too many sign-ins at once; try again.") {
                                   ++tooMany;
                                 }
                                 ++finished;
                                 // Notified with the lock held, so the waiting test cannot go on
                                 // and destroy the condition variable during this call.
                                 done.notify_all();
                               });
    }
    {
      std::unique_lock lock(mutex);
      // The predicate also covers callbacks that finished before the wait began. Every call ends
      // by an answer or by its 2 second deadline, so the count reaches kBurst.
      done.wait(lock, [&] { return finished == kBurst; });
    }
    // How many are refused depends on timing, so only the bounds are fixed: at least one, and not
    // all 100.
    QVERIFY(tooMany > 0);
    QVERIFY(tooMany < kBurst);
    // Looked up by user name rather than by kind. The return on success means that the end of the
    // loop is reached only if there is no such account.
    for (const auto &account : deskd_.accounts()) {
      if (account.username == QLatin1String("lee")) {
        const grpc::Status after =
            DeskdClient(deskd_).login(account.username, account.password, deskd_.totp(account.username));
        QVERIFY2(after.ok(), after.error_message().c_str());
        return;
      }
    }
    QFAIL("the demo desk has no second dispatcher");
  }

  void lapsedTokenEndsWatch() {
    // A server of its own, because an idle timeout of 2 seconds would also end the sessions of the
    // other tests.
    DeskdFixture shortLived;
    QVERIFY2(shortLived.start({QStringLiteral("--idle-timeout"), QStringLiteral("2")}),
             qPrintable(shortLived.error()));
    DeskdClient client(shortLived);
    const std::string token = client.token(QStringLiteral("dispatcher"));
    QVERIFY(!token.empty());
    auto desk = client.desk();
    auto watchContext = DeskdClient::watchContext(token);
    bool sawResync = false;
    // Ends within a few seconds of idleness, long before the context's own deadline.
    const grpc::Status status = watchUntilEnd(*desk, *watchContext, &sawResync);
    QVERIFY(sawResync);
    QCOMPARE(status.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    // cleanupTestCase stops only the shared server, so this one is stopped and checked here.
    QVERIFY2(shortLived.stop(), qPrintable(shortLived.error()));
  }

private:
  DeskdFixture deskd_;
};

QTEST_GUILESS_MAIN(DeskdIdentityTest)
#include "deskd_identity_test.moc"
