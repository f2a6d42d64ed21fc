// The saved-session store over the real Secret Service. Run through with-secret-service, which
// provides a private, unlocked keyring.
#include "desk/state/keychain_session_store.h"
#include "platform/secure_store_qtkeychain.h"
#include "task_helpers.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

using namespace std::chrono_literals;
using norvale::KeychainSessionStore;
using norvale::QtKeychainSecureStore;
using norvale::SavedSession;
using norvale::SecureStoreError;

namespace {

// Freezes the keyring daemon for as long as it lives, so calls to it get no answer.
class FrozenDaemon {
public:
  explicit FrozenDaemon(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
  ~FrozenDaemon() { ::kill(pid_, SIGCONT); }
  FrozenDaemon(const FrozenDaemon &) = delete;
  FrozenDaemon &operator=(const FrozenDaemon &) = delete;

private:
  pid_t pid_;
};

// The test helpers never hang on a task that throws; this one catches the failure to look at it.
QCoro::Task<bool> readTimesOut(std::shared_ptr<QtKeychainSecureStore> keychain) {
  try {
    co_await keychain->read(QString::fromLatin1(KeychainSessionStore::kKey));
  } catch (const SecureStoreError &error) {
    co_return error.timedOut();
  }
  co_return false;
}

} // namespace

class KeychainSessionStoreTest : public QObject {
  Q_OBJECT

  std::shared_ptr<QtKeychainSecureStore> keychain_ = std::make_shared<QtKeychainSecureStore>();
  KeychainSessionStore store_{keychain_};

  std::optional<QString> rawEntry() {
    return norvale::test::await(keychain_->read(QString::fromLatin1(KeychainSessionStore::kKey)));
  }

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_TEST_SECRET_SERVICE_PID")) {
      QFAIL("run this test through with-secret-service");
    }
  }

  void writeReadOverwriteClear() {
    norvale::test::await(store_.clear());
    QCOMPARE(norvale::test::await(store_.read()), std::nullopt);

    const SavedSession first{QStringLiteral("Mira \"Ops\" Lind"), QStringLiteral("tok-1/ä"), true,
                             QStringLiteral("mira")};
    norvale::test::await(store_.write(first));
    QCOMPARE(norvale::test::await(store_.read()), first);
    const QString stored =
        QStringLiteral("{\"username\":\"Mira \\\"Ops\\\" Lind\",\"token\":\"tok-1/ä\",\"identity\":true,"
                       "\"signInName\":\"mira\"}");
    QCOMPARE(rawEntry(), stored);

    const SavedSession second{QStringLiteral("mira"), QStringLiteral("tok-2"), true};
    norvale::test::await(store_.write(second));
    QCOMPARE(norvale::test::await(store_.read()), second);

    norvale::test::await(store_.clear());
    QCOMPARE(norvale::test::await(store_.read()), std::nullopt);
    QCOMPARE(rawEntry(), std::nullopt);
  }

  void clearWhenMissingCompletes() {
    norvale::test::await(store_.clear());
    norvale::test::await(store_.clear());
    QCOMPARE(rawEntry(), std::nullopt);
  }

  void unreadableEntryIsLeftInPlace() {
    const QString key = QString::fromLatin1(KeychainSessionStore::kKey);
    norvale::test::await(keychain_->write(key, QStringLiteral("not json")));
    QCOMPARE(norvale::test::await(store_.read()), std::nullopt);
    QCOMPARE(rawEntry(), QStringLiteral("not json"));
    norvale::test::await(store_.clear());
  }

  void aKeyringThatStopsAnsweringTimesOut() {
    const pid_t daemon = qEnvironmentVariableIntValue("NORVALE_TEST_SECRET_SERVICE_PID");
    auto impatient =
        std::make_shared<QtKeychainSecureStore>(QString::fromLatin1(QtKeychainSecureStore::kService), 300ms);
    KeychainSessionStore store(impatient);
    {
      FrozenDaemon frozen(daemon);
      const bool timedOut = norvale::test::await(readTimesOut(impatient));
      QVERIFY(timedOut);
      // The session store turns the same silence into "nothing saved" instead of waiting.
      QCOMPARE(norvale::test::await(store.read()), std::nullopt);
      norvale::test::await(store.write(SavedSession{QStringLiteral("u"), QStringLiteral("t"), true}));
    }
    // Once the daemon answers again the abandoned calls drain and the store works as before.
    const SavedSession after{QStringLiteral("after"), QStringLiteral("t2"), true};
    norvale::test::await(store_.write(after));
    QCOMPARE(norvale::test::await(store_.read()), after);
    norvale::test::await(store_.clear());
  }
};

QTEST_GUILESS_MAIN(KeychainSessionStoreTest)
#include "keychain_session_store_test.moc"
