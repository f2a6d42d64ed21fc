// The app root: which screen fills the window for each state of the session controller, the
// navigation reset when a signed-in session ends, the unreachable screen's two ways out, the
// update host and menu bar around every page, and start-up refusing to go on without its CA.
#include "desk/state/navigation.h"
#include "desk/ui/shell/menu_bar.h"
#include "desk/ui/start/damaged_copy_screen.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/login_screen.h"
#include "desk/ui/start/root.h"
#include "desk/ui/start/startup_loader.h"
#include "desk/ui/start/unreachable.h"
#include "kit/morvel_app.h"
#include "kit/morvel_button.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_label.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_text_field.h"
#include "label_lines.h"
#include "long_text.h"
#include "ui_session_rig.h"
#include "update/ui/update_host.h"

#include <QMenu>
#include <QTest>

#include <stdexcept>

using namespace norvale;
using test::byKey;
using test::settle;
using Screen = Root::Screen;

Q_DECLARE_METATYPE(Root::Screen)

namespace {

std::unique_ptr<DeskApp> startApp(const test::SessionRig &rig) {
  auto app = std::make_unique<DeskApp>(rig.controller());
  app->resize(1320, 820);
  app->show();
  return app;
}

// The page sits in the update host, which sits in the menu bar, which fills the app frame: a
// blocking update covers the page and leaves the menu bar usable.
bool wrapped(const QWidget *page, const DeskApp &app) {
  auto *host = qobject_cast<UpdateHost *>(app.root()->parentWidget());
  auto *menuBar = host ? qobject_cast<DeskMenuBar *>(host->parentWidget()) : nullptr;
  return page && page->parentWidget() == app.root() && menuBar && host &&
         menuBar->parentWidget() == app.frame() && menuBar->isVisible() && page->isVisible();
}

QString labelText(const QWidget *root, const QString &key) {
  const auto *label = byKey<MorvelLabel>(root, key);
  return label ? label->text() : QStringLiteral("<missing %1>").arg(key);
}

void click(QWidget *root, const QString &key) {
  auto *button = byKey<MorvelButton>(root, key);
  QVERIFY2(button, qPrintable(key));
  QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class DeskAppTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void rootPicksTheScreenFromTheSession_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("deskAnswer"); // 0: a desk session, else the code of the refusal
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QString>("shownKey");

    QTest::newRow("nothing saved") << false << 0 << Screen::signIn << "login-screen";
    QTest::newRow("saved session accepted") << true << 0 << Screen::shell << "shell";
    QTest::newRow("desk unreachable") << true << 14 << Screen::unreachable << "unreachable";
    QTest::newRow("token rejected") << true << 16 << Screen::signIn << "login-screen";
  }

  void rootPicksTheScreenFromTheSession() {
    QFETCH(bool, saved);
    QFETCH(int, deskAnswer);
    QFETCH(Screen, screen);
    QFETCH(QString, shownKey);
    test::SessionRig rig;
    if (saved) {
      rig.save(QStringLiteral("dana"));
    }
    if (deskAnswer != 0) {
      rig.desk->answer =
          ApiError(deskAnswer, QStringLiteral("Cannot reach the server (connection refused)."));
    }

    auto app = startApp(rig);
    // The restore starts with the root, so the very first frame is the placeholder.
    QCOMPARE(app->root()->screen(), Screen::restoring);
    QVERIFY(byKey(app.get(), QStringLiteral("signing-in")));
    QVERIFY(wrapped(app->root()->current(), *app));

    settle();
    QCOMPARE(app->root()->screen(), screen);
    QCOMPARE(app->root()->current()->objectName(), shownKey);
    QVERIFY(wrapped(app->root()->current(), *app));
    QVERIFY(!byKey(app.get(), QStringLiteral("signing-in")));
    if (screen == Screen::unreachable) {
      QCOMPARE(labelText(app.get(), QStringLiteral("restore-unreachable")),
               QStringLiteral("Cannot reach the server"));
      QCOMPARE(labelText(app.get(), QStringLiteral("restore-error")),
               QStringLiteral("Cannot reach the server (connection refused)."));
    }
  }

  void tryAgainRestoresOnceMore() {
    test::SessionRig rig;
    rig.save(QStringLiteral("dana"));
    rig.desk->answer = ApiError(14, QStringLiteral("Cannot reach the server (down)."));
    auto app = startApp(rig);
    settle();
    QCOMPARE(app->root()->screen(), Screen::unreachable);

    rig.desk->answer = test::deskSession(QStringLiteral("dana"));
    click(app.get(), QStringLiteral("restore-retry"));
    QCOMPARE(app->root()->screen(), Screen::restoring);
    settle();
    QCOMPARE(app->root()->screen(), Screen::shell);
    QCOMPARE(rig.desk->apis.size(), size_t(2));
  }

  // The form offers the name signed in with, not the one the desk showed.
  // Long messages on the full-window screens wrap and show their last line.
  void longMessagesShowWhole() {
    MorvelApp damaged(new DamagedCopyScreen);
    damaged.resize(640, 480);
    damaged.show();
    QVERIFY(QTest::qWaitForWindowExposed(&damaged));
    QVERIFY(test::showsEveryLine(byKey<MorvelLabel>(&damaged, QStringLiteral("damaged-copy-message"))));

    test::SessionRig rig;
    rig.save(QStringLiteral("dana"));
    rig.desk->answer = ApiError(14, test::longText(QStringLiteral("Cannot reach the server: ")));
    auto app = startApp(rig);
    settle();
    QCOMPARE(app->root()->screen(), Screen::unreachable);
    QVERIFY(test::showsEveryLine(byKey<MorvelLabel>(app.get(), QStringLiteral("restore-error"))));
  }

