/*
 * Checks how IdentitySignIn turns what the identity transport returns or throws into an
 * IdentityResult, and which transport calls it makes on the way. Each test scripts a fake
 * transport, awaits the coroutine under test and then compares the recorded calls, so an extra,
 * missing or reordered call fails as surely as a wrong result. Table rows carry their outcome as a
 * function, which lets a row throw as well as return.
 */
#include "identity/identity_sign_in.h"
#include "rpc/grpc_error.h"
#include "task_helpers.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace norvale;
using morvel::identity::v1::LoginResponse;

namespace {

// Answers login with a scripted outcome and records what it was asked, in order.
class FakeTransport : public IdentityTransport {
public:
  // Has no default: a test that logs in must set it first, since calling an empty std::function
  // throws std::bad_function_call.
  std::function<LoginResponse()> loginOutcome;
  std::function<void()> logoutOutcome = [] {};
  QStringList calls;

  QCoro::Task<LoginResponse> login(QString username, QString password, QString code) override {
    // Recorded before the outcome runs, so a call that throws is still listed. An empty code
    // leaves a trailing space: "login ada pw ".
    calls << QStringLiteral("login %1 %2 %3").arg(username, password, code);
    co_return loginOutcome();
  }

  QCoro::Task<void> logout(QString token) override {
    calls << QStringLiteral("logout %1").arg(token);
    logoutOutcome();
    co_return;
  }
};

// A null displayName leaves the person unset, which is not the same as a person with an empty
// name.
LoginResponse response(bool mustChangePassword, bool needsEnrolment, const char *displayName) {
  LoginResponse reply;
  reply.set_token("tok-1");
  reply.set_idletimeoutseconds(900);
  reply.set_mustchangepassword(mustChangePassword);
  reply.set_needsenrolment(needsEnrolment);
  if (displayName != nullptr) {
    reply.mutable_person()->set_displayname(displayName);
  }
  return reply;
}

// The lambda needs its return type spelled out: its body only throws, so void would be deduced and
// the conversion to std::function would not compile.
std::function<LoginResponse()> failing(int code, std::string message) {
  return [code, message]() -> LoginResponse { throw GrpcError(code, message); };
}

} // namespace

Q_DECLARE_METATYPE(std::function<LoginResponse()>)
Q_DECLARE_METATYPE(IdentityResult)

class IdentitySignInTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void login_data() {
    QTest::addColumn<std::function<LoginResponse()>>("outcome");
    QTest::addColumn<IdentityResult>("expected");

    // The lambda is wrapped explicitly because the type streamed into a row must be the column's
    // own type.
    QTest::newRow("plain success") << std::function<LoginResponse()>([] {
      return response(false, false, "Ada");
    }) << IdentityResult(IdentityOk{"tok-1", std::chrono::seconds(900), "Ada"});
    QTest::newRow("success without a person")
        << std::function<LoginResponse()>([] { return response(false, false, nullptr); })
        << IdentityResult(IdentityOk{"tok-1", std::chrono::seconds(900), ""});
    QTest::newRow("unavailable") << failing(14, "failed to connect to all addresses")
                                 << IdentityResult(IdentityUnavailable{});
    QTest::newRow("deadline") << failing(4, "Deadline Exceeded") << IdentityResult(IdentityUnavailable{});
    QTest::newRow("not a grpc error")
        << std::function<LoginResponse()>([]() -> LoginResponse { throw std::runtime_error("boom"); })
        << IdentityResult(IdentityUnavailable{});
    // The match ignores case, while the message is passed on with its capitals as received.
    QTest::newRow("16 naming the second factor, any case")
        << failing(16, "Second FACTOR required")
        << IdentityResult(IdentityRefused{"Second FACTOR required", true});
    // The wording alone is not enough: with code 7 the same words leave the flag false.
    QTest::newRow("7 naming the second factor")
        << failing(7, "second factor required")
        << IdentityResult(IdentityRefused{"second factor required", false});
    // An empty message is replaced by the name of the status code.
    QTest::newRow("16 without message")
        << failing(16, "") << IdentityResult(IdentityRefused{"UNAUTHENTICATED", false});
    QTest::newRow("16 wrong password")
        << failing(16, "Wrong user name or password.")
        << IdentityResult(IdentityRefused{"Wrong user name or password.", false});
    QTest::newRow("9 without message")
        << failing(9, "") << IdentityResult(IdentityRefused{"FAILED_PRECONDITION", false});
  }
  void login() {
    QFETCH(std::function<LoginResponse()>, outcome);
    QFETCH(IdentityResult, expected);
    auto transport = std::make_shared<FakeTransport>();
    transport->loginOutcome = outcome;
    IdentitySignIn signIn(transport);
    const IdentityResult result = test::await(signIn.login("ada", "pw", "123456"));
    QVERIFY(result == expected);
    // The exact list also shows that neither a success nor a failure is followed by a logout.
    QCOMPARE(transport->calls, QStringList{"login ada pw 123456"});
  }

  void restrictedAccountIsLoggedOutFirst_data() {
    QTest::addColumn<bool>("mustChangePassword");
    QTest::addColumn<bool>("needsEnrolment");
    QTest::addColumn<bool>("logoutFails");
    QTest::newRow("new password") << true << false << false;
    QTest::newRow("second factor enrolment") << false << true << false;
    // A failing logout must not change the result: the account is still reported as restricted.
    QTest::newRow("both, logout failing") << true << true << true;
  }
  void restrictedAccountIsLoggedOutFirst() {
    QFETCH(bool, mustChangePassword);
    QFETCH(bool, needsEnrolment);
    QFETCH(bool, logoutFails);
    auto transport = std::make_shared<FakeTransport>();
    transport->loginOutcome = [=] { return response(mustChangePassword, needsEnrolment, "Ada"); };
    if (logoutFails) {
      transport->logoutOutcome = [] { throw GrpcError(14, "gone"); };
    }
    IdentitySignIn signIn(transport);
    const IdentityResult result = test::await(signIn.login("ada", "pw", ""));
    QVERIFY(std::holds_alternative<IdentityRestricted>(result));
    // The logout carries the token that the login has just returned.
    QCOMPARE(transport->calls, (QStringList{"login ada pw ", "logout tok-1"}));
  }

  void logoutNeverFails() {
    auto transport = std::make_shared<FakeTransport>();
    transport->logoutOutcome = [] { throw GrpcError(4, "Deadline Exceeded"); };
    IdentitySignIn signIn(transport);
    // An exception that escaped logout would surface from this await.
    test::await(signIn.logout("tok-9"));
    transport->logoutOutcome = [] { throw std::runtime_error("boom"); };
    test::await(signIn.logout("tok-9"));
    QCOMPARE(transport->calls, (QStringList{"logout tok-9", "logout tok-9"}));
  }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(IdentitySignInTest)
#include "identity_sign_in_test.moc"
