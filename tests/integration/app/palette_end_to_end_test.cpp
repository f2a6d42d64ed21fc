// The palette from the keyboard alone, in the real app against a real norvale-deskd over TLS with
// its session in the real Secret Service: Ctrl+K, an id typed whole that the first page of the desk
// did not hold (so only the service's search can find it), Return opens it in the detail; a command
// typed and Return runs it; Escape gives the focus back where it was. Run through
// with-secret-service.
#include "calls_settled.h"
#include "desk/api/desk_api_factory.h"
#include "desk/api/grpc_desk_api.h"
#include "desk/state/desk_store.h"
#include "desk/state/keychain_session_store.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/palette/palette_sheet.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/root.h"
#include "desk/ui/start/startup_loader.h"
#include "deskd_fixture.h"
#include "identity/identity_sign_in.h"
#include "kit/morvel_app.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_timing.h"
#include "patience.h"
#include "platform/secure_store_qtkeychain.h"
#include "rpc/endpoint.h"
#include "task_helpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <memory>

using namespace norvale;

class PaletteEndToEndTest : public QObject {
  Q_OBJECT

  test::DeskdFixture deskd_;
  std::shared_ptr<QtKeychainSecureStore> keychain_ = std::make_shared<QtKeychainSecureStore>();
  std::unique_ptr<StartupLoader> app_;

  AppParts parts() const {
    AppParts parts = AppParts::ofThisBuild();
    const QByteArray ca = deskd_.caCertificate();
    parts.loadCa = [ca]() -> QCoro::Task<QByteArray> { co_return ca; };
    const Endpoint identity{deskd_.host(), deskd_.identityPort(), QStringLiteral("keyvane.norvale.test"),
                            false};
    parts.identity = [identity](const QByteArray &ca) { return IdentitySignIn::grpc(ca, identity); };
    const Endpoint desk{deskd_.host(), deskd_.deskPort(), QStringLiteral("desk.norvale.test"), false};
    parts.deskApis = [desk](const QByteArray &ca) -> DeskApiFactory {
      return [real = grpcDeskApiFactory(ca), desk](const Endpoint &, std::function<void()> onExpired) {
        return real(desk, std::move(onExpired));
      };
    };
    return parts;
  }

  DeskApp *desk() const { return app_->app(); }
  DeskStore *store() const { return desk()->session()->workspace()->store(); }
  PaletteSheet *palette() const {
    MorvelLayer *top = desk()->frame()->topLayer();
    return top && !top->isClosing() ? qobject_cast<PaletteSheet *>(top->content()) : nullptr;
  }
  // Keys go where the user's keyboard is: the widget with the focus.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_TEST_SECRET_SERVICE_PID")) {
      QFAIL("run this test through with-secret-service");
    }
    MorvelTiming::current().animations = false;
    QVERIFY2(deskd_.start(), qPrintable(deskd_.error()));
    SecureStore::registerStore(keychain_);

    // Signed in yesterday: the sign-in is not the subject here.
    const test::DeskdAccount dana = deskd_.account(QStringLiteral("dispatcher"));
    const QString token = deskd_.tokens(dana.username, 1).value(0);
    QVERIFY2(!token.isEmpty(), qPrintable(deskd_.error()));
    test::await(
        KeychainSessionStore(keychain_).write(SavedSession{dana.displayName, token, true, dana.username}));
    app_ = std::make_unique<StartupLoader>(parts());
    app_->resize(1320, 820);
    app_->show();
    QTRY_VERIFY_WITH_TIMEOUT(app_->app() && app_->app()->root()->screen() == Root::Screen::shell,
                             test::kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(store()->loaded(), test::kPatienceMs);
    app_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
  }
  void cleanup() { QVERIFY2(deskd_.stillServing(), qPrintable(deskd_.error())); }
  void cleanupTestCase() {
    app_.reset();
    QVERIFY(test::callsSettled());
    QVERIFY2(deskd_.stop(), qPrintable(deskd_.error()));
  }

  void anIdTypedWholeOpensTheTicketOnReturn() {
    // A ticket of the desk beyond its first page: only the service knows it.
    QVERIFY2(store()->total() > int(store()->tickets().size()), "the demo desk is larger than one page");
    QString id;
    for (int n = 1001; n < 1001 + store()->total() && id.isEmpty(); ++n) {
      const QString candidate = QStringLiteral("T") + QString::number(n);
      if (!store()->tickets().contains(candidate.toStdString())) {
        id = candidate;
      }
    }
    QVERIFY(!id.isEmpty());

    press(Qt::Key_K, Qt::ControlModifier);
    QVERIFY(palette());
    QVERIFY(palette()->field()->lineEdit()->hasFocus());
    type(id);
    const QString key = QStringLiteral("ticket:") + id;
    QTRY_VERIFY_WITH_TIMEOUT(palette()->shownKeys().contains(key), test::kPatienceMs);
    for (int row = 0; row < palette()->shownKeys().indexOf(key); ++row) {
      press(Qt::Key_Down);
    }
    QCOMPARE(palette()->results()->currentItem()->data(PaletteSheet::kKeyRole).toString(), key);
    press(Qt::Key_Return);
    QVERIFY(!palette());
    // The choice is carried out once the sheet has closed, on the next turns of the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(store()->selectedId(), std::optional<QString>(id), test::kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(store()->detail() && store()->detail()->id() == id.toStdString(),
                             test::kPatienceMs);
    QVERIFY(store()->tickets().contains(id.toStdString())); // now held beside the first page
  }

  void aCommandTypedRunsOnReturn() {
    QCOMPARE(desk()->navigation()->section(), Section::inbox);
    press(Qt::Key_K, Qt::ControlModifier);
    QVERIFY(palette());
    type(QStringLiteral("by gro"));
    QCOMPARE(palette()->shownKeys().value(0), QStringLiteral("command:By group"));
    press(Qt::Key_Return);
    QVERIFY(!palette());
    QTRY_COMPARE_WITH_TIMEOUT(desk()->navigation()->section(), Section::groups, test::kPatienceMs);

    press(Qt::Key_K, Qt::ControlModifier);
    type(QStringLiteral("inbox"));
    press(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk()->navigation()->section(), Section::inbox, test::kPatienceMs);
  }

  void escapeGivesTheFocusBack() {
    QLineEdit *search = app_->findChild<InboxScreen *>()->searchField()->lineEdit();
    search->setFocus();
    QVERIFY(search->hasFocus());
    press(Qt::Key_K, Qt::ControlModifier);
    QVERIFY(palette());
    type(QStringLiteral("re"));
    press(Qt::Key_Escape);
    QVERIFY(!palette());
    QVERIFY(search->hasFocus());
    QCOMPARE(search->text(), QString());
  }
};

QTEST_MAIN(PaletteEndToEndTest)
#include "palette_end_to_end_test.moc"
