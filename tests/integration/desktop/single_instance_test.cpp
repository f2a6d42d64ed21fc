// One app per user session: the first start holds the app's name on the session bus, a later start
// hands its arguments over and is told to end, and the name is free again once the first is gone.
// Each start has a bus connection of its own, as two processes would. Run through
// with-secret-service (for its private bus).
#include "platform/single_instance.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace norvale;

namespace {

constexpr int kPatience = 10000; // ms: a real bus

// A start's own connection to the session bus, closed with it.
struct Start {
  QString name;
  QDBusConnection bus;
  SingleInstance instance;

  explicit Start(const QString &name)
      : name(name), bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)), instance(bus) {}
  ~Start() { QDBusConnection::disconnectFromBus(name); }
};

} // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_PRIVATE_SESSION_BUS")) {
      QFAIL("run this test through with-secret-service: it needs a private session bus");
    }
  }

  // With the desktop's activation token of that start, which the first needs to take the keyboard.
  void aSecondStartHandsItsArgumentsToTheFirst_data() {
    QTest::addColumn<QString>("token");
    QTest::newRow("with a token") << QStringLiteral("launcher-1234_TIME5678");
    QTest::newRow("without") << QString();
  }
  void aSecondStartHandsItsArgumentsToTheFirst() {
    QFETCH(QString, token);
    Start first(QStringLiteral("first"));
    QSignalSpy activated(&first.instance, &SingleInstance::activated);
    QCOMPARE(first.instance.claim({}), SingleInstance::Role::first);

    // The second start waits for the first's answer, which the first gives from its event loop:
    // so the second runs on a thread, as it would run in a process of its own.
    SingleInstance::Role role = SingleInstance::Role::first;
    std::unique_ptr<QThread> second(QThread::create([&role, token] {
      SingleInstance instance(
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second")));
      role = instance.claim({QStringLiteral("--from-launcher")}, token);
    }));
    second->start();
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), kPatience);
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    QCOMPARE(role, SingleInstance::Role::handedOver);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.front().at(0).toStringList(), QStringList{QStringLiteral("--from-launcher")});
    QCOMPARE(activated.front().at(1).toString(), token);
  }

  void theNameIsFreeOnceTheFirstIsGone() {
    {
      Start first(QStringLiteral("first"));
      QCOMPARE(first.instance.claim({}), SingleInstance::Role::first);
    }
    Start next(QStringLiteral("next"));
    QCOMPARE(next.instance.claim({}), SingleInstance::Role::first);
  }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
