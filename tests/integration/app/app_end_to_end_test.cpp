// The app as a user meets it, against a real norvale-deskd over TLS and the real Secret Service:
// sign in with user name, password and code, see the desk go live, quit and start again straight
// into the desk, sign out; and a session that another client ends brings the app back to the
// sign-in screen with nothing left in the keychain; against the simulated desk, the inbox and the
// open detail follow server changes without a click, and a group count opens its tickets. Run
// through with-secret-service.
#include "calls_settled.h"
#include "desk/api/desk_api_factory.h"
#include "desk/api/grpc_desk_api.h"
#include "desk/state/desk_store.h"
#include "desk/state/keychain_session_store.h"
#include "desk/state/session_controller.h"
#include "desk/state/state_filter.h"
#include "desk/state/workspace.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/login_screen.h"
#include "desk/ui/start/root.h"
#include "desk/ui/start/startup_loader.h"
#include "desk/ui/ticket/ticket_detail.h"
#include "deskd_fixture.h"
#include "identity/identity_sign_in.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_table.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_virtual_column.h"
#include "patience.h"
#include "platform/secure_store_qtkeychain.h"
#include "rpc/endpoint.h"
#include "task_helpers.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace norvale;
using Screen = Root::Screen;

class AppEndToEndTest : public QObject {
  Q_OBJECT

  test::DeskdFixture deskd_;
  std::shared_ptr<QtKeychainSecureStore> keychain_ = std::make_shared<QtKeychainSecureStore>();

  // The build's start-up parts, pointed at this server's ports (the build's endpoints name the
  // usual ones) and its CA. The saved session lives in the registered secure store, as in the app.
  static AppParts parts(const test::DeskdFixture &deskd) {
    AppParts parts = AppParts::ofThisBuild();
    const QByteArray ca = deskd.caCertificate();
    parts.loadCa = [ca]() -> QCoro::Task<QByteArray> { co_return ca; };
    const Endpoint identity{deskd.host(), deskd.identityPort(), QStringLiteral("keyvane.norvale.test"),
                            false};
    parts.identity = [identity](const QByteArray &ca) { return IdentitySignIn::grpc(ca, identity); };
    const Endpoint desk{deskd.host(), deskd.deskPort(), QStringLiteral("desk.norvale.test"), false};
    parts.deskApis = [desk](const QByteArray &ca) -> DeskApiFactory {
      return [real = grpcDeskApiFactory(ca), desk](const Endpoint &, std::function<void()> onExpired) {
        return real(desk, std::move(onExpired));
      };
    };
    return parts;
  }

  std::unique_ptr<StartupLoader> launch() const { return launch(deskd_); }
  static std::unique_ptr<StartupLoader> launch(const test::DeskdFixture &deskd) {
    auto app = std::make_unique<StartupLoader>(parts(deskd));
    app->resize(1320, 820);
    app->show();
    return app;
  }

  static Screen screen(const StartupLoader &app) { return app.app()->root()->screen(); }
  static QString text(const QWidget *root, const QString &key) {
    const auto *label = root->findChild<MorvelLabel *>(key);
    return label ? label->text() : QString();
  }
  std::optional<SavedSession> saved() const { return test::await(KeychainSessionStore(keychain_).read()); }

  // Starts the app on a session saved earlier, as a user who signed in yesterday meets it: the tests
  // whose subject comes after the sign-in spend no code (a code counts once). Null without a token.
  std::unique_ptr<StartupLoader> launchSignedIn(const test::DeskdAccount &account,
                                                const test::DeskdFixture &deskd) const {
    const QString token = deskd.tokens(account.username, 1).value(0);
    if (token.isEmpty()) {
      return nullptr;
    }
    test::await(KeychainSessionStore(keychain_).write(
        SavedSession{account.displayName, token, true, account.username}));
    return launch(deskd);
  }

