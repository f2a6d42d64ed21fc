// Work held back until the first frame: it runs once, after the window's first paint, or at the
// latest after its deadline when the window is never drawn, and never once the window is gone.
#include "desk/ui/first_paint_probe.h"

#include <QMainWindow>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>

using namespace norvale;
using namespace std::chrono_literals;

namespace {

// A central widget that counts its paints, as the app's root view sits in the main window.
class CountingView : public QWidget {
public:
  int paints = 0;

protected:
  void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class FirstPaintTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void runsOnceAfterTheWindowIsFirstPainted() {
    QMainWindow window;
    auto *view = new CountingView;
    window.setCentralWidget(view);
    int calls = 0;
    int paintsAtCall = -1;
    afterFirstPaint(
        &window,
        [&] {
          ++calls;
          paintsAtCall = view->paints;
        },
        // Far beyond the test: only the paint can trigger the call.
        1h);
    QCOMPARE(calls, 0);
    window.show();
    QTRY_COMPARE(calls, 1);
    QVERIFY(paintsAtCall >= 1);
    window.update();
    QTRY_VERIFY(view->paints > paintsAtCall);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
  }

  void runsAtTheDeadlineWhenTheWindowIsNeverDrawn() {
    QMainWindow window;
    int calls = 0;
    afterFirstPaint(
        &window, [&] { ++calls; }, 20ms);
    QTRY_COMPARE(calls, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
  }

  void neverRunsOnceTheWindowIsGone() {
    auto *window = new QMainWindow;
    int calls = 0;
    afterFirstPaint(
        window, [&] { ++calls; }, 20ms);
    window->show();
    delete window;
    QTest::qWait(60);
    QCOMPARE(calls, 0);
  }
};

QTEST_MAIN(FirstPaintTest)
#include "first_paint_test.moc"
