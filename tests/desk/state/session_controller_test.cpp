/*
 * Drives a SessionController through restoring, signing in, signing out and expiry, with the
 * identity transport, the desk, the secure store and the clock replaced by fakes. A sign-in goes
 * to the identity transport for a token and then to a FakeDeskApi made by the factory in DeskSide,
 * whose getDeskSession answer decides whether a workspace opens and the session is saved. A test
 * sets the answers first, runs the task, then looks at the recorded calls, the stored entry and
 * the count of `changed` signals. It all shares one event loop, so work that was started but not
 * awaited moves on only when events are drained.
 */
#include "desk/api/api_error.h"
#include "desk/state/completion.h"
#include "desk/state/desk_texts.h"
#include "desk/state/keychain_session_store.h"
#include "desk/state/session_controller.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_desk_api.h"
#include "identity/identity_sign_in.h"
#include "rpc/grpc_error.h"
#include "session_fake_secure_store.h"
#include "task_helpers.h"
#include "test_printers.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <variant>

using namespace norvale;
using namespace std::chrono_literals;
using morvel::care::v1::DeskSession;
using morvel::identity::v1::LoginResponse;
using test::FakeClock;
using test::FakeDeskApi;
using test::FakeDeskCall;
using test::FakeSecureStore;

namespace {

// Tests put entries into the fake store under this key directly, so it has to be the one
// KeychainSessionStore reads; otherwise restore() would find nothing.
const QString kKey = QStringLiteral("session.v1");
const QString kToken = QStringLiteral("identity-token-1");

// A zero timer fires only once control is back in the event loop, so whoever awaits this really
// suspends. That is what lets two sign-ins overlap, or the controller be destroyed in the middle
// of one.
QCoro::Task<> nextTurn() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(0ms);
  co_await timer;
}

// Answers logins as told; logouts take a turn of the event loop, or never end.
class FakeIdentityTransport : public IdentityTransport {
public:
  // What the transport was given, after any trimming on the way from the screen.
  struct Login {
    QString username, password, code;
  };
  // A GrpcError held here is thrown, a LoginResponse returned. It is read after the login's turn
  // of the loop, not when the login arrives.
  std::variant<LoginResponse, GrpcError> answer = okResponse();
  std::vector<Login> logins;
  // Filled on arrival, whereas logoutsFinished counts on completion. A logout that hangs is
  // therefore in this list but not in that count.
  QStringList logouts;
  int logoutsFinished = 0;
  bool logoutHangs = false;
  // Runs when a logout arrives, before it is answered.
  std::function<void()> duringLogout;

  // The display name is empty by default, which makes the controller fall back to another name for
  // the user.
  static LoginResponse okResponse(const QString &displayName = QString()) {
    LoginResponse response;
    response.set_token(kToken.toStdString());
    response.set_idletimeoutseconds(900);
    response.mutable_person()->set_displayname(displayName.toStdString());
    return response;
  }

  // The parameters are taken by value because the coroutine outlives the call that started it. The
  // login is recorded before suspending, so it is visible even while the answer is outstanding.
  QCoro::Task<LoginResponse> login(QString username, QString password, QString code) override {
    logins.push_back({username, password, code});
    co_await nextTurn();
    if (const auto *failure = std::get_if<GrpcError>(&answer)) {
      throw *failure;
    }
    co_return std::get<LoginResponse>(answer);
  }

  // The order matters: the hook runs while the caller is still waiting, and the finished count
  // rises only after a suspension. A caller that does not await the logout would still see the old
  // count.
  QCoro::Task<void> logout(QString token) override {
    logouts << token;
    if (duringLogout) {
      duringLogout();
    }
    if (logoutHangs) {
      co_await Completion::wait(never_);
    }
    co_await nextTurn();
    ++logoutsFinished;
  }

  // Ends the logouts that hang, as their deadline would.
  void endHungLogouts() { never_->complete(); }

private:
  // One completion serves every hanging logout, so a single complete() releases them together.
  std::shared_ptr<Completion> never_ = std::make_shared<Completion>();
};

DeskSession deskSession(const QString &person, bool canChange = true) {
  DeskSession session;
  session.set_person(person.toStdString());
  session.add_roles(canChange ? "dispatcher" : "viewer");
  session.set_canchange(canChange);
  return session;
}

// The desk side of every attempt: one FakeDeskApi per factory call, answering getDeskSession as
// told. Like GrpcDeskApi, a tokened call refused with 16 reports the expiry before failing.
struct DeskSide {
  // Read when the call arrives, not when the api is made, so a test can change it between attempts
  // without a new factory.
  std::variant<DeskSession, ApiError> answer = deskSession(QStringLiteral("Dana Ops"));
  // The throw comes before anything is recorded, so such an attempt leaves `apis` empty.
  bool factoryThrows = false;
  // Runs before the desk answers, the moment to look at the controller in the middle of an
  // attempt.
  std::function<void()> duringSessionCall;
  // This list and the two below grow together: the same index in each belongs to the same attempt.
  std::vector<std::shared_ptr<FakeDeskApi>> apis;
  std::vector<Endpoint> endpoints;
  // Kept so that a test can report an expiry at a moment of its choosing, even for a session that
  // is long over.
  std::vector<std::function<void()>> expiredCallbacks;

