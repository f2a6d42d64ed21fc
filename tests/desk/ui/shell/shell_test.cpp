// The signed-in frame: the sidebar's sections and new-ticket count, the notices above the content,
// the footer's watch status and role line, the no-role screen in place of the desk, and sign-out.
#include "desk/api/desk_user.h"
#include "desk/state/desk_store.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/watch_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/groups/groups_screen.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/shell/no_role_screen.h"
#include "desk/ui/shell/shell.h"
#include "desk/ui/shell/shell_footer.h"
#include "desk/ui/shell/workspace_desk.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/root.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_split_view.h"
#include "kit/morvel_theme.h"
#include "ticket_fixtures.h"
#include "ui_session_rig.h"

#include <QTest>

using namespace norvale;
using namespace std::chrono_literals;
using morvel::care::v1::DeskListTicketsResponse;
using morvel::care::v1::TICKET_STATE_ACKNOWLEDGED;
using morvel::care::v1::TICKET_STATE_NEW;
using test::byKey;
using test::settle;

namespace {

// Runs the signed-in frame against a fake desk API and a fake watch, both answered by hand. An
// event on the watch makes the store load: it asks for the groups, then for the tickets, and what
// comes back shows in the footer, the sidebar, the banners and the section screen. The ticket
// request is made only after the group reply has been handled, so replies go in that order with
// settle() between them. A test can stop at any step to see the frame in a half-loaded or failed
// state.
struct SignedInDesk {
  test::SessionRig rig;
  std::unique_ptr<DeskApp> app;

  explicit SignedInDesk(morvel::care::v1::DeskSession session = test::deskSession(QStringLiteral("dana"))) {
    // Set before the app exists, because the sign-in that follows is answered with it.
    rig.desk->answer = session;
    app = std::make_unique<DeskApp>(rig.controller());
    test::showSignedIn(*app);
  }

  test::FakeDeskApi &api() const { return *rig.desk->lastApi(); }
  // Gives the newest connection. After a reconnect that is another object, so call this afresh
  // instead of keeping the reference.
  test::FakeWatch &watch() const { return *api().lastWatch(); }
  Workspace *workspace() const { return app->session()->workspace(); }
  // Works only while the root shows the shell. After sign-out the cast gives null, so fetch what
  // is needed before then.
  WorkspaceDesk *body() const { return qobject_cast<Shell *>(app->root()->current())->body(); }
  QString text(const QString &key) const {
    auto *label = byKey<MorvelLabel>(app.get(), key);
    return label ? label->text() : QStringLiteral("<none>");
  }
  MorvelBanner *banner(const QString &key) const { return byKey<MorvelBanner>(app.get(), key); }

  // The first event of the connection makes the store load; the desk answers with these tickets.
  void goLive(std::vector<morvel::care::v1::Ticket> tickets) {
    watch().pushResync();
    settle();
    // No groups are listed, so a group that shows up later can come only from a ticket's own group
    // field.
    api().pending(QStringLiteral("listGroups"))->reply(std::vector<morvel::care::v1::Group>{});
    settle();
    DeskListTicketsResponse response;
    for (const auto &ticket : tickets) {
      *response.add_tickets() = ticket;
    }
    // The total equals the tickets sent, so the answer reads as complete and no further page is
    // due.
    response.set_total(int(tickets.size()));
    api().pending(QStringLiteral("listTickets"))->reply(response);
    settle();
  }
};

} // namespace

class ShellTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void theFooterFollowsTheWatchThroughItsLife() {
    SignedInDesk desk;
    ShellFooter *footer = desk.body()->footer();
    const MorvelPalette &palette = MorvelTheme::of(footer);
    QCOMPARE(desk.text(QStringLiteral("watch-status")), QStringLiteral("Connecting"));
    QCOMPARE(footer->statusColor(), palette.warning);
    // Connecting and Reconnecting share the warning colour, but the paused notice is for a
    // connection that was lost, not for one still being made.
    QVERIFY(!desk.banner(QStringLiteral("live-paused"))->isVisible());

    // An empty desk is enough to go live; the status does not depend on there being tickets.
    desk.goLive({});
    QCOMPARE(desk.text(QStringLiteral("watch-status")), QStringLiteral("Live"));
    QCOMPARE(footer->statusColor(), palette.success);

    desk.watch().fail(ApiError(14, QStringLiteral("Cannot reach the server (Socket closed).")));
    settle();
    QCOMPARE(desk.text(QStringLiteral("watch-status")), QStringLiteral("Reconnecting"));
    QCOMPARE(footer->statusColor(), palette.warning);
    // The banner is shown and hidden, not rebuilt, so this pointer still serves for the check
    // after the reconnect.
    MorvelBanner *paused = desk.banner(QStringLiteral("live-paused"));
    QVERIFY(paused->isVisible());
    QCOMPARE(paused->tone(), MorvelTone::warning);
    QCOMPARE(paused->message(),
             QStringLiteral("Live updates paused. Reconnecting; what is shown may be out of date."));