  // Types into the sign-in form as a user would, code row included when the service asks for it.
  void signIn(StartupLoader &app, const test::DeskdAccount &account) {
    QTRY_COMPARE_WITH_TIMEOUT(screen(app), Screen::signIn, test::kPatienceMs);
    auto *login = qobject_cast<LoginScreen *>(app.app()->root()->current());
    QVERIFY(login);
    login->userField()->lineEdit()->clear();
    QTest::keyClicks(login->userField()->editor(), account.username);
    QTest::keyClicks(login->passwordField()->editor(), account.password);
    QTest::keyClick(login->passwordField()->editor(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(login->codeField(), test::kPatienceMs);
    QCOMPARE(login->error(),
             std::optional<QString>(QStringLiteral("Enter the six-digit code from your authenticator.")));
    const QString code = deskd_.totp(account.username);
    QVERIFY(!code.isEmpty());
    QTest::keyClicks(login->codeField()->editor(), code);
    QTest::keyClick(login->codeField()->editor(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(screen(app), Screen::shell, test::kPatienceMs);
  }

  // The footer says "Live" and the inbox item carries the desk's count of new tickets.
  static void seeTheDeskLive(StartupLoader &app) {
    QTRY_COMPARE_WITH_TIMEOUT(text(&app, QStringLiteral("watch-status")), QStringLiteral("Live"),
                              test::kPatienceMs);
    DeskStore *store = app.app()->session()->workspace()->store();
    QTRY_VERIFY_WITH_TIMEOUT(store->loaded(), test::kPatienceMs);
    QVERIFY(store->newCount() > 0);
    auto *sidebar = app.findChild<MorvelSidebar *>();
    QVERIFY(sidebar);
    // the desk shows the store's changes within a frame
    QTRY_COMPARE_WITH_TIMEOUT(sidebar->items().value(0).badge,
                              std::optional<QString>(QString::number(store->newCount())), test::kPatienceMs);
  }

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_TEST_SECRET_SERVICE_PID")) {
      QFAIL("run this test through with-secret-service");
    }
    QVERIFY2(deskd_.start(), qPrintable(deskd_.error()));
    SecureStore::registerStore(keychain_);
  }
  void cleanup() {
    QVERIFY(test::callsSettled());
    QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error()));
  }
  void cleanupTestCase() { QVERIFY2(deskd_.stop(), qPrintable(deskd_.error())); }

