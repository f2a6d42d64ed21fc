// Desktop notifications through org.freedesktop.Notifications, against a notification service of
// the test's own on a private session bus: texts arrive as plain text, a tag is replaced and
// withdrawn in place, a click comes back as the notification's target, and a desktop without a
// notification service costs nothing. Run through with-secret-service (for its private bus).
#include "notification_service.h"
#include "platform/freedesktop_notifier.h"

#include "event_loop.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace norvale;
using test::NotificationService;

namespace {

constexpr int kPatience = 10000; // ms: a real bus

const DesktopNotification kTicket{QStringLiteral("New ticket T-7"),
                                  QStringLiteral("<b>Fibre down</b> & more\nRiverside Flats"),
                                  QStringLiteral("T-7")};

} // namespace

class FreedesktopNotifierTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_PRIVATE_SESSION_BUS")) {
      QFAIL("run this test through with-secret-service: it needs a private session bus");
    }
  }

  // A server that reads markup in the body gets it escaped; one that does not gets it as written.
  void textsArriveAsPlainText_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    QTest::newRow("body-markup") << QStringList{"actions", "body", "body-markup"}
                                 << QStringLiteral(
                                        "&lt;b&gt;Fibre down&lt;/b&gt; &amp; more\nRiverside Flats");
    QTest::newRow("no markup") << QStringList{"actions", "body"} << kTicket.body;
  }
  void textsArriveAsPlainText() {
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    NotificationService service(capabilities);
    QVERIFY(service.registered());
    FreedesktopNotifier notifier;
    notifier.show(QStringLiteral("T-7"), kTicket);
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    const NotificationService::Notified &shown = service.notified().front();
    QCOMPARE(shown.summary, kTicket.title);
    QCOMPARE(shown.body, body);
    QCOMPARE(shown.appName, QStringLiteral("Norvale"));
    QCOMPARE(shown.appIcon, QStringLiteral("com.morvel.norvale"));
    QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("com.morvel.norvale"));
    QVERIFY(shown.actions.contains(QStringLiteral("default")));
  }

  void aTagIsReplacedAndWithdrawnInPlace() {
    NotificationService service;
    FreedesktopNotifier notifier;
    notifier.show(QStringLiteral("summary"), {QStringLiteral("3 new tickets"), QString(), QString()});
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    // Shown again twice in a row, whether or not the first has been given its id by then: one
    // notification, replaced in place, ending with the newest text.
    notifier.show(QStringLiteral("summary"), {QStringLiteral("4 new tickets"), QString(), QString()});
    notifier.show(QStringLiteral("summary"), {QStringLiteral("5 new tickets"), QString(), QString()});
    QTRY_VERIFY_WITH_TIMEOUT(service.notified().back().summary == QStringLiteral("5 new tickets"), kPatience);
    QCOMPARE(service.shown().size(), size_t(1));
    for (size_t i = 1; i < service.notified().size(); ++i) {
      QCOMPARE(service.notified().at(i).replacesId, service.notified().front().id);
    }

    notifier.withdraw(QStringLiteral("summary"));
    QTRY_VERIFY_WITH_TIMEOUT(service.shown().empty(), kPatience);
  }

  // A click comes back as the notification's target, with the desktop's activation token when the
  // service sent one before the action (the window needs it to take the keyboard).
  void aClickComesBackAsTheTarget_data() {
    QTest::addColumn<QString>("token");
    QTest::newRow("with a token") << QStringLiteral("notification-click-42");
    QTest::newRow("without") << QString();
  }
  void aClickComesBackAsTheTarget() {
    QFETCH(QString, token);
    NotificationService service;
    FreedesktopNotifier notifier;
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    notifier.show(QStringLiteral("T-1"),
                  {QStringLiteral("New ticket T-1"), QString(), QStringLiteral("T-1")});
    notifier.show(QStringLiteral("T-7"), kTicket);
    QTRY_COMPARE_WITH_TIMEOUT(service.shown().size(), size_t(2), kPatience);
    service.click(service.notified().back().id, token);
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, kPatience);
    QCOMPARE(activated.front().at(0).toString(), QStringLiteral("T-7"));
    QCOMPARE(activated.front().at(1).toString(), token);
    // The token was for that click only.
    service.click(service.notified().front().id);
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 2, kPatience);
    QCOMPARE(activated.back().at(0).toString(), QStringLiteral("T-1"));
    QCOMPARE(activated.back().at(1).toString(), QString());
  }

  // Whether the body is escaped is asked of the program that shows it: another service that takes
  // the name meanwhile is asked again before it is sent anything.
  void aServiceThatReplacesAnotherIsAskedAgain_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("body");
    const QString escaped = QStringLiteral("&lt;b&gt;Fibre down&lt;/b&gt; &amp; more\nRiverside Flats");
    QTest::newRow("to one that reads markup")
        << QStringList{"actions", "body"} << QStringList{"actions", "body", "body-markup"} << escaped;
    QTest::newRow("to one that does not")
        << QStringList{"actions", "body", "body-markup"} << QStringList{"actions", "body"} << kTicket.body;
  }
  void aServiceThatReplacesAnotherIsAskedAgain() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, body);
    FreedesktopNotifier notifier;
    {
      NotificationService first(before);
      QVERIFY(first.registered());
      notifier.show(QStringLiteral("T-1"),
                    {QStringLiteral("New ticket T-1"), kTicket.body, QStringLiteral("T-1")});
      QTRY_COMPARE_WITH_TIMEOUT(first.notified().size(), size_t(1), kPatience);
    }
    NotificationService second(after);
    QVERIFY(second.registered());
    // At once, before the notifier may have heard of the change: it must not use what it knew.
    notifier.show(QStringLiteral("T-7"), kTicket);
    QTRY_COMPARE_WITH_TIMEOUT(second.notified().size(), size_t(1), kPatience);
    QCOMPARE(second.notified().front().summary, kTicket.title);
    QCOMPARE(second.notified().front().body, body);
    // A tag shown by the first is new to the second, not a replacement of an id it never gave.
    notifier.show(QStringLiteral("T-1"),
                  {QStringLiteral("New ticket T-1"), QString(), QStringLiteral("T-1")});
    QTRY_COMPARE_WITH_TIMEOUT(second.notified().size(), size_t(2), kPatience);
    QCOMPARE(second.notified().back().replacesId, 0u);
  }

  // A long body is cut on whole characters, never between the two halves of a surrogate pair, and
  // only then escaped for a service that reads markup (so that no escape is cut either).
  void aLongBodyIsCutOnWholeCharacters_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    const qsizetype max = DesktopNotifier::kMaxBodyCharacters;
    const QString face = QStringLiteral("\U0001F600");
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("a pair where the cut falls")
        << QStringList{"body"} << QString(max - 2, QLatin1Char('a')) + face + QStringLiteral("bbbbbbbbbb")
        << QString(max - 2, QLatin1Char('a')) + face + ellipsis;
    QTest::newRow("pairs only") << QStringList{"body"} << face.repeated(max + 1)
                                << face.repeated(max - 1) + ellipsis;
    QTest::newRow("just fits") << QStringList{"body"} << face.repeated(max) << face.repeated(max);
    QTest::newRow("escaped after the cut")
        << QStringList{"body", "body-markup"} << QString(max - 2, QLatin1Char('a')) + QStringLiteral("&<b>")
        << QString(max - 2, QLatin1Char('a')) + QStringLiteral("&amp;") + ellipsis;
  }
  void aLongBodyIsCutOnWholeCharacters() {
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    QFETCH(QString, shown);
    NotificationService service(capabilities);
    QVERIFY(service.registered());
    FreedesktopNotifier notifier;
    notifier.show(QStringLiteral("T-7"), {kTicket.title, body, QStringLiteral("T-7")});
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    QCOMPARE(service.notified().front().body, shown);
  }

  // Nothing listens: nothing shows and nothing fails. A service that starts later is used.
  void withoutAServiceNothingShowsUntilOneStarts() {
    FreedesktopNotifier notifier;
    notifier.show(QStringLiteral("T-1"), kTicket);
    notifier.withdraw(QStringLiteral("T-2"));
    // A round trip on the same connection: the bus has refused the notifier's call by its end.
    QVERIFY(
        !QDBusConnection::sessionBus().interface()->isServiceRegistered(FreedesktopNotifier::serviceName()));
    test::drainEvents();
    NotificationService service;
    QVERIFY(service.notified().empty());
    notifier.show(QStringLiteral("T-7"), kTicket);
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
  }
};

QTEST_GUILESS_MAIN(FreedesktopNotifierTest)
#include "freedesktop_notifier_test.moc"
