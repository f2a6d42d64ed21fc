// Large text: a person who reads with text at 150 % sets a larger text size for the session (its
// font resolution, or the application font). Every style of the kit then grows by half, and a
// tour of every screen and sheet at the smallest window, in both appearances, finds every text
// whole (or cut with "…" and whole in its tool tip), every wrapped text as tall as its lines,
// every control as wide as its words, nothing cut off by what holds it and no two texts on top of
// each other.

#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"
#include "screen_walk.h"

#include <QApplication>
#include <QTest>

using namespace norvale;

class LargeTextWalkTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void theSessionsTextSizeReachesTheKit() {
    QCOMPARE(MorvelText::scale(), 1.5);
    QCOMPARE(MorvelText::body(nullptr).font.pixelSize(), 20); // 13 at the standard size
  }

  void everyScreenShowsItsLargeTextWhole_data() {
    QTest::addColumn<MorvelBrightness>("brightness");
    QTest::newRow("light") << MorvelBrightness::light;
    QTest::newRow("dark") << MorvelBrightness::dark;
  }
  void everyScreenShowsItsLargeTextWhole() {
    QFETCH(MorvelBrightness, brightness);
    int screens = 0;
    const QStringList problems =
        test::walkTheTour(brightness, {false, {}}, [&screens](const QString &, QWidget *) { ++screens; });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QVERIFY(screens > 20);
  }
};

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  // The application font at 150 % of the system's, before any text is measured, as a platform
  // theme with a larger text size sets it (the offscreen platform has no font resolution to set).
  QFont font = QApplication::font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  QApplication::setFont(font);
  LargeTextWalkTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "large_text_walk_test.moc"