  // A sheet belongs to its session: an expiry (or a revoked token) with a sheet open takes the
  // sheet away with the desk, and the sign-in screen is left uncovered.
  void aSheetEndsWithItsSession() {
    test::SessionRig rig;
    auto app = startApp(rig);
    settle();
    auto signedIn =
        test::collect(app->session()->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QString()));
    settle();
    QVERIFY(*signedIn);
    QWidget *inDesk = app->root()->current();
    (void)showMorvelSheet<int>(inDesk, [] {
      return new MorvelSheet(QStringLiteral("Route ticket T1"), QString(), new QWidget, {});
    });
    settle();
    QVERIFY(app->frame()->hasOpenSheet());

    rig.desk->expiredCallbacks.back()();
    settle();
    QCOMPARE(app->root()->screen(), Screen::signIn);
    QTRY_VERIFY(app->frame()->layers().isEmpty());
  }

  void signInAgainForgetsTheSavedSessionAndPrefillsTheName() {
    test::SessionRig rig;
    rig.save(QStringLiteral("Dana Whitfield"), QStringLiteral("saved-token"), QStringLiteral("dana"));
    rig.desk->answer = ApiError(14, QStringLiteral("Cannot reach the server (down)."));
    auto app = startApp(rig);
    settle();

    click(app.get(), QStringLiteral("restore-signin"));
    settle();
    QCOMPARE(app->root()->screen(), Screen::signIn);
    QVERIFY(!rig.saved());
    auto *login = qobject_cast<LoginScreen *>(app->root()->current());
    QVERIFY(login);
    QCOMPARE(login->userField()->text(), QStringLiteral("dana"));
    QCOMPARE(login->passwordField()->text(), QString());
  }

  void navigationIsResetWhenASignedInSessionEndsOnly() {
    test::SessionRig rig;
    auto app = startApp(rig);
    settle();
    Navigation *navigation = app->navigation();
    navigation->go(Section::groups);
    navigation->toggleSidebar();

    // The first sign-in of the process leaves the navigation as it is.
    auto signedIn =
        test::collect(app->session()->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QString()));
    settle();
    QVERIFY(*signedIn);
    QCOMPARE(app->root()->screen(), Screen::shell);
    QCOMPARE(navigation->section(), Section::groups);
    QCOMPARE(navigation->sidebarVisible(), false);

    auto signedOut = test::collect(app->session()->signOut());
    settle();
    QVERIFY(*signedOut);
    QCOMPARE(navigation->section(), Section::inbox);
    QCOMPARE(navigation->sidebarVisible(), true);

    // The next session starts from the reset state and is not reset when it begins.
    navigation->go(Section::groups);
    signedIn = test::collect(app->session()->signIn(QStringLiteral("dana"), QStringLiteral("pw"), QString()));
    settle();
    QVERIFY(*signedIn);
    QCOMPARE(navigation->section(), Section::groups);

    // An expiry ends the session just the same.
    rig.desk->expiredCallbacks.back()();
    settle();
    QCOMPARE(app->root()->screen(), Screen::signIn);
    QCOMPARE(navigation->section(), Section::inbox);
  }

  void startUpWithoutAUsableCaShowsTheDamagedCopyAndCallsNoOne_data() {
    QTest::addColumn<bool>("throws");
    QTest::newRow("asset unreadable") << true;
    QTest::newRow("asset empty") << false;
  }

  void startUpWithoutAUsableCaShowsTheDamagedCopyAndCallsNoOne() {
    QFETCH(bool, throws);
    test::SessionRig rig;
    rig.save(QStringLiteral("dana"));
    int identityClients = 0;
    int deskFactories = 0;
    AppParts parts = rig.parts([throws]() -> QCoro::Task<QByteArray> {
      if (throws) {
        throw std::runtime_error("no certificate in the asset");
      }
      co_return QByteArray();
    });
    const auto identity = parts.identity;
    parts.identity = [&identityClients, identity](const QByteArray &ca) {
      ++identityClients;
      return identity(ca);
    };
    const auto deskApis = parts.deskApis;
    parts.deskApis = [&deskFactories, deskApis](const QByteArray &ca) {
      ++deskFactories;
      return deskApis(ca);
    };

    StartupLoader start(parts);
    start.show();
    settle();
    QVERIFY(!start.app());
    auto *damaged = qobject_cast<DamagedCopyScreen *>(start.findChild<DamagedCopyScreen *>());
    QVERIFY(damaged && damaged->isVisible());
    QCOMPARE(labelText(damaged, QStringLiteral("damaged-copy-message")),
             QStringLiteral(
                 "This copy of Norvale is damaged: its server certificate is missing. Install it again."));
    QCOMPARE(identityClients, 0);
    QCOMPARE(deskFactories, 0);
    QCOMPARE(rig.keychain->reads, 0);
    QVERIFY(rig.identity->logins.empty());
    // Still a window of the app: its menu bar (signed out) around the update host.
    auto *menuBar = start.findChild<DeskMenuBar *>();
    QVERIFY(menuBar);
    QCOMPARE(menuBar->visibleMenus().size(), 2);
    QVERIFY(qobject_cast<UpdateHost *>(menuBar->child()));
  }

  void startUpMountsTheRootWhichRestoresAtOnce() {
    test::SessionRig rig;
    rig.save(QStringLiteral("dana"));
    StartupLoader start(rig.parts());
    QVERIFY(start.app());
    QCOMPARE(start.page(), start.app());
    QCOMPARE(rig.keychain->reads, 1);
    start.show();
    settle();
    QCOMPARE(start.app()->root()->screen(), Screen::shell);
  }
};

QTEST_MAIN(DeskAppTest)
#include "desk_app_test.moc"
