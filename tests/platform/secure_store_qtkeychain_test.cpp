// The QtKeychain store where no secure storage can be reached: every operation fails, and a read
// is not mistaken for "no such item".
#include "platform/secure_store_qtkeychain.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using norvale::QtKeychainSecureStore;
using norvale::SecureStoreError;

namespace {

// How an operation ended; QCoro::waitFor never returns from a task that throws.
enum class Outcome { succeeded, failed, timedOut };

QCoro::Task<Outcome> outcome(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const SecureStoreError &error) {
    co_return error.timedOut() ? Outcome::timedOut : Outcome::failed;
  }
  co_return Outcome::succeeded;
}

QCoro::Task<> discardValue(QCoro::Task<std::optional<QString>> task) {
  co_await std::move(task);
}

} // namespace

class SecureStoreQtKeychainTest : public QObject {
  Q_OBJECT

  QTemporaryDir home_;

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // No session bus, so neither the Secret Service nor KWallet.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + home_.filePath("no-bus").toUtf8());
    qunsetenv("DISPLAY");
  }

  void everyOperationFailsWithoutSecureStorage() {
    QtKeychainSecureStore store;
    const QString key = QStringLiteral("session.v1");

    QCOMPARE(QCoro::waitFor(outcome(store.write(key, QStringLiteral("secret-token")))), Outcome::failed);
    QCOMPARE(QCoro::waitFor(outcome(discardValue(store.read(key)))), Outcome::failed);
    QCOMPARE(QCoro::waitFor(outcome(store.remove(key))), Outcome::failed);
  }
};

QTEST_GUILESS_MAIN(SecureStoreQtKeychainTest)
#include "secure_store_qtkeychain_test.moc"
