// The sign-in screen: where the focus starts, Return, the second-factor row that appears and stays,
// the banner tones, what is left after a sign-out or an expiry, and working it by keyboard alone.
#include "desk/state/session_controller.h"
#include "desk/ui/start/desk_app.h"
#include "desk/ui/start/login_screen.h"
#include "desk/ui/start/root.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_text_field.h"
#include "label_lines.h"
#include "long_text.h"
#include "ui_session_rig.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace norvale;
using test::byKey;
using test::ScriptedIdentity;
using test::settle;

namespace {

// A running desk app on scripted services. The rig is declared before the app because members are
// destroyed in reverse order: the app goes first, while the controller it was built on still
// exists.
struct Desk {
  test::SessionRig rig;
  std::unique_ptr<DeskApp> app;

  // Shows the app; with `savedName` a saved session that the desk turns down leaves that name
  // behind for the sign-in screen, as after a session that ended elsewhere.
  explicit Desk(const QString &savedName = QString()) {
    // The saved session and the refusal have to be in place before the app is built and shown,
    // since the restore attempt runs during start-up. With an empty name nothing is saved and the
    // app opens on a blank form.
    if (!savedName.isEmpty()) {
      rig.save(savedName);
      rig.desk->answer = ApiError(16, QStringLiteral("Your session has ended. Sign in again."));
    }
    app = std::make_unique<DeskApp>(rig.controller());
    app->resize(1320, 820);
    app->show();
    app->activateWindow();
    settle();
    // Set after settle(), when the start-up attempt has already had its refusal. From here on a
    // sign-in is accepted by the desk, unless a test puts another answer in this place.
    rig.desk->answer = test::deskSession(QStringLiteral("dana"));
  }

  // Looked up anew at each call, because a sign-out or an expiry brings up a new form. Null while
  // another screen is showing, such as the shell.
  LoginScreen *login() const { return qobject_cast<LoginScreen *>(app->root()->current()); }
  QWidget *focused() const { return QApplication::focusWidget(); }
  MorvelBanner *errorBanner() const { return byKey<MorvelBanner>(app.get(), QStringLiteral("login-error")); }

  // Types at the cursor and does not clear the field first, so a second call adds to what is
  // there. A test that wants to replace text has to clear the field itself.
  void type(const QString &key, const QString &text) {
    auto *field = byKey<MorvelTextField>(app.get(), key);
    QVERIFY2(field, qPrintable(key));
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), text);
  }
  // Sends Return straight to the field's inner editor without moving the focus there. The tests
  // call it right after type(), which has already focused the same field.
  void returnIn(const QString &key) {
    auto *field = byKey<MorvelTextField>(app.get(), key);
    QVERIFY2(field, qPrintable(key));
    QTest::keyClick(field->editor(), Qt::Key_Return);
  }
};

