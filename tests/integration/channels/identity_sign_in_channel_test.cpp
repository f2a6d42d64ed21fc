// IdentitySignIn with its real transport over TLS against the in-test AuthService.
#include "channel_test_support.h"

#include <QTest>

using namespace norvale;
using namespace norvale::test;

class IdentitySignInChannelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDeskServer> server;

  std::shared_ptr<IdentitySignIn> signIn(std::chrono::milliseconds deadline = kIdentityCallDeadline) {
    auto channel = createServiceChannel(deskAt(server->port(), "keyvane.norvale.test"), pkiCa());
    return std::make_shared<IdentitySignIn>(std::make_shared<GrpcIdentityTransport>(channel, deadline));
  }

private Q_SLOTS:
  void init() { server = std::make_unique<TestDeskServer>(pkiFile("keyvane.crt"), pkiFile("keyvane.key")); }
  void cleanup() { server.reset(); }

  void signInAndOut() {
    auto client = signIn();
    const IdentityResult result = await(client->login("dana", "secret pw", "123456"));
    const auto *ok = std::get_if<IdentityOk>(&result);
    QVERIFY(ok);
    QCOMPARE(ok->token, QStringLiteral("token-of-dana-123456"));
    QCOMPARE(ok->idleTimeout, std::chrono::seconds(1800));
    QCOMPARE(ok->displayName, QStringLiteral("Dana Dispatcher"));
    QVERIFY(!server->lastSeen("Login").has("authorization"));
    QVERIFY(server->lastSeen("Login").deadline > std::chrono::seconds(19));

    await(client->logout(ok->token));
    QCOMPARE(server->lastSeen("Logout").header("authorization"), "Bearer token-of-dana-123456");
    QCOMPARE(server->lastSeen("Logout").authority, "keyvane.norvale.test");
  }

  void refusals() {
    server->setScript({.code = grpc::StatusCode::UNAUTHENTICATED, .message = "Second factor required."});
    IdentityResult result = await(signIn()->login("dana", "pw", ""));
    QVERIFY(result == IdentityResult(IdentityRefused{"Second factor required.", true}));

    server->setScript({.code = grpc::StatusCode::UNAUTHENTICATED});
    result = await(signIn()->login("dana", "pw", ""));
    QVERIFY(result == IdentityResult(IdentityRefused{"UNAUTHENTICATED", false}));
  }

  void unreachableOrSilentServiceIsUnavailable() {
    server->setScript({.neverAnswer = true});
    auto silent = signIn(std::chrono::milliseconds(200));
    QVERIFY(std::holds_alternative<IdentityUnavailable>(await(silent->login("dana", "pw", ""))));
    // Logging out of a silent service ends with the deadline, without an error.
    await(silent->logout("tok"));

    const int port = server->port();
    server.reset();
    auto client = IdentitySignIn::grpc(pkiCa(), deskAt(port, "keyvane.norvale.test"));
    QVERIFY(std::holds_alternative<IdentityUnavailable>(await(client->login("dana", "pw", ""))));
    await(client->logout("tok"));
  }
};

QTEST_GUILESS_MAIN(IdentitySignInChannelTest)
#include "identity_sign_in_channel_test.moc"
