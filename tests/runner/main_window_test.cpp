#include "runner/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// What the window asked of the App library, in order. The real library would restore a session
// from the user's own keychain, which a test must never touch.
QStringList calls;

void registerSecureStore() {
  calls << QStringLiteral("register secure store");
}

QWidget *createAppView(QWidget *window) {
  calls << QStringLiteral("create app view");
  return new QWidget(window);
}

norvale::AppLibrary fakeLibrary() {
  return norvale::AppLibrary{&registerSecureStore, &createAppView};
}

} // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { calls.clear(); }

  void firstStartSizesTitleAndPlacement() {
    norvale::MainWindow window(fakeLibrary());
    QCOMPARE(window.windowTitle(), QStringLiteral("Norvale"));
    QCOMPARE(window.minimumSize(), QSize(1040, 680));
    QCOMPARE(window.size(), QSize(1320, 820));
    QVERIFY(window.centralWidget());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((window.geometry().center() - screenCentre).manhattanLength() <= 2);
  }

  // The app view starts restoring the saved session as soon as it exists; a secure store that is
  // not registered by then reads as empty and a signed-in user would land on the sign-in screen.
  void theSecureStoreIsRegisteredBeforeTheAppViewExists() {
    norvale::MainWindow window(fakeLibrary());
    QCOMPARE(calls, (QStringList{"register secure store", "create app view"}));
  }

  void cannotBeDraggedSmallerThanTheMinimum() {
    norvale::MainWindow window(fakeLibrary());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(600, 400);
    QCOMPARE(window.size(), QSize(1040, 680));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