  // The factory holds this object strongly, so it lives as long as the controller that owns the
  // factory. It is passed in because a plain struct cannot get a shared pointer to itself.
  DeskApiFactory factory(std::shared_ptr<DeskSide> self) {
    return [self](const Endpoint &endpoint, std::function<void()> onExpired) -> std::shared_ptr<DeskApi> {
      if (self->factoryThrows) {
        throw std::runtime_error("factory broke");
      }
      auto api = std::make_shared<FakeDeskApi>();
      const std::weak_ptr<FakeDeskApi> weakApi = api;
      // The api holds its answerer weakly: this side holds the api.
      api->onCall = [weakSelf = std::weak_ptr<DeskSide>(self), weakApi, onExpired](FakeDeskCall &call) {
        const std::shared_ptr<DeskSide> self = weakSelf.lock();
        // Calls to other methods get no answer from here and are left to the test.
        if (!self || call.method() != QLatin1String("getDeskSession")) {
          return;
        }
        if (self->duringSessionCall) {
          self->duringSessionCall();
        }
        if (const auto *session = std::get_if<DeskSession>(&self->answer)) {
          call.reply(*session);
          return;
        }
        const ApiError error = std::get<ApiError>(self->answer);
        // The callback comes before the failure, so the controller hears of an expiry while the
        // attempt is unfinished and no workspace is open. That must not turn into the "session
        // ended" notice: the "token rejected" row of restore_data expects none.
        if (error.code() == 16 && call.token()) {
          onExpired();
        }
        call.fail(error);
      };
      self->apis.push_back(api);
      self->endpoints.push_back(endpoint);
      // The answerer above captured its own copy, so the parameter can be moved from here, but not
      // any earlier.
      self->expiredCallbacks.push_back(std::move(onExpired));
      return api;
    };
  }
};

// The refusal of a sign-in, caught inside so that the test can look at it.
QCoro::Task<std::optional<ApiError>> signInError(SessionController *controller, QString username,
                                                 QString password, QString code,
                                                 std::shared_ptr<FakeIdentityTransport> identity,
                                                 int *logoutsFinishedAtError) {
  // The count of finished logouts is copied inside the handler, at the very moment the error
  // arrives. Read after the await, it could include a logout that ended later. An exception of
  // another type is not caught and leaves the task.
  try {
    co_await controller->signIn(std::move(username), std::move(password), std::move(code));
  } catch (const ApiError &error) {
    *logoutsFinishedAtError = identity->logoutsFinished;
    co_return error;
  }
  co_return std::nullopt;
}

// Catches whatever is thrown: the failure under test is a plain std::runtime_error from the
// factory, not an ApiError.
QCoro::Task<bool> restoreFails(SessionController *controller) {
  try {
    co_await controller->restore();
  } catch (...) {
    co_return true;
  }
  co_return false;
}

// Callers drop the returned task; a QCoro coroutine starts at once and runs on without it. `done`
// must therefore outlive the inner task, and it stays false if that task throws.
QCoro::Task<> markDone(QCoro::Task<> task, bool *done) {
  co_await std::move(task);
  *done = true;
}

} // namespace

class SessionControllerTest : public QObject {
  Q_OBJECT

  std::shared_ptr<FakeIdentityTransport> identity_;
  std::shared_ptr<FakeSecureStore> secure_;
  std::shared_ptr<FakeClock> clock_;
  std::shared_ptr<DeskSide> desk_;
  std::unique_ptr<SessionController> controller_;
  // Counts `changed`. Tests mostly compare with a count taken just before the step, since signing
  // in signals as well.
  std::unique_ptr<QSignalSpy> changes_;

  // A session saved by a sign-in as `username`: the desk showed that name too.
  void save(const QString &username, const QString &token) {
    // Goes through the real encoder, so restore() reads the same format that a sign-in writes, but
    // no sign-in has to run first.
    secure_->items.insert(kKey, KeychainSessionStore::encode(SavedSession{username, token, true, username}));
  }

  // Gives nullopt for a missing entry and for one that cannot be decoded. Tests that must tell the
  // two apart look at `items` themselves.
  std::optional<SavedSession> saved() const {
    return secure_->items.contains(kKey) ? KeychainSessionStore::decode(secure_->items.value(kKey))
                                         : std::nullopt;
  }