  void signInQuitStartAgainAndSignOut() {
    const test::DeskdAccount dana = deskd_.account(QStringLiteral("dispatcher"));
    QVERIFY(!dana.username.isEmpty());

    auto first = launch();
    signIn(*first, dana);
    seeTheDeskLive(*first);
    const std::optional<SavedSession> session = saved();
    QVERIFY(session);
    const QString shownName = first->app()->session()->user()->username;
    QCOMPARE(session->username, shownName);
    first.reset(); // the app quits without signing out

    auto second = launch();
    QTRY_COMPARE_WITH_TIMEOUT(screen(*second), Screen::shell, test::kPatienceMs);
    seeTheDeskLive(*second);
    QCOMPARE(text(second.get(), QStringLiteral("user-name")), shownName);

    QTest::mouseClick(second->findChild<MorvelButton *>(QStringLiteral("sign-out")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(screen(*second), Screen::signIn, test::kPatienceMs);
    auto *login = qobject_cast<LoginScreen *>(second->app()->root()->current());
    // offered again under the name signed in with, not the desk's name for the user
    QCOMPARE(login->userField()->text(), dana.username);
    QCOMPARE(login->passwordField()->text(), QString());
    QVERIFY(!second->findChild<MorvelBanner *>(QStringLiteral("login-notice"))->isVisible());
    QCOMPARE(saved(), std::nullopt);
  }

  void aSessionEndedElsewhereReturnsToSignIn() {
    auto app = launchSignedIn(deskd_.account(QStringLiteral("dispatcher")), deskd_);
    QVERIFY2(app, qPrintable(deskd_.error()));
    QTRY_COMPARE_WITH_TIMEOUT(screen(*app), Screen::shell, test::kPatienceMs);
    seeTheDeskLive(*app);
    const std::optional<SavedSession> session = saved();
    QVERIFY(session);

    // The user signs out on another machine: the server ends the token, and the live watch with it.
    auto elsewhere =
        IdentitySignIn::grpc(deskd_.caCertificate(), Endpoint{deskd_.host(), deskd_.identityPort(),
                                                              QStringLiteral("keyvane.norvale.test"), false});
    test::await(elsewhere->logout(session->token));

    QTRY_COMPARE_WITH_TIMEOUT(screen(*app), Screen::signIn, test::kPatienceMs);
    auto *notice = app->findChild<MorvelBanner *>(QStringLiteral("login-notice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->message(), QStringLiteral("Your session ended. Sign in again."));
    QCOMPARE(saved(), std::nullopt);
  }

  void theSimulatedDeskShowsChangesWithoutAClick() {
    // A server of its own: the simulated colleagues change tickets while the test runs.
    test::DeskdFixture simulated;
    QVERIFY2(simulated.start({QStringLiteral("--simulate"), QStringLiteral("--seed"), QStringLiteral("18")}),
             qPrintable(simulated.error()));
    const test::DeskdAccount dana = simulated.account(QStringLiteral("dispatcher"));
    auto app = launchSignedIn(dana, simulated);
    QVERIFY2(app, qPrintable(simulated.error()));
    QTRY_COMPARE_WITH_TIMEOUT(screen(*app), Screen::shell, test::kPatienceMs);
    seeTheDeskLive(*app);
    DeskStore *store = app->app()->session()->workspace()->store();

    // The demo desk is larger than one page: the inbox lists the first page and says so, and, as the
    // open tickets are fewer than the loaded ones, how many of them it lists.
    auto *inbox = app->findChild<InboxScreen *>();
    QVERIFY(inbox && inbox->isVisible());
    InboxScreen::TicketTable *table = inbox->table();
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 0, test::kPatienceMs);
    QCOMPARE(int(store->tickets().size()), DeskStore::kPageSize);
    QVERIFY(store->total() > DeskStore::kPageSize);
    const auto countLine = [&] {
      return QStringLiteral("Tickets that match: %1. Loaded: %2 of %3.")
          .arg(table->rowCount())
          .arg(int(store->tickets().size()))
          .arg(store->total());
    };
    QVERIFY(table->rowCount() < int(store->tickets().size()));
    QTRY_COMPARE_WITH_TIMEOUT(text(app.get(), QStringLiteral("count-line")), countLine(), test::kPatienceMs);
    QVERIFY(app->findChild<QWidget *>(QStringLiteral("row-") + table->keyAt(0)));

    // Open the last ticket of the inbox; not new tickets come newest change first, so a change
    // moves it up.
    const int lastIndex = table->rowCount() - 1;
    const QString id = table->keyAt(lastIndex);
    QVERIFY(store->tickets().find(id.toStdString())->state() != morvel::care::v1::TICKET_STATE_NEW);
    table->reveal(lastIndex);
    QTest::mouseClick(table->rowWidget(lastIndex), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(store->detail() && store->detail()->id() == id.toStdString(), test::kPatienceMs);
    QVERIFY(inbox->detail());

    // A colleague adds a note through a desk session of their own.
    GrpcDeskApi colleague(
        simulated.caCertificate(),
        Endpoint{simulated.host(), simulated.deskPort(), QStringLiteral("desk.norvale.test"), false}, [] {});
    colleague.setToken(simulated.tokens(dana.username, 1).value(0));
    QVERIFY(colleague.token() && !colleague.token()->isEmpty());
    const morvel::care::v1::Ticket before = test::await(colleague.getTicket(id));
    morvel::care::v1::AddNoteRequest note;
    note.set_id(before.id());
    note.set_text("Swapped the line card in the street cabinet.");
    note.set_expectedversion(before.version());
    QVERIFY(test::await(colleague.addNote(note)).version() > before.version());

    // The open detail shows the note and the row has moved up, still selected: no click needed.
    const auto showsNote = [&] {
      const TicketDetail *detail = inbox->detail();
      if (!detail)
        return false;
      // the timeline has widgets only for the events in view: read it as a screen reader does
      const MorvelVirtualColumn *timeline = detail->timeline();
      for (int i = 0; i < timeline->count(); ++i) {
        if (timeline->readEntry(i).endsWith(QStringLiteral(", ") + QString::fromStdString(note.text())))
          return true;
      }
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsNote(), test::kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(table->indexOfKey(id) >= 0 && table->indexOfKey(id) < lastIndex,
                             test::kPatienceMs);
    QCOMPARE(table->selected(), QSet<QString>{id});

    // A group's count in the overview opens the inbox on that group and state.
    // (a group with waiting tickets, so that the inbox has rows to check)
    QString group;
    for (const TicketPtr &ticket : store->all()) {
      if (!ticket->group().empty() && StateFilter(StateFilter::waiting).matches(ticket->state()))
        group = QString::fromStdString(ticket->group());
    }
    QVERIFY(!group.isEmpty());
    auto *groupsItem = app->findChild<QWidget *>(QStringLiteral("sidebar-groups"));
    QVERIFY(groupsItem);
    QTest::mouseClick(groupsItem, Qt::LeftButton);
    const QString cellKey = QStringLiteral("group-") + group + QStringLiteral("-waiting");
    QTRY_VERIFY_WITH_TIMEOUT(app->findChild<QAbstractButton *>(cellKey), test::kPatienceMs);
    auto *cell = app->findChild<QAbstractButton *>(cellKey);
    QTRY_VERIFY_WITH_TIMEOUT(cell->isVisible(), test::kPatienceMs);
    QTest::mouseClick(cell, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT((inbox = app->findChild<InboxScreen *>()) && inbox->isVisible(),
                             test::kPatienceMs);
    QCOMPARE(store->groupId(), group);
    QCOMPARE(StateFilter::Value(store->state()), StateFilter::waiting);
    QTRY_VERIFY_WITH_TIMEOUT(inbox->table()->rowCount() > 0, test::kPatienceMs);
    for (const TicketPtr &ticket : store->visible()) {
      QCOMPARE(QString::fromStdString(ticket->group()), group);
      QVERIFY(StateFilter(StateFilter::waiting).matches(ticket->state()));
    }
    app.reset();
    QVERIFY2(simulated.stop(), qPrintable(simulated.error()));
  }
};

QTEST_MAIN(AppEndToEndTest)
#include "app_end_to_end_test.moc"
