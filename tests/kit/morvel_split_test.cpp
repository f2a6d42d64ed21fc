/*
 * Checks how the two split widgets turn a remembered width into the width shown, both through
 * their static clamp functions and on real windows. A remembered width is clamped against the
 * current window size, so it can differ from what is on screen until a drag replaces it. The
 * layout tests show the widget and wait for exposure before they read geometry, then resize or
 * drag and compare again.
 */
#include "kit/morvel_divider.h"
#include "kit/morvel_split_pane.h"
#include "kit/morvel_split_view.h"

#include <QTest>

using namespace norvale;

class MorvelSplitTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Qt Test runs this first, then calls sidebarClamp once per row. The upper limit is the smaller
  // of 360 and 0.35 of the width: at 1040 that share is 364, so 360 decides.
  void sidebarClamp_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("remembered");
    QTest::addColumn<qreal>("shown");
    QTest::newRow("1040 window: at most 360") << 1040.0 << 1000.0 << 360.0;
    QTest::newRow("1040 window: at least 140") << 1040.0 << 50.0 << 140.0;
    QTest::newRow("1040 window: remembered fits") << 1040.0 << 200.0 << 200.0;
    // Here the limits cross, 0.35 * 300 = 105 being under the minimum of 140, and the minimum
    // wins.
    QTest::newRow("300 area: 105 raised to 140") << 300.0 << 200.0 << 140.0;
    QTest::newRow("M of 150: 200 shown at 150") << 150.0 / 0.35 << 200.0 << 150.0;
    QTest::newRow("very wide: 360 cap") << 4000.0 << 500.0 << 360.0;
  }
  void sidebarClamp() {
    QFETCH(qreal, width);
    QFETCH(qreal, remembered);
    QFETCH(qreal, shown);
    QCOMPARE(MorvelSplitView::clampedSidebarWidth(remembered, width), shown);
  }

  void sidebarLayoutAndDrag() {
    auto *side = new QWidget;
    auto *content = new QWidget;
    MorvelSplitView view(side, content, true, 200);
    view.resize(430, 300); // M = 150.5
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.shownWidth(), 150.5);
    // Widgets sit on whole pixels, so 150.5 is laid out as 151, and the content starts after the 7
    // of the divider, at 158.
    QCOMPARE(side->width(), 151);
    QCOMPARE(view.divider()->x(), 151);
    QCOMPARE(view.divider()->width(), 7);
    QCOMPARE(content->x(), 158);
    QCOMPARE(content->width(), 430 - 158);
    // The drag starts from the width shown, so 10 to the right still leaves it at M.
    view.dragBy(10);
    // 150.5 + 10 = 160.5 is clamped before it is remembered, and it replaces the initial 200.
    // Otherwise the wider window below would show 160.5 or 200.
    QCOMPARE(view.rememberedWidth(), 150.5);
    QCOMPARE(view.shownWidth(), 150.5);
    // Back in a wide window the remembered width is the one the drag left.
    view.resize(1040, 300);
    QCOMPARE(view.shownWidth(), 150.5);
    view.dragBy(500);
    QCOMPARE(view.shownWidth(), 360.0);
  }

  void sidebarDragWithPointer() {
    auto *side = new QWidget;
    auto *content = new QWidget;
    MorvelSplitView view(side, content, true, 200);
    view.resize(1040, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.divider()->cursor().shape(), Qt::SplitHCursor);
    // Points are in the divider's own coordinates: from 3 to 33 is 30 to the right, so 200 becomes
    // 230.
    QTest::mousePress(view.divider(), Qt::LeftButton, {}, QPoint(3, 10));
    QTest::mouseMove(view.divider(), QPoint(33, 10));
    QTest::mouseRelease(view.divider(), Qt::LeftButton, {}, QPoint(33, 10));
    QCOMPARE(view.shownWidth(), 230.0);
    QCOMPARE(side->width(), 230);
  }

  void hiddenSidebarGivesContentEverything() {
    auto *side = new QWidget;
    auto *content = new QWidget;
    MorvelSplitView view(side, content, false, 250);
    view.resize(1040, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(content->geometry(), QRect(0, 0, 1040, 300));
    // isVisible() is also false while the window is hidden, so this check means something only
    // after show().
    QVERIFY(!view.divider()->isVisible());
    QVERIFY(!side->isVisible());
    QCOMPARE(view.rememberedWidth(), 250.0); // kept for when the sidebar returns
    view.setShowSidebar(true);
    QCOMPARE(side->width(), 250);
    QVERIFY(view.divider()->isVisible());
  }

  void detailClamp_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("remembered");
    QTest::addColumn<qreal>("shown");
    QTest::newRow("700 pane: at most 420") << 700.0 << 480.0 << 420.0;
    QTest::newRow("700 pane: at least 320") << 700.0 << 100.0 << 320.0;
    // The upper limit is the pane's width less 280, here 220, and again the minimum of 320 wins.
    QTest::newRow("500 pane: still 320") << 500.0 << 480.0 << 320.0;
    QTest::newRow("wide pane: remembered fits") << 1300.0 << 480.0 << 480.0;
    QTest::newRow("very wide pane: 1200 cap") << 3000.0 << 2000.0 << 1200.0;
  }
  void detailClamp() {
    QFETCH(qreal, width);
    QFETCH(qreal, remembered);
    QFETCH(qreal, shown);
    QCOMPARE(MorvelSplitPane::clampedDetailWidth(remembered, width, 320), shown);
  }

  void narrowPaneLayout() {
    auto *list = new QWidget;
    auto *detail = new QWidget;
    MorvelSplitPane pane(list, detail, 480, 320);
    pane.resize(500, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QCOMPARE(detail->width(), 320);
    QCOMPARE(list->width(), 500 - 320 - 7);
    QCOMPARE(detail->x(), 500 - 320);
  }

  void detailDragDirection() {
    auto *list = new QWidget;
    auto *detail = new QWidget;
    MorvelSplitPane pane(list, detail, 480, 320);
    pane.resize(1000, 300); // D = 720
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.dragBy(-50); // to the left widens the detail
    QCOMPARE(pane.shownWidth(), 530.0);
    pane.dragBy(1000);
    // 530 - 1000 is far below zero and stops at 320. The next drag counts from that 320, and 1320
    // is cut to 720.
    QCOMPARE(pane.shownWidth(), 320.0);
    pane.dragBy(-1000);
    QCOMPARE(pane.shownWidth(), 720.0);
    // After the window shrinks, a drag starts from the width shown (420), not the remembered 720.
    pane.resize(700, 300);
    QCOMPARE(pane.shownWidth(), 420.0);
    pane.dragBy(10);
    QCOMPARE(pane.shownWidth(), 410.0);
  }
};

QTEST_MAIN(MorvelSplitTest)
#include "morvel_split_test.moc"