  // Returns nullopt on success. A caller that does not care about the logout count gets a local to
  // write to, which is still alive because the await finishes before this returns.
  std::optional<ApiError> signIn(const QString &username, const QString &password, const QString &code,
                                 int *logoutsFinishedAtError = nullptr) {
    int ignored = 0;
    return test::await(signInError(controller_.get(), username, password, code, identity_,
                                   logoutsFinishedAtError ? logoutsFinishedAtError : &ignored));
  }

  // The drain at the end lets the new workspace open its watch; tests that use lastWatch() right
  // afterwards depend on it.
  void signInDana() {
    QCOMPARE(signIn(QStringLiteral("dana"), QStringLiteral("pw"), QStringLiteral("123456")), std::nullopt);
    QVERIFY(controller_->workspace());
    test::drainEvents();
  }

private Q_SLOTS:
  // Runs before every test and every data row. Only the outermost layer is fake: IdentitySignIn
  // and KeychainSessionStore are the real classes, so trimming, error mapping and encoding are
  // tested along with the controller. The tests keep shared pointers to the fakes to change and
  // inspect them later.
  void init() {
    identity_ = std::make_shared<FakeIdentityTransport>();
    secure_ = std::make_shared<FakeSecureStore>();
    clock_ = std::make_shared<FakeClock>();
    desk_ = std::make_shared<DeskSide>();
    controller_ = std::make_unique<SessionController>(
        desk_->factory(desk_), std::make_shared<IdentitySignIn>(identity_),
        std::make_shared<KeychainSessionStore>(secure_), clock_);
    changes_ = std::make_unique<QSignalSpy>(controller_.get(), &SessionController::changed);
  }

  // The spy goes before the object it watches. Events are drained once the controller is gone, so
  // that what it left queued can run, and only then are hanging logouts released and remaining
  // tasks cancelled. Nothing may leak into the next row.
  void cleanup() {
    changes_.reset();
    controller_.reset();
    test::drainEvents();
    identity_->endHungLogouts();
    test::cancelAllPending();
  }

  // `entry` is the raw stored text, empty for no entry at all. A deskCode of 0 means the desk
  // accepts and names `person`; an empty signedInAs means that no session results.
  void restore_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("deskCode");
    QTest::addColumn<QString>("deskMessage");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("signedInAs");
    QTest::addColumn<bool>("entryKept");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("restoreError");
    QTest::addColumn<QString>("lastUsername");

