// The desk on the desktop, with the app's own screens over the fake desk and the real notifier on a
// private session bus, where a notification service of the test's own records what the app sends:
// a new ticket pushed while the window is inactive is announced once and not while it is active, a
// burst of five is three tickets alone and one summary of five, clicking a notification opens its
// ticket, "Notify Me of New Tickets" turns it all off (and stays off), the launcher badge counts the
// new tickets, and the inbox marks a ticket a colleague changed since it was opened. A storm of a
// thousand new tickets, through the presence alone, makes a handful of calls to the desktop, and
// every ticket ends counted on screen and on the badge. Run through with-secret-service.
#include "desk/state/announcement_pacer.h"
#include "desk/state/desk_store.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/inbox/subject_cell.h"
#include "desk/ui/presence/desktop_presence.h"
#include "desk/ui/shell/menu_bar.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/root.h"
#include "kit/morvel_table.h"
#include "notification_service.h"
#include "platform/freedesktop_notifier.h"
#include "platform/launcher_badge.h"
#include "ticket_fixtures.h"
#include "ui_session_rig.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace norvale;
using morvel::care::v1::Ticket;
using morvel::care::v1::TICKET_STATE_ACKNOWLEDGED;
using morvel::care::v1::TICKET_STATE_NEW;
using test::NotificationService;
using test::settle;
using namespace std::chrono_literals;

namespace {

constexpr int kPatience = 10000; // ms: a real bus

Ticket newTicket(const std::string &id, const std::string &subject = "Fibre down") {
  Ticket ticket = test::makeTicket(id, TICKET_STATE_NEW, 1);
  ticket.set_subject(subject);
  ticket.set_tenantname("Riverside Flats");
  return ticket;
}

// What docks hear of the launcher entry.
class BadgeListener : public QObject {
  Q_OBJECT

public:
  BadgeListener() {
    QDBusConnection::sessionBus().connect(QString(), QString(), UnityLauncherBadge::interfaceName(),
                                          QStringLiteral("Update"), this,
                                          SLOT(onUpdate(QString, QVariantMap)));
  }
  QString appUri;
  std::optional<qint64> count;
  int updates = 0;

public Q_SLOTS:
  void onUpdate(const QString &uri, const QVariantMap &properties) {
    ++updates;
    appUri = uri;
    count = properties.value(QStringLiteral("count-visible")).toBool()
                ? properties.value(QStringLiteral("count")).toLongLong()
                : 0;
  }
};

// The desktop parts of this system, over the private bus, keeping what they keep in `dir`, paced by
// `clock`.
DesktopParts desktopParts(const QTemporaryDir &dir, std::shared_ptr<Clock> clock) {
  DesktopParts parts;
  parts.notifier = std::make_unique<FreedesktopNotifier>();
  parts.badge = std::make_unique<UnityLauncherBadge>();
  parts.settings =
      std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  parts.dataFolder = dir.path();
  parts.clock = std::move(clock);
  return parts;
}

// The desk's first load, once signed in: two groups, a new ticket T1 and an older one T2.
void loadDesk(test::FakeDeskApi &api) {
  api.lastWatch()->pushResync();
  settle();
  api.pending(QStringLiteral("listGroups"))
      ->reply(std::vector<morvel::care::v1::Group>{test::makeGroup("noc", "Network Operations"),
                                                   test::makeGroup("billing", "Billing")});
  settle();
  morvel::care::v1::DeskListTicketsResponse page;
  *page.add_tickets() = newTicket("T1");
  *page.add_tickets() = test::makeTicket("T2", TICKET_STATE_ACKNOWLEDGED, 3);
  page.set_total(2);
  api.pending(QStringLiteral("listTickets"))->reply(page);
  settle();
}

// A signed-in desk, live, in a window of its own beside another window of the desktop. Time for the
// presence passes only by pass().
struct AnnouncingDesk {
  QTemporaryDir dir;
  test::SessionRig rig;
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::unique_ptr<DeskApp> app;
  QWidget elsewhere;

  AnnouncingDesk() {
    rig.desk->answer = test::deskSession(QStringLiteral("Dana Dispatcher"), {"dispatcher", "noc"});
    app = std::make_unique<DeskApp>(rig.controller(), desktopParts(dir, clock));
    test::showSignedIn(*app);
    loadDesk(api());
  }

  QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }

  test::FakeDeskApi &api() const { return *rig.desk->lastApi(); }
  DeskStore *store() const { return app->session()->workspace()->store(); }
  void push(const Ticket &ticket) {
    api().lastWatch()->pushTicket(ticket);
    settle();
  }
  void pass(Clock::Duration time) {
    clock->advance(time);
    settle();
  }

  void workElsewhere() {
    elsewhere.resize(200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!app->isActiveWindow(), kPatience);
  }
  void workHere() {
    app->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(app->isActiveWindow(), kPatience);
  }
  QAction *menuItem(const QString &text) const { return app->menuBar()->action(text); }
};

// Lets the calls the app has made so far reach the service, and the calls those lead to: a call of
// our own on the app's connection is answered only after the service has handled the ones before it.
// So the tickets of a storm come as they do in use, each after the desktop has heard of the last.
void settleBus(const NotificationService &service) {
  size_t seen = size_t(-1);
  for (size_t now = 0; (now = service.notified().size() + service.closed().size()) != seen;) {
    seen = now;
    const QDBusPendingCall ping = QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        FreedesktopNotifier::serviceName(), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation")));
    QDeadlineTimer patience(kPatience);
    while (!ping.isFinished() && !patience.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    settle();
  }
}

// The presence of a signed-in desk without the screens, which would only slow a storm down: no
// window, so every ticket is news to announce. Time for the presence passes only by pass().
struct StormDesk {
  QTemporaryDir dir;
  test::SessionRig rig;
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::unique_ptr<SessionController> session = rig.controller();
  Navigation navigation;
  std::unique_ptr<DesktopPresence> presence;

  StormDesk() {
    rig.desk->answer = test::deskSession(QStringLiteral("Dana Dispatcher"), {"dispatcher", "noc"});
    presence = std::make_unique<DesktopPresence>(session.get(), &navigation, desktopParts(dir, clock));
    auto signedIn = test::collect(session->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QString()));
    settle();
    if (!*signedIn || !session->workspace()) {
      qFatal("the desk did not open");
    }
    loadDesk(api());
  }

  test::FakeDeskApi &api() const { return *rig.desk->lastApi(); }
  DeskStore *store() const { return session->workspace()->store(); }
  // New tickets S1, S2, … `spacing` apart.
  void storm(int tickets, Clock::Duration spacing, const NotificationService &service) {
    for (int i = 1; i <= tickets; ++i) {
      if (i > 1) {
        pass(spacing);
      }
      api().lastWatch()->pushTicket(newTicket("S" + std::to_string(i)));
      settle();
      settleBus(service);
    }
  }
  void pass(Clock::Duration time) {
    clock->advance(time);
    settle();
  }
};

QStringList summaries(const NotificationService &service) {
  QStringList summaries;
  for (const auto &notified : service.notified()) {
    summaries << notified.summary;
  }
  return summaries;
}

} // namespace

class DeskAnnouncementsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_PRIVATE_SESSION_BUS")) {
      QFAIL("run this test through with-secret-service: it needs a private session bus");
    }
  }

  // Each case checks what was not sent by a later ticket that is: by the time that one arrives,
  // anything sent before it would have arrived too.
  void aNewTicketPushedWhileTheWindowIsInactiveIsAnnouncedOnce() {
    NotificationService service;
    AnnouncingDesk desk;
    desk.workElsewhere();
    desk.push(newTicket("T9", "Fibre <b>down</b> in block C"));
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    const NotificationService::Notified &shown = service.notified().front();
    QCOMPARE(shown.summary, QStringLiteral("New ticket T9"));
    QCOMPARE(shown.body, QStringLiteral("Fibre <b>down</b> in block C\nRiverside Flats"));

    // The same ticket again, and a change of a held ticket: no news.
    desk.push(newTicket("T9"));
    Ticket changed = test::makeTicket("T2", TICKET_STATE_ACKNOWLEDGED, 4);
    changed.add_events()->set_author("Colin Colleague");
    desk.push(changed);
    desk.push(newTicket("T10"));
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(2), kPatience);
    QCOMPARE(summaries(service), (QStringList{"New ticket T9", "New ticket T10"}));
  }

  // The user's groups are those named like one of the user's desk roles; the user's own routing is
  // no news to them.
  void aTicketRoutedToOneOfTheUsersGroupsIsAnnounced() {
    NotificationService service;
    AnnouncingDesk desk;
    desk.workElsewhere();
    const auto routed = [](const char *id, const char *group, const char *by, long long version) {
      Ticket ticket = test::makeTicket(id, TICKET_STATE_ACKNOWLEDGED, version);
      ticket.set_group(group);
      ticket.add_events()->set_author(by);
      return ticket;
    };
    desk.push(routed("T2", "billing", "Colin Colleague", 4)); // not one of the user's groups
    desk.push(routed("T1", "noc", "Dana Dispatcher", 2));     // routed by the user
    desk.push(routed("T2", "noc", "Colin Colleague", 5));
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    QCOMPARE(service.notified().front().summary, QStringLiteral("T2 routed to Network Operations"));
  }

  void nothingIsAnnouncedWhileTheWindowIsActive() {
    NotificationService service;
    AnnouncingDesk desk;
    desk.workHere();
    desk.push(newTicket("T9"));
    desk.workElsewhere();
    desk.push(newTicket("T10"));
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    QCOMPARE(summaries(service), QStringList{"New ticket T10"});
  }

  // Within a second: three alone, which stay, and once the burst has gathered one summary of all five.
  void aBurstOfFiveIsThreeAloneAndOneSummary() {
    NotificationService service;
    AnnouncingDesk desk;
    desk.workElsewhere();
    for (const char *id : {"T11", "T12", "T13", "T14", "T15"}) {
      desk.push(newTicket(id));
      settleBus(service);
      desk.pass(50ms);
    }
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(3), kPatience);
    desk.pass(AnnouncementPacer::kGather);
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(4), kPatience);
    QCOMPARE(summaries(service),
             (QStringList{"New ticket T11", "New ticket T12", "New ticket T13", "5 new tickets"}));
    desk.pass(10min);
    desk.push(newTicket("T16")); // alone again, after all the burst made
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(5), kPatience);
    QCOMPARE(service.notified().back().summary, QStringLiteral("New ticket T16"));
    QVERIFY(service.closed().empty());
    QCOMPARE(service.shown().size(), size_t(5));
  }

  // A thousand new tickets at a hundred a second: three alone, one summary shown a second after
  // the burst began and replaced a few times, nothing taken back; at the end the summary counts
  // every ticket and so does the badge, which was sent a few times a second at most.
  void aStormOfAThousandMakesAHandfulOfCalls() {
    NotificationService service;
    BadgeListener dock;
    StormDesk desk;
    constexpr int kTickets = 1000;
    constexpr Clock::Duration kSpacing = 10ms;
    const int updatesBefore = dock.updates;
    desk.storm(kTickets, kSpacing, service);
    desk.pass(10min);
    const QString everyTicket = QStringLiteral("%1 new tickets").arg(kTickets);
    QTRY_VERIFY_WITH_TIMEOUT(!service.notified().empty() && service.notified().back().summary == everyTicket,
                             kPatience);
    // One more ticket, alone, after which nothing the storm made can still be on its way.
    desk.api().lastWatch()->pushTicket(newTicket("after"));
    settle();
    desk.pass(10min);
    QTRY_VERIFY_WITH_TIMEOUT(service.notified().back().summary == QStringLiteral("New ticket after"),
                             kPatience);
    const size_t calls = service.notified().size() - 1 + service.closed().size();
    qInfo("a storm of %d: %zu Notify and %zu CloseNotification calls", kTickets,
          service.notified().size() - 1, service.closed().size());
    QVERIFY2(calls <= 12, qPrintable(QString::number(calls)));
    QVERIFY(service.closed().empty());
    QStringList onScreen;
    for (const auto &[id, shown] : service.shown()) {
      onScreen << shown.summary;
    }
    QCOMPARE(onScreen, (QStringList{"New ticket S1", "New ticket S2", "New ticket S3", everyTicket,
                                    "New ticket after"}));

    const int newTickets = kTickets + 2; // T1 and "after" besides the storm
    QCOMPARE(desk.store()->newCount(), newTickets);
    QTRY_COMPARE_WITH_TIMEOUT(dock.count, std::optional<qint64>(newTickets), kPatience);
    const int badgeUpdates = dock.updates - updatesBefore;
    qInfo("the badge was sent %d times", badgeUpdates);
    const auto storming = kSpacing * (kTickets - 1);
    QVERIFY2(badgeUpdates <= storming / DesktopPresence::kBadgeDelay + 3,
             qPrintable(QString::number(badgeUpdates)));
  }

  void clickingANotificationOpensItsTicket() {
    NotificationService service;
    AnnouncingDesk desk;
    desk.app->navigation()->go(Section::groups);
    desk.workElsewhere();
    desk.push(newTicket("T9"));
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    service.click(service.notified().front().id);
    QTRY_COMPARE_WITH_TIMEOUT(desk.store()->selectedId(), std::optional<QString>(QStringLiteral("T9")),
                              kPatience);
    QCOMPARE(desk.app->navigation()->section(), Section::inbox);
    QTRY_VERIFY_WITH_TIMEOUT(desk.app->isActiveWindow(), kPatience);
  }

  void theMenuItemTurnsAnnouncementsOffForGood() {
    NotificationService service;
    AnnouncingDesk desk;
    QAction *notify = desk.menuItem(QStringLiteral("Notify Me of New Tickets"));
    QVERIFY(notify && notify->isCheckable() && notify->isChecked());
    notify->trigger();
    QVERIFY(!notify->isChecked());
    // Off, as the user left it, for the next run, which reads the same settings file.
    QVERIFY(!DeskPreferences(std::make_unique<QSettings>(desk.settingsFile(), QSettings::IniFormat))
                 .notifyNewTickets());

    desk.workElsewhere();
    desk.push(newTicket("T9"));
    notify->trigger();
    desk.push(newTicket("T10"));
    QTRY_COMPARE_WITH_TIMEOUT(service.notified().size(), size_t(1), kPatience);
    QCOMPARE(summaries(service), QStringList{"New ticket T10"});
  }

  void theLauncherCountsTheNewTickets() {
    BadgeListener dock;
    AnnouncingDesk desk;
    desk.pass(DesktopPresence::kBadgeDelay);
    QTRY_COMPARE_WITH_TIMEOUT(dock.count, std::optional<qint64>(1), kPatience);
    QCOMPARE(dock.appUri, QStringLiteral("application://com.morvel.norvale.desktop"));
    desk.push(newTicket("T9"));
    desk.pass(DesktopPresence::kBadgeDelay);
    QTRY_COMPARE_WITH_TIMEOUT(dock.count, std::optional<qint64>(2), kPatience);
  }

  void theInboxMarksWhatAColleagueChanged() {
    AnnouncingDesk desk;
    const auto cell = [&desk](const char *id) {
      auto *inbox = desk.app->findChild<InboxScreen *>();
      MorvelTableRow *row = inbox->table()->rowWidget(inbox->table()->indexOfKey(QString::fromLatin1(id)));
      return row ? row->findChild<SubjectCell *>() : nullptr;
    };
    QVERIFY(cell("T2")->changed()); // never opened
    auto opened = test::collect(desk.store()->select(QStringLiteral("T2")));
    settle();
    desk.api()
        .pending(QStringLiteral("getTicket"))
        ->reply(test::makeTicket("T2", TICKET_STATE_ACKNOWLEDGED, 3));
    settle();
    QVERIFY(!cell("T2")->changed());
    auto closed = test::collect(desk.store()->select(std::nullopt));
    settle();

    Ticket changed = test::makeTicket("T2", TICKET_STATE_ACKNOWLEDGED, 4);
    changed.add_events()->set_author("Colin Colleague");
    desk.push(changed);
    SubjectCell *marked = cell("T2");
    QVERIFY(marked->changed());
    QVERIFY(marked->changedDot()->isVisible());
    QVERIFY(marked->accessibleName().endsWith(QStringLiteral(", changed since you last opened it")));
    QCOMPARE(QAccessible::queryAccessibleInterface(marked->changedDot())->text(QAccessible::Name),
             QStringLiteral("changed since you last opened it"));

    desk.menuItem(QStringLiteral("Mark All as Read"))->trigger();
    settle();
    QVERIFY(!cell("T2")->changed());
    QVERIFY(!cell("T1")->changed());
  }
};

QTEST_MAIN(DeskAnnouncementsTest)
#include "desk_announcements_test.moc"
