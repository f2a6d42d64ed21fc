#include "runner/main_window.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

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

  // Size, place and the maximised state of the last run, kept when the window closes; a damaged
  // value leaves the first-start placement.
  void theWindowOpensWhereTheUserLeftIt() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    {
      norvale::MainWindow window(fakeLibrary());
      window.keepPlacementIn(&settings);
      window.setGeometry(QRect(40, 50, 1100, 700));
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      window.close();
    }
    {
      norvale::MainWindow window(fakeLibrary());
      window.keepPlacementIn(&settings);
      QCOMPARE(window.geometry(), QRect(40, 50, 1100, 700));
      window.show();
      window.showMaximized();
      QTRY_VERIFY(window.isMaximized());
      window.close();
    }
    {
      norvale::MainWindow window(fakeLibrary());
      window.keepPlacementIn(&settings);
      window.show();
      QTRY_VERIFY(window.isMaximized());
      window.showNormal();
      QTRY_COMPARE(window.geometry(), QRect(40, 50, 1100, 700));
    }

    settings.setValue(QStringLiteral("window/placement"), QByteArray("damaged"));
    norvale::MainWindow fresh(fakeLibrary());
    fresh.keepPlacementIn(&settings);
    QCOMPARE(fresh.size(), QSize(1320, 820));

    // A placement in the saved layout whose corners span every int is damaged too.
    QByteArray wrapping;
    QDataStream stream(&wrapping, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    const QRect everything(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX));
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << everything << everything << qint32(0)
           << quint8(0) << quint8(0) << qint32(1920) << everything;
    settings.setValue(QStringLiteral("window/placement"), wrapping);
    norvale::MainWindow unharmed(fakeLibrary());
    unharmed.keepPlacementIn(&settings);
    QCOMPARE(unharmed.size(), QSize(1320, 820));
  }

  void aSecondStartBringsAMinimisedWindowBack() {
    norvale::MainWindow window(fakeLibrary());
    window.show();
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    window.bringToFront();
    QTRY_VERIFY(!window.isMinimized());
    QTRY_VERIFY(window.isActiveWindow());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