    // Saved under the desk's name, with the name signed in with beside it.
    const QString dana = KeychainSessionStore::encode(
        SavedSession{QStringLiteral("Dana Whitfield"), kToken, true, QStringLiteral("dana")});
    const QString none;
    // The desk would accept here, so staying signed out can only come from having no entry.
    QTest::newRow("nothing saved") << none << 0 << none << "Dana Ops" << none << false << none << none
                                   << none;
    // The token is a number where text is expected, so the entry does not decode. It is left in
    // place, and the desk is not asked.
    QTest::newRow("unreadable entry") << "{\"username\":\"dana\",\"token\":7}" << 0 << none << "Dana Ops"
                                      << none << true << none << none << none;
    // The name the desk gives wins over the saved "Dana Whitfield", while the sign-in field gets
    // "dana", the name that was typed.
    QTest::newRow("accepted") << dana << 0 << none << "Dana Ops"
                              << "Dana Ops" << true << none << none << "dana";
    QTest::newRow("accepted, the desk names nobody") << dana << 0 << none << ""
                                                     << "Dana Whitfield" << true << none << none << "dana";
    // A record from before the sign-in name was kept still restores; it prefills nothing.
    QTest::newRow("older record without a sign-in name")
        << QStringLiteral("{\"username\":\"Dana Whitfield\",\"token\":\"%1\",\"identity\":true}").arg(kToken)
        << 16 << "token expired" << none << none << false << none << none << none;
    // The codes are gRPC statuses. 16 (unauthenticated) and 7 (permission denied) are verdicts on
    // this session, so the entry goes. 14 (unavailable) and 13 (internal) say nothing about the
    // token, so the entry stays and the message is offered as restoreError.
    QTest::newRow("token rejected") << dana << 16 << "token expired" << none << none << false << none << none
                                    << "dana";
    // Unlike a rejected token, a missing role is explained in a notice, in the client's own words
    // instead of the bare status text.
    QTest::newRow("no desk role") << dana << 7 << "PERMISSION_DENIED" << none << none << false
                                  << desk_texts::noRole() << none << "dana";
    QTest::newRow("desk unreachable")
        << dana << 14 << "Cannot reach the server (connection refused)." << none << none << true << none
        << "Cannot reach the server (connection refused)."
        << "dana";
    QTest::newRow("desk fails otherwise")
        << dana << 13 << "INTERNAL" << none << none << true << none << "INTERNAL"
        << "dana";
  }

  void restore() {
    QFETCH(QString, entry);
    QFETCH(int, deskCode);
    QFETCH(QString, deskMessage);
    QFETCH(QString, person);
    QFETCH(QString, signedInAs);
    QFETCH(bool, entryKept);
    QFETCH(QString, notice);
    QFETCH(QString, restoreError);
    QFETCH(QString, lastUsername);
    // An empty entry must mean that the key is absent, not that it holds an empty text.
    if (!entry.isEmpty()) {
      secure_->items.insert(kKey, entry);
    }
    // Both branches spell out the variant because a conditional needs one common type, and
    // DeskSession and ApiError have none.
    desk_->answer = deskCode == 0 ? std::variant<DeskSession, ApiError>(deskSession(person))
                                  : std::variant<DeskSession, ApiError>(ApiError(deskCode, deskMessage));
    bool busyDuringCall = false;
    desk_->duringSessionCall = [&] { busyDuringCall = controller_->busy(); };

    test::await(controller_->restore());

    QVERIFY(!controller_->busy());
    // Busy goes on and off again, which takes at least two signals.
    QVERIFY(changes_->count() >= 2);
    QCOMPARE(secure_->items.contains(kKey), entryKept);
    // A kept entry must be the same text as before: restore() does not rewrite it, even when the
    // desk names the person differently.
    if (entryKept) {
      QCOMPARE(secure_->items.value(kKey), entry);
    }
    QCOMPARE(controller_->notice().value_or(QString()), notice);
    QCOMPARE(controller_->restoreError().value_or(QString()), restoreError);
    QCOMPARE(controller_->lastUsername(), lastUsername);
    QCOMPARE(controller_->user().has_value(), !signedInAs.isEmpty());
    QCOMPARE(controller_->workspace() != nullptr, !signedInAs.isEmpty());

    // Whether the desk should have been asked follows from the entry itself: only one that decodes
    // leads to an attempt. The first two rows stop here, having made no api.
    const bool attempted = KeychainSessionStore::decode(entry).has_value();
    QCOMPARE(desk_->apis.size(), size_t(attempted ? 1 : 0));
    if (!attempted) {
      return;
    }
    const auto &api = desk_->apis.front();
    QVERIFY(busyDuringCall);
    QCOMPARE(desk_->endpoints.front(), SessionController::deskEndpoint());
    QVERIFY(!desk_->endpoints.front().insecure);
    QCOMPARE(api->calls("getDeskSession").front()->token(), std::optional<QString>(kToken));
    // A refused attempt has no workspace to take over its api, so it must close the api itself,
    // exactly once. After a success the api stays open in the workspace, whose watch starts only
    // when the event loop runs.
    if (signedInAs.isEmpty()) {
      QCOMPARE(api->closeCount(), 1);
    } else {
      QCOMPARE(controller_->user()->username, signedInAs);
      QCOMPARE(controller_->workspace()->api(), std::shared_ptr<DeskApi>(api));
      test::drainEvents();
      QCOMPARE(api->watchCount(), 1);
      QCOMPARE(api->closeCount(), 0);
    }
  }

  // restore() lets an exception it does not handle pass through, but it must still drop busy. The
  // two signals are busy going on and going off.
  void restoreClearsBusyWhenSomethingUnforeseenFails() {
    save(QStringLiteral("dana"), kToken);
    desk_->factoryThrows = true;

    QVERIFY(test::await(restoreFails(controller_.get())));
    QVERIFY(!controller_->busy());
    QCOMPARE(changes_->count(), 2);
  }

  void tryAgainUsesANewDeskApiAndSignInAgainForgetsTheSession() {
    save(QStringLiteral("dana"), kToken);
    desk_->answer = ApiError(14, QStringLiteral("Cannot reach the server (connection refused)."));
    test::await(controller_->restore());
    QVERIFY(controller_->restoreError());

    // Starts as a text that no error has, so the check below also fails if the desk was never
    // asked. The old error must already be gone while the retry is under way.
    std::optional<QString> errorDuringRetry = QStringLiteral("not called");
    desk_->duringSessionCall = [&] { errorDuringRetry = controller_->restoreError(); };
    test::await(controller_->restore());
    QCOMPARE(errorDuringRetry, std::nullopt);
    QCOMPARE(desk_->apis.size(), size_t(2));
    // Each attempt closes the api it was given; the retry neither reuses the first one nor closes
    // it again.
    QCOMPARE(desk_->apis[0]->closeCount(), 1);
    QCOMPARE(desk_->apis[1]->closeCount(), 1);
    QVERIFY(saved());

    // Discarding removes the entry and the error with a single signal. The typed name survives, so
    // it can still fill the sign-in field.
    const int before = changes_->count();
    test::await(controller_->discardSaved());
    QCOMPARE(controller_->restoreError(), std::nullopt);
    QCOMPARE(saved(), std::nullopt);
    QCOMPARE(controller_->lastUsername(), QStringLiteral("dana"));
    QCOMPARE(changes_->count(), before + 1);
  }

  // The identity and desk columns are what the fakes answer; `code` and `message` are what the
  // sign-in screen must receive. identityLoggedOut is true just where a token had been issued
  // before the refusal.
  void signInRefusals_data() {
    QTest::addColumn<int>("identityCode");
    QTest::addColumn<QString>("identityMessage");
    QTest::addColumn<int>("deskCode");
    QTest::addColumn<QString>("deskMessage");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("deskAsked");
    QTest::addColumn<bool>("identityLoggedOut");

    // identityCode -1 means a login answer with a set-up flag, 0 a plain successful login.
    const QString none;
    // The login itself succeeded, so a token exists and has to be logged out, though the desk is
    // never asked.
    QTest::newRow("account must finish set-up")
        << -1 << none << 0 << none << 9 << desk_texts::restricted() << false << true;
    // The capitals sent by the identity service do not come through: the screen gets this text in
    // lower case.
    QTest::newRow("second factor") << 16 << "Second Factor required" << 0 << none << 16
                                   << "second factor required" << false << false;
    QTest::newRow("wrong password") << 16 << "invalid user name or password" << 0 << none << 16
                                    << "invalid user name or password" << false << false;
    // A refusal with status 7 reaches the screen as 16, with its message kept.
    QTest::newRow("refusal with another status")
        << 7 << "account locked" << 0 << none << 16 << "account locked" << false << false;
    // Unavailable (14) and deadline exceeded (4) both come out as 14 with one fixed text; the
    // transport's own wording is dropped.
    QTest::newRow("identity unreachable") << 14 << "failed to connect to all addresses" << 0 << none << 14
                                          << "Cannot reach Keyvane." << false << false;
    QTest::newRow("identity deadline")
        << 4 << "Deadline Exceeded" << 0 << none << 14 << "Cannot reach Keyvane." << false << false;
    QTest::newRow("desk: no role") << 0 << none << 7 << "PERMISSION_DENIED" << 7 << desk_texts::noRole()
                                   << true << true;
    // The desk's code and message pass through unchanged, in contrast to an identity service that
    // cannot be reached.
    QTest::newRow("desk unreachable") << 0 << none << 14 << "Cannot reach the server (Socket closed)." << 14
                                      << "Cannot reach the server (Socket closed)." << true << true;
    QTest::newRow("desk rejects the token")
        << 0 << none << 16 << "token unknown" << 16 << "token unknown" << true << true;
  }

  void signInRefusals() {
    QFETCH(int, identityCode);
    QFETCH(QString, identityMessage);
    QFETCH(int, deskCode);
    QFETCH(QString, deskMessage);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, deskAsked);
    QFETCH(bool, identityLoggedOut);
    // Positive codes are thrown as errors. 0 and -1 both give a real login answer, with the set-up
    // flag raised only for -1.
    if (identityCode > 0) {
      identity_->answer = GrpcError(identityCode, identityMessage.toStdString());
    } else {
      LoginResponse response = FakeIdentityTransport::okResponse();
      response.set_mustchangepassword(identityCode == -1);
      identity_->answer = response;
    }
    if (deskCode != 0) {
      desk_->answer = ApiError(deskCode, deskMessage);
    }

    // Neither expected result is -1, so a sign-in that raised no ApiError cannot pass for one that
    // did.
    int logoutsFinishedAtError = -1;
    const std::optional<ApiError> error = signIn(QStringLiteral("dana"), QStringLiteral("pw"),
                                                 QStringLiteral("123456"), &logoutsFinishedAtError);

    QVERIFY(error);
    QCOMPARE(error->code(), code);
    QCOMPARE(error->message(), message);
    QCOMPARE(desk_->apis.size(), size_t(deskAsked ? 1 : 0));
    if (deskAsked) {
      QCOMPARE(desk_->apis.front()->closeCount(), 1);
    }
    // The identity session is over before the screen hears of the failure.
    QCOMPARE(identity_->logouts, identityLoggedOut ? QStringList{kToken} : QStringList{});
    // The fake counts a logout only after a turn of the event loop, so 1 here proves that the
    // controller awaited it before throwing.
    QCOMPARE(logoutsFinishedAtError, identityLoggedOut ? 1 : 0);
    // A failed sign-in changes nothing here: the sign-in screen shows the error.
    QCOMPARE(controller_->workspace(), nullptr);
    QCOMPARE(controller_->user(), std::nullopt);
    // The typed name is remembered only after a success.
    QCOMPARE(controller_->lastUsername(), QString());
    QCOMPARE(changes_->count(), 0);
    QVERIFY(secure_->items.isEmpty());
  }

  // The rows walk down the fallback for the saved name: the desk's person, then the identity
  // display name, then what was typed.
  void signInSavesTheDeskNameAndRemembersWhatWasTyped_data() {
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("savedName");
    QTest::newRow("the desk's person") << "Dana Ops"
                                       << "Dana O."
                                       << "Dana Ops";
    QTest::newRow("no person: the display name") << ""
                                                 << "Dana O."
                                                 << "Dana O.";
    QTest::newRow("neither: what was typed") << ""
                                             << ""
                                             << "dana";
  }

  void signInSavesTheDeskNameAndRemembersWhatWasTyped() {
    QFETCH(QString, person);
    QFETCH(QString, displayName);
    QFETCH(QString, savedName);
    // A notice from an earlier failed restore is cleared by a successful sign-in.
    save(QStringLiteral("old"), QStringLiteral("old-token"));
    desk_->answer = ApiError(7, QStringLiteral("PERMISSION_DENIED"));
    // Status 7 leaves a notice and "old" as the last user name; the sign-in below has to replace
    // both.
    test::await(controller_->restore());
    QVERIFY(controller_->notice());
    identity_->answer = FakeIdentityTransport::okResponse(displayName);
    // Signs in without the right to change anything, so the canChange check below sees a value
    // that came from the desk.
    desk_->answer = deskSession(person, false);

    // The user name and the code lose the white space around them: "  dana \t" arrives as "dana"
    // and " 123456\n" as "123456". The password must arrive as typed, since spaces may be part of
    // it.
    QCOMPARE(signIn(QStringLiteral("  dana \t"), QStringLiteral(" p w "), QStringLiteral(" 123456\n")),
             std::nullopt);

    QCOMPARE(identity_->logins.size(), size_t(1));
    QCOMPARE(identity_->logins[0].username, QStringLiteral("dana"));
    QCOMPARE(identity_->logins[0].password, QStringLiteral(" p w "));
    QCOMPARE(identity_->logins[0].code, QStringLiteral("123456"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(saved(), (SavedSession{savedName, kToken, true, QStringLiteral("dana")}));
    QCOMPARE(controller_->lastUsername(), QStringLiteral("dana"));
    QCOMPARE(controller_->notice(), std::nullopt);
    QVERIFY(controller_->user());
    QCOMPARE(controller_->user()->username, savedName);
    QVERIFY(!controller_->user()->canChange);
    // The first api belongs to the failed restore, so the one of this sign-in is the last.
    const auto &api = desk_->apis.back();
    QCOMPARE(api->token(), std::optional<QString>(kToken));
    QCOMPARE(controller_->workspace()->api(), std::shared_ptr<DeskApi>(api));
    test::drainEvents();
    QCOMPARE(api->watchCount(), 1);
    QCOMPARE(identity_->logouts, QStringList());
  }

  // Ending the identity session, forgetting the entry and closing the workspace reach listeners as
  // a single signal.
  void signOutEndsEverything() {
    signInDana();
    const auto api = desk_->apis.back();
    const int before = changes_->count();

    test::await(controller_->signOut());

    QCOMPARE(identity_->logouts, QStringList{kToken});
    QCOMPARE(controller_->workspace(), nullptr);
    QCOMPARE(controller_->user(), std::nullopt);
    QCOMPARE(controller_->notice(), std::nullopt);
    QCOMPARE(saved(), std::nullopt);
    QCOMPARE(api->closeCount(), 1);
    QVERIFY(api->lastWatch()->isCancelled());
    QCOMPARE(changes_->count(), before + 1);
    // An identity service that answered in time leaves no sign-out timer behind.
    QCOMPARE(clock_->pendingTimers(), 0);
  }

  void signOutGivesASilentIdentityServiceThreeSeconds() {
    signInDana();
    identity_->logoutHangs = true;
    bool done = false;
    // Started without awaiting: the logout hangs and the time limit runs on the fake clock, so the
    // task cannot end until the test advances that clock.
    markDone(controller_->signOut(), &done);

    // Lets signOut() reach its wait, so that its timer is set before the clock moves.
    test::drainEvents();
    clock_->advance(SessionController::kSignOutTimeLimit - 1us);
    test::drainEvents();
    QVERIFY(!done);
    // One microsecond before the limit the workspace is still there, because closing comes after
    // the wait and not before it.
    QVERIFY(controller_->workspace());

    // Exactly at the limit the sign-out goes on without an answer. The logout itself still hangs
    // until cleanup() releases it.
    clock_->advance(1us);
    test::drainEvents();
    QVERIFY(done);
    QCOMPARE(identity_->logouts, QStringList{kToken});
    QCOMPARE(controller_->workspace(), nullptr);
    QCOMPARE(saved(), std::nullopt);
  }

  void anExpiredSessionEndsWithANotice() {
    signInDana();
    const auto api = desk_->apis.back();

    // The expiry callback kept by DeskSide is not called here: a 16 on the workspace's watch must
    // be enough to end the session.
    api->lastWatch()->fail(ApiError(16, QStringLiteral("UNAUTHENTICATED")));
    test::drainEvents();

    QCOMPARE(controller_->notice(),
             std::optional<QString>(QStringLiteral("Your session ended. Sign in again.")));
    QCOMPARE(controller_->workspace(), nullptr);
    QCOMPARE(controller_->user(), std::nullopt);
    QCOMPARE(saved(), std::nullopt);
    QCOMPARE(api->closeCount(), 1);
    // Only sign-out ends the identity session; an expired token is already over.
    QCOMPARE(identity_->logouts, QStringList());
  }

  // A failed attempt leaves behind a callback that can still be called. With no workspace open it
  // must not signal, set a notice or touch the secure store.
  void anExpiryWithoutAWorkspaceChangesNothing() {
    desk_->answer = ApiError(14, QStringLiteral("Cannot reach the server (x)."));
    QVERIFY(signIn(QStringLiteral("dana"), QStringLiteral("pw"), QStringLiteral("123456")));
    const int before = changes_->count();

    desk_->expiredCallbacks.front()();
    test::drainEvents();

    QCOMPARE(changes_->count(), before);
    QCOMPARE(controller_->notice(), std::nullopt);
    QCOMPARE(secure_->removes, 0);
  }

  // A sign-out racing an expiry closes twice: the second finds no workspace and is harmless.
  void closingTwiceIsHarmless() {
    signInDana();
    const auto api = desk_->apis.back();
    const int before = changes_->count();

    // Both closings delete the entry and signal, hence two removes and two changes. The api is
    // closed once, by the first, and no logout is sent because the workspace is gone by the time
    // sign-out looks for it.
    desk_->expiredCallbacks.back()();
    test::await(controller_->signOut());
    test::drainEvents();

    QCOMPARE(secure_->removes, 2);
    QCOMPARE(changes_->count(), before + 2);
    QCOMPARE(api->closeCount(), 1);
    QCOMPARE(identity_->logouts, QStringList());
    QCOMPARE(controller_->workspace(), nullptr);
    QCOMPARE(saved(), std::nullopt);
  }

  // A late 16 answering a call of the previous session must not end the current one.
  void aLateExpiryOfAnEarlierSessionChangesNothing() {
    signInDana();
    test::await(controller_->signOut());
    signInDana();
    QCOMPARE(desk_->apis.size(), size_t(2));
    const int before = changes_->count();

    // front() is the callback of the first, signed-out session and back() that of the current one.
    // An expiry has to be matched to its own session; acting on whatever workspace is open would
    // sign the user out of the new one.
    desk_->expiredCallbacks.front()();
    test::drainEvents();

    QVERIFY(controller_->workspace());
    QCOMPARE(controller_->workspace()->api(), std::shared_ptr<DeskApi>(desk_->apis.back()));
    QCOMPARE(controller_->notice(), std::nullopt);
    QVERIFY(saved());
    QCOMPARE(desk_->apis.back()->closeCount(), 0);
    QCOMPARE(changes_->count(), before);

    // The current session's own expiry still ends it.
    desk_->expiredCallbacks.back()();
    test::drainEvents();
    QCOMPARE(controller_->workspace(), nullptr);
    QCOMPARE(controller_->notice(), std::optional<QString>(desk_texts::sessionEnded()));
  }

  // The identity service ends the user's watches with 16 before it answers the logout.
  void signingOutIsNotAnExpiry() {
    signInDana();
    const auto api = desk_->apis.back();
    // The hook fails the watch while signOut() is waiting for the logout and the workspace is
    // still open, where a 16 would otherwise end the session with a notice.
    identity_->duringLogout = [api] { api->lastWatch()->fail(ApiError(16, QStringLiteral("token ended"))); };
    // Collected at each signal, because a notice that was set and then cleared again would not
    // show at the end.
    QStringList notices;
    connect(controller_.get(), &SessionController::changed, this, [&] {
      if (controller_->notice()) {
        notices << *controller_->notice();
      }
    });
    const int before = changes_->count();

    test::await(controller_->signOut());
    test::drainEvents();

    QCOMPARE(notices, QStringList());
    QCOMPARE(controller_->notice(), std::nullopt);
    // One remove and one signal, against two of each in closingTwiceIsHarmless: the 16 did not
    // close the session on its own.
    QCOMPARE(secure_->removes, 1);
    QCOMPARE(changes_->count(), before + 1);
    QCOMPARE(api->closeCount(), 1);
  }

  // The expiry has already closed the workspace, so this sign-out has nothing left to end, yet it
  // must still clear the notice.
  void signOutClearsTheNotice() {
    signInDana();
    desk_->expiredCallbacks.back()();
    test::drainEvents();
    QVERIFY(controller_->notice());

    test::await(controller_->signOut());
    QCOMPARE(controller_->notice(), std::nullopt);
  }

  // The saved session is gone before anyone hears that the session ended, and the workspace is
  // disposed only after that.
  void closeDeletesThenNotifiesThenDisposes() {
    signInDana();
    const auto api = desk_->apis.back();
    std::optional<bool> savedAtNotice;
    std::optional<bool> closedAtNotice;
    // The slot runs inside the signal, so it sees the state at that very moment. A closed api or a
    // cancelled watch would each show that disposal had already begun.
    connect(controller_.get(), &SessionController::changed, this, [&] {
      savedAtNotice = saved().has_value();
      closedAtNotice = api->closeCount() > 0 || api->lastWatch()->isCancelled();
    });

    test::await(controller_->signOut());

    QCOMPARE(savedAtNotice, std::optional<bool>(false));
    QCOMPARE(closedAtNotice, std::optional<bool>(false));
    QCOMPARE(api->closeCount(), 1);
  }

  // Whoever hears of the new workspace can rely on the session being saved already.
  void signInSavesBeforeItOpens() {
    // Only the first signal with a workspace is recorded. Staying empty would mean that none was
    // seen, which differs from false, opened but not yet saved.
    std::optional<bool> savedWhenOpened;
    connect(controller_.get(), &SessionController::changed, this, [&] {
      if (controller_->workspace() && !savedWhenOpened) {
        savedWhenOpened = saved().has_value();
      }
    });
    signInDana();
    QCOMPARE(savedWhenOpened, std::optional<bool>(true));
  }

  // The factory is called after the login succeeded, so a token exists and has to be logged out.
  // Here the exception reaches the caller as an ApiError carrying its text, whereas restore() lets
  // it through.
  void aFactoryThatThrowsLeavesNoIdentitySession() {
    desk_->factoryThrows = true;
    const std::optional<ApiError> error =
        signIn(QStringLiteral("dana"), QStringLiteral("pw"), QStringLiteral("123456"));
    QVERIFY(error);
    QCOMPARE(error->message(), QStringLiteral("factory broke"));
    QCOMPARE(identity_->logouts, QStringList{kToken});
    QCOMPARE(controller_->workspace(), nullptr);
    QVERIFY(secure_->items.isEmpty());
  }

  // Two attempts that both succeed: the later one holds the session, the earlier one is ended.
  void aSecondOpenDisposesTheFirstWorkspace() {
    // Neither attempt is awaited, and each login suspends for a turn, so the second starts before
    // the first has finished.
    auto first =
        test::collect(controller_->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QStringLiteral("1")));
    auto second =
        test::collect(controller_->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QStringLiteral("2")));
    test::drainEvents();
    QVERIFY(*first);
    QVERIFY(*second);
    QCOMPARE(desk_->apis.size(), size_t(2));
    // A QPointer turns null if the workspace is deleted.
    const QPointer<Workspace> current = controller_->workspace();
    QCOMPARE(current->api(), std::shared_ptr<DeskApi>(desk_->apis[1]));

    QCOMPARE(desk_->apis[0]->closeCount(), 1);
    // The first workspace may be replaced before the event loop let it open a watch, so having
    // none is as good as a cancelled one.
    QVERIFY(desk_->apis[0]->watches().empty() || desk_->apis[0]->lastWatch()->isCancelled());
    QCOMPARE(desk_->apis[1]->closeCount(), 0);
    QVERIFY(desk_->apis[1]->lastWatch()->isOpen());
  }

  // The controller may go away while an attempt is under way (the process is ending).
  void aControllerDestroyedMidSignInLeavesNoSessionBehind() {
    bool done = false;
    // The controller is a parameter of the lambda, not a capture: captures live in the closure, a
    // temporary that is gone after this statement, while parameters are copied into the coroutine
    // and last as long as it does.
    markDone(
        [](SessionController *controller) -> QCoro::Task<> {
          // How the sign-in ends does not matter here, only that it ends, so an error is swallowed
          // and `done` is set either way.
          try {
            co_await controller->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QStringLiteral("1"));
          } catch (...) {
          }
        }(controller_.get()),
        &done);
    // By now the sign-in has run as far as the login and is suspended there. The token arrives
    // after the controller is gone, and must then be logged out and not saved.
    changes_.reset();
    controller_.reset();
    test::drainEvents();

    QVERIFY(done);
    QCOMPARE(identity_->logouts, QStringList{kToken});
    QVERIFY(secure_->items.isEmpty());
  }
};

QTEST_GUILESS_MAIN(SessionControllerTest)
#include "session_controller_test.moc"
