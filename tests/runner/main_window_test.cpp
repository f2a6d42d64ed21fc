#include "runner/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class MainWindowTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void firstStartSizesTitleAndPlacement() {
    norvale::MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Norvale"));
    QCOMPARE(window.minimumSize(), QSize(1040, 680));
    QCOMPARE(window.size(), QSize(1320, 820));
    QVERIFY(window.centralWidget());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((window.geometry().center() - screenCentre).manhattanLength() <= 2);
  }

  void cannotBeDraggedSmallerThanTheMinimum() {
    norvale::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(600, 400);
    QCOMPARE(window.size(), QSize(1040, 680));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
