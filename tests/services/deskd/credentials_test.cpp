// The server's own credential checks, against published vectors where there are some.
#include "password_hash.h"
#include "totp.h"

#include <QTest>

using namespace norvale::deskd;

namespace {

Bytes asciiSecret(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::chrono::system_clock::time_point at(long long unixSeconds) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
}

} // namespace

class CredentialsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The SHA-1 rows of RFC 6238's table, cut to six digits as the authenticator apps show them (its
  // year-2603 row is beyond what system_clock holds here).
  void totpMatchesTheReferenceVectors_data() {
    QTest::addColumn<qlonglong>("time");
    QTest::addColumn<QString>("code");
    QTest::newRow("59") << 59LL << QStringLiteral("287082");
    QTest::newRow("1111111109") << 1111111109LL << QStringLiteral("081804");
    QTest::newRow("1111111111") << 1111111111LL << QStringLiteral("050471");
    QTest::newRow("1234567890") << 1234567890LL << QStringLiteral("005924");
    QTest::newRow("2000000000") << 2000000000LL << QStringLiteral("279037");
  }

  void totpMatchesTheReferenceVectors() {
    QFETCH(qlonglong, time);
    QFETCH(QString, code);
    QCOMPARE(QString::fromStdString(totpCode(asciiSecret("12345678901234567890"), at(time))), code);
  }

  void totpAcceptsOneStepOfDriftAndNoMore() {
    const Bytes secret = asciiSecret("12345678901234567890");
    const std::string code = totpCode(secret, at(1111111111));
    QVERIFY(verifyTotp(secret, code, at(1111111111)));
    QVERIFY(verifyTotp(secret, code, at(1111111111 + 30)));
    QVERIFY(verifyTotp(secret, code, at(1111111111 - 30)));
    QVERIFY(!verifyTotp(secret, code, at(1111111111 + 90)));
    QVERIFY(!verifyTotp(secret, "", at(1111111111)));
    QVERIFY(!verifyTotp(secret, code + "0", at(1111111111)));
  }

  void passwordHashesVerifyOnlyTheirPassword() {
    const std::string stored = hashPassword("correct horse");
    QVERIFY(stored.rfind("scrypt$", 0) == 0);
    QVERIFY(stored.find("correct horse") == std::string::npos);
    QVERIFY(verifyPassword("correct horse", stored));
    QVERIFY(!verifyPassword("correct horsE", stored));
    QVERIFY(!verifyPassword("", stored));
    // Two hashes of one password differ by their salt.
    QVERIFY(hashPassword("correct horse") != stored);
    QVERIFY(!verifyPassword("correct horse", "scrypt$14$8$1$not-base64$"));
    QVERIFY(!verifyPassword("correct horse", ""));
    QVERIFY(!verifyPassword("anything", decoyPasswordHash()));
  }
};

QTEST_GUILESS_MAIN(CredentialsTest)
#include "credentials_test.moc"