// What a screen reader would announce for the widget. A widget without an accessible interface
// gives an empty string, so a comparison with the expected words fails instead of crashing.
QString accessibleName(QWidget *widget) {
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

// Each test builds its own Desk, so scripted answers, recorded logins and the saved session do not
// carry over from one test to the next.
class LoginScreenTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // An empty savedName means no saved session. The name is also the text expected in the user
  // field, so the first row checks that the field starts empty.
  void theFocusStartsWhereTheUserTypesFirst_data() {
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QString>("focusedKey");
    QTest::newRow("no user name yet") << QString() << "login-user";
    QTest::newRow("user name prefilled") << "dana"
                                         << "login-password";
  }

  void theFocusStartsWhereTheUserTypesFirst() {
    QFETCH(QString, savedName);
    QFETCH(QString, focusedKey);
    Desk desk(savedName);
    // Qt reports a focus widget only while a window of the application is active, so the focus is
    // compared after the window has become active.
    QVERIFY(QTest::qWaitForWindowActive(desk.app.get()));
    QVERIFY(desk.login());
    QCOMPARE(desk.login()->userField()->text(), savedName);
    // The kit's text field wraps a line editor, and the editor is what takes the focus, so the
    // comparison is with editor() and not with the field.
    QCOMPARE(desk.focused(), byKey<MorvelTextField>(desk.app.get(), focusedKey)->editor());
  }

  // A long refusal wraps in the banner and shows its last line, also in a narrow window.
  void aLongRefusalShowsWhole() {
    Desk desk;
    desk.app->resize(1040, 680); // the smallest the window gets
    const QString reason = test::longText(QStringLiteral("Your account cannot sign in here: "));
    desk.rig.identity->answers = {GrpcError(7, reason.toStdString())};
    desk.type(QStringLiteral("login-user"), QStringLiteral("dana"));
    desk.type(QStringLiteral("login-password"), QStringLiteral("pw"));
    desk.returnIn(QStringLiteral("login-password"));
    // The refusal comes back through the event loop, so the banner is polled. Its height is polled
    // separately on the next line, because the layout may follow the new text later.
    QTRY_COMPARE(desk.errorBanner()->message(), reason);
    QTRY_VERIFY(test::showsEveryLine(desk.errorBanner()));
  }

  // Goes through three attempts on one form: the first is asked for a code, the second sends a
  // wrong one, the third gets in. The answers are used in that order, one for each login that
  // reaches the identity service, so an extra login would shift the ones after it.
  void theCodeRowAppearsWhenAskedForTakesTheFocusAndStays() {
    Desk desk;
    desk.rig.identity->answers = {ScriptedIdentity::secondFactorRequired(),
                                  ScriptedIdentity::secondFactorWrong(), ScriptedIdentity::token()};
    // The blanks around the name are deliberate. The login recorded below has "dana", so the form
    // trims the name before sending it.
    desk.type(QStringLiteral("login-user"), QStringLiteral(" dana "));
    desk.type(QStringLiteral("login-password"), QStringLiteral("pw"));
    desk.returnIn(QStringLiteral("login-password"));
    // Checked before settle() lets the answer in, while the attempt is still running. Both the
    // screen and its button have to show it.
    QVERIFY(desk.login()->busy());
    QVERIFY(byKey<MorvelButton>(desk.app.get(), QStringLiteral("login-submit"))->busy());
    // Return again while the first attempt runs starts nothing.
    desk.login()->submit();
    settle();
    // Had the second submit() gone out, there would be two logins here and the wrong-code answer
    // would already be used up.
    QCOMPARE(desk.rig.identity->logins.size(), size_t(1));

    // The pointer is kept to prove later that a wrong code leaves the same field in place and does
    // not build a new one.
    MorvelTextField *code = desk.login()->codeField();
    QVERIFY(code && code->isVisible() && code->isEnabled());
    QCOMPARE(desk.focused(), code->editor());
    QCOMPARE(code->placeholder(), QStringLiteral("123456"));
    QCOMPARE(desk.errorBanner()->message(),
             QStringLiteral("Enter the six-digit code from your authenticator."));
    QCOMPARE(desk.errorBanner()->tone(), MorvelTone::accent);
    // The password has to survive the request for a code, because the next attempts send it again
    // together with the code. The user does not retype it.
    QCOMPARE(desk.login()->passwordField()->text(), QStringLiteral("pw"));

    // A wrong code asks again; the row stays as it is.
    desk.type(QStringLiteral("login-totp"), QStringLiteral("111111"));
    desk.returnIn(QStringLiteral("login-totp"));
    settle();
    QCOMPARE(desk.login()->codeField(), code);
    // The pointer comparison alone would miss a second row added beside the first, so the fields
    // with this name are counted as well.
    QCOMPARE(desk.app->findChildren<MorvelTextField *>(QStringLiteral("login-totp")).size(), 1);
    QCOMPARE(desk.errorBanner()->message(),
             QStringLiteral("Enter the six-digit code from your authenticator."));
    QCOMPARE(desk.errorBanner()->tone(), MorvelTone::accent);

    // type() adds to the text, so without this the third attempt would send the wrong code
    // followed by the new one.
    code->lineEdit()->clear();
    desk.type(QStringLiteral("login-totp"), QStringLiteral(" 222222 "));
    desk.returnIn(QStringLiteral("login-totp"));
    settle();
    QCOMPARE(desk.app->root()->screen(), Root::Screen::shell);

    // The recorded logins show what each attempt carried: no code at first, then 111111, then
    // 222222 without the blanks typed around it. The password is the same one typed at the start.
    const auto &logins = desk.rig.identity->logins;
    QCOMPARE(logins.size(), size_t(3));
    QCOMPARE(logins[0].username, QStringLiteral("dana"));
    QCOMPARE(logins[0].code, QString());
    QCOMPARE(logins[1].code, QStringLiteral("111111"));
    QCOMPARE(logins[2].code, QStringLiteral("222222"));
    QCOMPARE(logins[2].password, QStringLiteral("pw"));
  }

  // Each row has one of the two services refuse, and a 0 means that service accepts. The desk is
  // asked after the identity service has signed the user in, so a desk code needs an identity code
  // of 0 to be reached.
  void aRefusalShowsItsWordsInTheDangerTone_data() {
    QTest::addColumn<int>("identityCode"); // 0: the identity service signs in
    QTest::addColumn<int>("deskCode");
    QTest::addColumn<QString>("words");
    QTest::newRow("wrong password") << 16 << 0 << "Wrong user name or password.";
    QTest::newRow("identity unreachable") << 14 << 0 << "Cannot reach Keyvane.";
    // The desk's own words in this case are "permission denied", but the banner shows advice on
    // whom to ask. In the row after it the desk's words are shown unchanged.
    QTest::newRow("no desk role")
        << 0 << 7
        << "Your Keyvane account has no Norvale role yet. Ask an identity admin in Keyvane "
           "for dispatcher or viewer.";
    QTest::newRow("desk unreachable") << 0 << 14 << "Cannot reach the server (down).";
  }

  void aRefusalShowsItsWordsInTheDangerTone() {
    QFETCH(int, identityCode);
    QFETCH(int, deskCode);
    QFETCH(QString, words);
    Desk desk;
    if (identityCode == 16) {
      desk.rig.identity->answers = {ScriptedIdentity::wrongPassword()};
    } else if (identityCode != 0) {
      // The text "connection refused" must not reach the user: the expected words for code 14 are
      // "Cannot reach Keyvane."
      desk.rig.identity->answers = {GrpcError(identityCode, "connection refused")};
    }
    if (deskCode != 0) {
      // Replaces the accepting answer that the Desk constructor left behind, so it has to come
      // after the Desk is built and before Return is pressed.
      desk.rig.desk->answer =
          ApiError(deskCode, deskCode == 14 ? QStringLiteral("Cannot reach the server (down).")
                                            : QStringLiteral("permission denied"));
    }
    desk.type(QStringLiteral("login-user"), QStringLiteral("dana"));
    desk.type(QStringLiteral("login-password"), QStringLiteral("pw"));
    desk.returnIn(QStringLiteral("login-password"));
    settle();

    QCOMPARE(desk.app->root()->screen(), Root::Screen::signIn);
    QVERIFY(desk.errorBanner()->isVisible());
    QCOMPARE(desk.errorBanner()->message(), words);
    QCOMPARE(desk.errorBanner()->tone(), MorvelTone::danger);
    QCOMPARE(accessibleName(desk.errorBanner()), words);
    // The code field does not exist until the identity service asks for a code. A plain refusal
    // must not create it.
    QVERIFY(!desk.login()->codeField());
    QVERIFY(!desk.login()->busy());
    // The form is back, with the focus where it was.
    QVERIFY(desk.login()->passwordField()->isEnabled());
    QCOMPARE(desk.focused(), desk.login()->passwordField()->editor());
  }

  // Signs in twice on one Desk, ending the first session by the button and the second by expiry.
  // The first sign-in goes through the code row, so the check after the sign-out can show that the
  // row does not come back.
  void afterSignOutAFreshFormWithTheNameAndAfterExpiryTheNotice() {
    Desk desk;
    // One answer is scripted, for the first attempt. The attempt with the code and the later
    // sign-in find none left and are accepted.
    desk.rig.identity->answers = {ScriptedIdentity::secondFactorRequired()};
    desk.type(QStringLiteral("login-user"), QStringLiteral("dana"));
    desk.type(QStringLiteral("login-password"), QStringLiteral("pw"));
    desk.returnIn(QStringLiteral("login-password"));
    settle();
    desk.type(QStringLiteral("login-totp"), QStringLiteral("123456"));
    desk.returnIn(QStringLiteral("login-totp"));
    settle();
    QCOMPARE(desk.app->root()->screen(), Root::Screen::shell);

    QTest::mouseClick(byKey<MorvelButton>(desk.app.get(), QStringLiteral("sign-out")), Qt::LeftButton);
    settle();
    QVERIFY(desk.login());
    QCOMPARE(desk.login()->userField()->text(), QStringLiteral("dana"));
    QCOMPARE(desk.login()->passwordField()->text(), QString());
    QVERIFY(!desk.login()->codeField());
    // The notice banner exists on the form in either case, but stays hidden after a sign-out the
    // user asked for.
    QVERIFY(!byKey<MorvelBanner>(desk.app.get(), QStringLiteral("login-notice"))->isVisible());

    // The name is already filled in from the last session, so the password alone is enough to sign
    // in again.
    desk.type(QStringLiteral("login-password"), QStringLiteral("pw"));
    desk.returnIn(QStringLiteral("login-password"));
    settle();
    QCOMPARE(desk.app->root()->screen(), Root::Screen::shell);
    // Calls the newest of the registered callbacks, the one belonging to the session just started,
    // as the desk would on expiry.
    desk.rig.desk->expiredCallbacks.back()();
    settle();
    auto *notice = byKey<MorvelBanner>(desk.app.get(), QStringLiteral("login-notice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->message(), QStringLiteral("Your session ended. Sign in again."));
    QCOMPARE(notice->tone(), MorvelTone::accent);
    QCOMPARE(desk.login()->passwordField()->text(), QString());
  }

  void theFormWorksByKeyboardAloneAndNamesItsFields() {
    Desk desk;
    QVERIFY(QTest::qWaitForWindowActive(desk.app.get()));
    LoginScreen *login = desk.login();
    QCOMPARE(desk.focused(), login->userField()->editor());
    // Keys go to whatever has the focus and not to a field looked up by name, so a wrong tab order
    // sends the text to the wrong place and the test fails.
    QTest::keyClicks(desk.focused(), QStringLiteral("dana"));
    QTest::keyClick(desk.focused(), Qt::Key_Tab);
    QCOMPARE(desk.focused(), login->passwordField()->editor());
    QTest::keyClicks(desk.focused(), QStringLiteral("pw"));
    QTest::keyClick(desk.focused(), Qt::Key_Tab);
    auto *submit = byKey<MorvelButton>(desk.app.get(), QStringLiteral("login-submit"));
    QCOMPARE(desk.focused(), submit);
    QTest::keyClick(desk.focused(), Qt::Key_Space);
    settle();
    QCOMPARE(desk.rig.identity->logins.size(), size_t(1));
    QCOMPARE(desk.app->root()->screen(), Root::Screen::shell);

    // The first desk now shows the shell and has no form left, so the names are read from a second
    // one.
    Desk again;
    LoginScreen *fresh = again.login();
    // The name has to sit on the inner editor, since that is where the focus lands and what a
    // screen reader announces.
    QCOMPARE(accessibleName(fresh->userField()->editor()), QStringLiteral("User name"));
    QCOMPARE(accessibleName(fresh->passwordField()->editor()), QStringLiteral("Password"));
    QCOMPARE(accessibleName(byKey(again.app.get(), QStringLiteral("login-submit"))),
             QStringLiteral("Sign in"));
  }
};

// The moc file is included below because a class with Q_OBJECT is defined in this .cpp and its
// generated code needs to see that definition.
QTEST_MAIN(LoginScreenTest)
#include "login_screen_test.moc"
