#include "desk/state/keychain_session_store.h"
#include "session_fake_secure_store.h"
#include "task_helpers.h"

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using norvale::KeychainSessionStore;
using norvale::SavedSession;
using norvale::SecureStore;
using norvale::test::await;
using norvale::test::FakeSecureStore;

namespace {

const QString kKey = QStringLiteral("session.v1");

// Whether the task ends without a failure reaching its caller.
bool succeeds(QCoro::Task<> task) {
  try {
    await(std::move(task));
  } catch (...) {
    return false;
  }
  return true;
}

} // namespace

class SessionStoreTest : public QObject {
  Q_OBJECT

  std::shared_ptr<FakeSecureStore> secure_;
  std::unique_ptr<KeychainSessionStore> store_;

private Q_SLOTS:
  void init() {
    secure_ = std::make_shared<FakeSecureStore>();
    store_ = std::make_unique<KeychainSessionStore>(secure_);
  }

  void readsTheEntryOrNone_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<std::optional<SavedSession>>("expected");
    const auto session = [](const char *username, const char *token, bool identity) {
      return std::optional<SavedSession>(
          SavedSession{QString::fromUtf8(username), QString::fromUtf8(token), identity});
    };
    const std::optional<SavedSession> none;

    QTest::newRow("complete") << "{\"username\":\"U\",\"token\":\"T\",\"identity\":true}"
                              << session("U", "T", true);
    QTest::newRow("no identity member") << "{\"username\":\"U\",\"token\":\"T\"}" << session("U", "T", false);
    QTest::newRow("identity not a boolean")
        << "{\"username\":\"U\",\"token\":\"T\",\"identity\":\"true\"}" << session("U", "T", false);
    QTest::newRow("identity false") << "{\"username\":\"U\",\"token\":\"T\",\"identity\":false}"
                                    << session("U", "T", false);
    QTest::newRow("members in another order, white space")
        << "{ \"identity\": true,\n \"token\": \"T\", \"username\": \"U\" }" << session("U", "T", true);
    QTest::newRow("escaped strings")
        << "{\"username\":\"Dana \\\"Ops\\\"\\u00e9\",\"token\":\"a\\\\b\",\"identity\":true}"
        << session("Dana \"Ops\"\xc3\xa9", "a\\b", true);
    const auto named = [](const char *signInName) {
      return std::optional<SavedSession>(SavedSession{QStringLiteral("Dana Whitfield"), QStringLiteral("T"),
                                                      true, QString::fromUtf8(signInName)});
    };
    QTest::newRow("sign-in name") << "{\"username\":\"Dana Whitfield\",\"token\":\"T\",\"identity\":true,"
                                     "\"signInName\":\"dana\"}"
                                  << named("dana");
    QTest::newRow("sign-in name not a string")
        << "{\"username\":\"Dana Whitfield\",\"token\":\"T\",\"identity\":true,\"signInName\":7}"
        << named("");
    QTest::newRow("numeric token") << "{\"username\":\"U\",\"token\":42,\"identity\":true}" << none;
    QTest::newRow("no token") << "{\"username\":\"U\",\"identity\":true}" << none;
    QTest::newRow("null user name") << "{\"username\":null,\"token\":\"T\",\"identity\":true}" << none;
    QTest::newRow("not JSON") << "username=U;token=T" << none;
    QTest::newRow("truncated") << "{\"username\":\"U\",\"token\":\"T\"" << none;
    QTest::newRow("an array") << "[\"U\",\"T\",true]" << none;
    QTest::newRow("a string") << "\"U\"" << none;
    QTest::newRow("empty") << "" << none;
  }

  void readsTheEntryOrNone() {
    QFETCH(QString, entry);
    QFETCH(std::optional<SavedSession>, expected);
    secure_->items.insert(kKey, entry);

    QCOMPARE(await(store_->read()), expected);
    // Reading never repairs or deletes: a damaged entry waits for the next sign-in to replace it.
    QCOMPARE(secure_->items.value(kKey), entry);
    QCOMPARE(secure_->writes + secure_->removes, 0);
  }

  void readsNoneWhenNothingIsStored() {
    secure_->items.insert(QStringLiteral("another.key"),
                          "{\"username\":\"U\",\"token\":\"T\",\"identity\":true}");
    QCOMPARE(await(store_->read()), std::nullopt);
  }

  void writesCompactJsonInMemberOrder() {
    const SavedSession session{QStringLiteral("Dana \"Ops\" \\ Lind\n\u00e9"), QStringLiteral("tok/en+1"),
                               true, QStringLiteral("dana\"")};
    await(store_->write(session));

    QCOMPARE(secure_->items.value(kKey),
             QStringLiteral("{\"username\":\"Dana \\\"Ops\\\" \\\\ Lind\\n\u00e9\","
                            "\"token\":\"tok/en+1\",\"identity\":true,\"signInName\":\"dana\\\"\"}"));
    QCOMPARE(await(store_->read()), session);
  }

  void writingTwiceKeepsTheSecond() {
    await(store_->write(SavedSession{QStringLiteral("first"), QStringLiteral("t1"), true}));
    await(store_->write(SavedSession{QStringLiteral("second"), QStringLiteral("t2"), true}));

    QCOMPARE(secure_->items.size(), 1);
    QCOMPARE(
        secure_->items.value(kKey),
        QStringLiteral("{\"username\":\"second\",\"token\":\"t2\",\"identity\":true,\"signInName\":\"\"}"));
  }

  void clearDeletesTheEntryAndToleratesNone() {
    secure_->items.insert(kKey, QStringLiteral("not even JSON"));
    await(store_->clear());
    QVERIFY(!secure_->items.contains(kKey));

    QVERIFY(succeeds(store_->clear()));
    QCOMPARE(secure_->removes, 2);
  }

  void aFailingSecureStoreIsSwallowed() {
    secure_->items.insert(kKey, QStringLiteral("{\"username\":\"U\",\"token\":\"T\",\"identity\":true}"));
    secure_->failing = true;

    QCOMPARE(await(store_->read()), std::nullopt);
    QVERIFY(succeeds(store_->write(SavedSession{QStringLiteral("V"), QStringLiteral("W"), true})));
    QVERIFY(succeeds(store_->clear()));
    QCOMPARE(secure_->writes, 1);
    QCOMPARE(secure_->removes, 1);
  }

  // The note in the settings spares a start without a saved session the keychain's round trip; it
  // must never hide a session that is there. Each row: the note found, whether a session is in the
  // keychain, whether the keychain is asked, and the note left behind.
  void aNoteOfNoneSparesTheKeychain_data() {
    QTest::addColumn<QVariant>("found");
    QTest::addColumn<bool>("inKeychain");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QVariant>("left");
    QTest::newRow("none noted") << QVariant(false) << false << false << QVariant(false);
    QTest::newRow("none noted, as the file keeps it")
        << QVariant(QStringLiteral("false")) << false << false << QVariant(QStringLiteral("false"));
    QTest::newRow("no note yet, no session") << QVariant() << false << true << QVariant(false);
    QTest::newRow("no note yet, a session") << QVariant() << true << true << QVariant(true);
    QTest::newRow("a session noted") << QVariant(true) << true << true << QVariant(true);
    QTest::newRow("a session noted, gone since") << QVariant(true) << false << true << QVariant(false);
  }
  void aNoteOfNoneSparesTheKeychain() {
    QFETCH(QVariant, found);
    QFETCH(bool, inKeychain);
    QFETCH(bool, asked);
    QFETCH(QVariant, left);
    QTemporaryDir dir;
    auto notes = std::make_shared<QSettings>(dir.filePath(QStringLiteral("notes.ini")), QSettings::IniFormat);
    if (found.isValid()) {
      notes->setValue(QLatin1String(KeychainSessionStore::kSavedNoteKey), found);
    }
    const SavedSession session{QStringLiteral("U"), QStringLiteral("T"), true};
    if (inKeychain) {
      secure_->items.insert(kKey, KeychainSessionStore::encode(session));
    }
    SecureStore::registerStore(secure_);
    KeychainSessionStore store(notes);
    const std::optional<SavedSession> read = await(store.read());
    SecureStore::registerStore(nullptr);
    QCOMPARE(read, inKeychain ? std::optional<SavedSession>(session) : std::nullopt);
    QCOMPARE(secure_->reads, asked ? 1 : 0);
    QCOMPARE(notes->value(QLatin1String(KeychainSessionStore::kSavedNoteKey)), left);
  }

  // Saving notes a session before the keychain holds it, clearing notes none only once the keychain
  // let it go, and a keychain that fails leaves a note that makes the next start ask it.
  void savingAndClearingKeepTheNoteOnTheSafeSide() {
    QTemporaryDir dir;
    auto notes = std::make_shared<QSettings>(dir.filePath(QStringLiteral("notes.ini")), QSettings::IniFormat);
    const QLatin1String key(KeychainSessionStore::kSavedNoteKey);
    notes->setValue(key, false);
    SecureStore::registerStore(secure_);
    KeychainSessionStore store(notes);
    secure_->failing = true;
    QVERIFY(succeeds(store.write(SavedSession{QStringLiteral("U"), QStringLiteral("T"), true})));
    QCOMPARE(notes->value(key), QVariant(true));
    secure_->failing = false;
    await(store.write(SavedSession{QStringLiteral("U"), QStringLiteral("T"), true}));
    secure_->failing = true;
    QVERIFY(succeeds(store.clear()));
    QCOMPARE(notes->value(key), QVariant(true));
    secure_->failing = false;
    await(store.clear());
    QCOMPARE(notes->value(key), QVariant(false));
    SecureStore::registerStore(nullptr);
  }

  // The runner registers the platform store after the App library may have made its objects.
  void theDefaultStoreUsesWhateverTheRunnerRegistered() {
    SecureStore::registerStore(nullptr);
    KeychainSessionStore store;
    await(store.write(SavedSession{QStringLiteral("U"), QStringLiteral("T"), true}));
    QCOMPARE(await(store.read()), std::nullopt);

    SecureStore::registerStore(secure_);
    await(store.write(SavedSession{QStringLiteral("U"), QStringLiteral("T"), true}));
    QCOMPARE(await(store.read()), (SavedSession{QStringLiteral("U"), QStringLiteral("T"), true}));
    await(store.clear());
    QVERIFY(secure_->items.isEmpty());
    SecureStore::registerStore(nullptr);
  }
};

QTEST_GUILESS_MAIN(SessionStoreTest)
#include "session_store_test.moc"