    // Reconnected, but still behind until the first event arrives.
    desk.rig.clock->advance(desk.rig.clock->nextTimerIn().value_or(0ms));
    // The fake clock was moved exactly to the next timer, so the reconnect runs now without real
    // waiting.
    settle();
    QCOMPARE(desk.api().watches().size(), size_t(2));
    QCOMPARE(desk.text(QStringLiteral("watch-status")), QStringLiteral("Reconnecting"));
    // Goes to the second connection, since watch() gives the newest. A ticket event ends the wait
    // just as a resync does.
    desk.watch().pushTicket(test::makeTicket("T1", TICKET_STATE_ACKNOWLEDGED, 2));
    settle();
    QCOMPARE(desk.text(QStringLiteral("watch-status")), QStringLiteral("Live"));
    QVERIFY(!paused->isVisible());

    // A deliberate stop reads "Offline" and not "Reconnecting", as no further attempt is due.
    auto stopped = test::collect(desk.workspace()->watcher()->stop());
    settle();
    QVERIFY(*stopped);
    QCOMPARE(desk.text(QStringLiteral("watch-status")), QStringLiteral("Offline"));
    QCOMPARE(footer->statusColor(), palette.warning);
  }

  void theInboxItemCountsTheNewTickets() {
    SignedInDesk desk;
    MorvelSidebar *sidebar = desk.body()->sidebar();
    QCOMPARE(sidebar->items().size(), 2);
    QCOMPARE(sidebar->items()[0].badge, std::nullopt);

    // Three new tickets and an acknowledged one: the badge counts the first three and reads "3".
    desk.goLive({test::makeTicket("T1"), test::makeTicket("T2"), test::makeTicket("T3"),
                 test::makeTicket("T4", TICKET_STATE_ACKNOWLEDGED)});
    QCOMPARE(sidebar->items()[0].label, QStringLiteral("Inbox"));
    QCOMPARE(sidebar->items()[0].badge, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(sidebar->items()[1].label, QStringLiteral("By group"));
    QCOMPARE(sidebar->items()[1].badge, std::nullopt);

    for (const char *id : {"T1", "T2", "T3"}) {
      desk.watch().pushTicket(test::makeTicket(id, TICKET_STATE_ACKNOWLEDGED, 2));
    }
    settle();
    // At zero the badge goes away altogether; it does not read "0".
    QCOMPARE(sidebar->items()[0].badge, std::nullopt);
  }

  void theSidebarChoosesTheSectionAndHidesWithItsFooter() {
    SignedInDesk desk;
    WorkspaceDesk *body = desk.body();
    QCOMPARE(body->sectionScreen()->objectName(), QStringLiteral("inbox"));

    QTest::mouseClick(body->sidebar()->row(QStringLiteral("groups")), Qt::LeftButton);
    // The section and the selected row change at once, while the screen is swapped in a later
    // turn. That is why settle() comes after these two checks and before the next.
    QCOMPARE(desk.app->navigation()->section(), Section::groups);
    QCOMPARE(body->sidebar()->selected(), QStringLiteral("groups"));
    settle();
    QCOMPARE(body->sectionScreen()->objectName(), QStringLiteral("groups"));
    // The screen left behind is gone from the tree, not just hidden, so pointers into it must not
    // outlive a change of section.
    QVERIFY(!byKey(desk.app.get(), QStringLiteral("inbox")));

    desk.app->navigation()->toggleSidebar();
    QVERIFY(!body->splitView()->showSidebar());
    QVERIFY(!body->footer()->isVisible());
    // The sign-out button sits in the footer and goes out of sight with the sidebar.
    QVERIFY(!byKey(desk.app.get(), QStringLiteral("sign-out"))->isVisible());
    desk.app->navigation()->toggleSidebar();
    QVERIFY(body->footer()->isVisible());
  }

  void aFailedFirstLoadShowsWhyAboveTheContent() {
    SignedInDesk desk;
    desk.watch().pushResync();
    settle();
    desk.api()
        .pending(QStringLiteral("listGroups"))
        ->fail(ApiError(14, QStringLiteral("Cannot reach the server (down).")));
    settle();
    MorvelBanner *loadError = desk.banner(QStringLiteral("load-error"));
    QVERIFY(loadError->isVisible());
    QCOMPARE(loadError->tone(), MorvelTone::danger);
    QCOMPARE(loadError->message(), QStringLiteral("Cannot load tickets: Cannot reach the server (down)."));
    // The notice stands above the section screen and does not replace it.
    QVERIFY(desk.body()->sectionScreen()->isVisible());

    // Once the desk has loaded, a later failure keeps the tickets and shows no notice.
    desk.workspace()->store()->reload();
    settle();
    desk.api().pending(QStringLiteral("listGroups"))->reply(std::vector<morvel::care::v1::Group>{});
    settle();
    desk.api().pending(QStringLiteral("listTickets"))->reply(DeskListTicketsResponse());
    settle();
    QVERIFY(!loadError->isVisible());
    // Fails with the same error as before, so the only difference is that a load has succeeded in
    // between.
    desk.workspace()->store()->reload();
    settle();
    desk.api()
        .pending(QStringLiteral("listGroups"))
        ->fail(ApiError(14, QStringLiteral("Cannot reach the server (down).")));
    settle();
    QVERIFY(!loadError->isVisible());
  }

  void aGroupCountOpensTheInboxOnThatGroupAndState() {
    SignedInDesk desk;
    morvel::care::v1::Ticket routed =
        test::makeTicket("T2", morvel::care::v1::TICKET_STATE_WAITING_FOR_TENANT);
    // The group is not in the listed groups, yet the overview has to offer a count for it, as a
    // ticket is routed there.
    routed.set_group("g9");
    desk.goLive({test::makeTicket("T1"), routed});
    desk.app->navigation()->go(Section::groups);
    settle();
    QTest::mouseClick(byKey(desk.app.get(), QStringLiteral("group-g9-waiting")), Qt::LeftButton);
    settle();
    QCOMPARE(desk.app->navigation()->section(), Section::inbox);
    auto *inbox = qobject_cast<InboxScreen *>(desk.body()->sectionScreen());
    QVERIFY(inbox);
    // T1 is new and not in g9, so the filter leaves one row of the two tickets. An inbox opened
    // without the filter would show both.
    QCOMPARE(inbox->table()->rowCount(), 1);
    QCOMPARE(inbox->table()->keyAt(0), QStringLiteral("T2"));
  }

  void withoutADeskRoleTheNoRoleScreenStandsInForTheDesk() {
    SignedInDesk desk;
    desk.watch().pushResync();
    settle();
    // The same request failed with code 14 in the load-error test and gave a banner; code 7 takes
    // the whole desk away instead.
    desk.api().pending(QStringLiteral("listGroups"))->fail(ApiError(7, QStringLiteral("permission denied")));
    settle();
    auto *noRole = desk.body()->noRoleScreen();
    QVERIFY(noRole && noRole->isVisible());
    // The split view is hidden inside the same body, so the no-role screen stands within the shell
    // and the root does not change.
    QVERIFY(!desk.body()->splitView()->isVisible());
    QCOMPARE(desk.text(QStringLiteral("no-role")), QStringLiteral("No Norvale role"));

    QTest::mouseClick(byKey<MorvelButton>(noRole, QStringLiteral("no-role-signout")), Qt::LeftButton);
    settle();
    QCOMPARE(desk.app->root()->screen(), Root::Screen::signIn);
    // A sign-out the user asked for needs no explanation, so the sign-in screen carries no notice.
    QVERIFY(!byKey<MorvelBanner>(desk.app.get(), QStringLiteral("login-notice"))->isVisible());
    QVERIFY(!desk.rig.saved());
  }

  // Qt Test runs this first and then calls the slot of the same name without _data once for each
  // row.
  void theRoleLineSaysWhatTheUserMayDo_data() {
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("line");
    QTest::newRow("dispatcher and lead")
        << QStringList{"dispatcher", "lead"} << true << false << "dispatcher, lead";
    // Someone who may make changes but has no role to list gets the app's name, so the line is not
    // left blank.
    QTest::newRow("permitted without roles") << QStringList{} << true << false << "Norvale";
    QTest::newRow("viewer") << QStringList{"viewer"} << false << false << "Viewer (read only)";
    // A refused change outweighs the rest: the role and canChange say yes, and the line still
    // reads as read only.
    QTest::newRow("refused a change") << QStringList{"dispatcher"} << true << true << "Viewer (read only)";
  }

  void theRoleLineSaysWhatTheUserMayDo() {
    QFETCH(QStringList, roles);
    QFETCH(bool, canChange);
    QFETCH(bool, readOnly);
    QFETCH(QString, line);
    // Called on the class itself, so the rows need neither a window nor a session.
    QCOMPARE(ShellFooter::roleLine(DeskUser{QStringLiteral("dana"), roles, canChange}, readOnly), line);
  }

  void theFooterNamesTheSignedInUser() {
    SignedInDesk desk(test::deskSession(QStringLiteral("Dana Whitfield"), {"dispatcher", "lead"}, true));
    QCOMPARE(desk.text(QStringLiteral("user-name")), QStringLiteral("Dana Whitfield"));
    QCOMPARE(desk.text(QStringLiteral("role-label")), QStringLiteral("dispatcher, lead"));
    QCOMPARE(desk.text(QStringLiteral("header-title")), QStringLiteral("Norvale"));

    QTest::mouseClick(byKey<MorvelButton>(desk.app.get(), QStringLiteral("sign-out")), Qt::LeftButton);
    settle();
    QCOMPARE(desk.app->root()->screen(), Root::Screen::signIn);
    // Comparing the whole list checks that the server was told once, and with this session's
    // token.
    QCOMPARE(desk.rig.identity->logouts, QStringList{QStringLiteral("token-1")});
  }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
