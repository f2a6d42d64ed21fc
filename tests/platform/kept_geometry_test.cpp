// Sizes the app keeps are read back from a settings file anyone may have edited or damaged: what
// passes here is laid out on screen and summed in int, so a width past any screen or a corner that
// wraps an int must not pass, while every geometry a window really saves must.

#include "platform/kept_geometry.h"

#include <QDataStream>
#include <QRect>
#include <QtTest>

#include <climits>

using namespace norvale;

namespace {

// A geometry in the layout QWidget::saveGeometry writes (version 3): frame, normal geometry,
// screen, states, screen width, then the widget's own geometry.
QByteArray savedGeometry(const QRect &frame, const QRect &normal, const QRect &own, quint16 major = 3) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream.setVersion(QDataStream::Qt_4_0);
  stream << quint32(0x1D9D0CB) << major << quint16(0) << frame << normal;
  if (major >= 2) {
    stream << qint32(0) << quint8(0) << quint8(0) << qint32(1920);
  }
  if (major >= 3) {
    stream << own;
  }
  return bytes;
}

QRect corners(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

class KeptGeometryTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void geometriesReadBack_data() {
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("plausible");
    const QRect window(40, 50, 1100, 700);
    QTest::newRow("as a window saves it") << savedGeometry(window, window, window) << true;
    QTest::newRow("version 2, without the widget's own") << savedGeometry(window, window, {}, 2) << true;
    QTest::newRow("left of the main screen")
        << savedGeometry(window.translated(-1900, 0), window, window) << true;
    QTest::newRow("wider than any screen")
        << savedGeometry(QRect(0, 0, kMostKeptExtent + 1, 700), window, window) << false;
    QTest::newRow("corners that wrap an int's width")
        << savedGeometry(window, corners(INT_MIN, 0, INT_MAX, 700), window) << false;
    QTest::newRow("far off every screen")
        << savedGeometry(window, window, window.translated(0, 1 << 30)) << false;
    QTest::newRow("no size") << savedGeometry(window, corners(10, 10, 5, 5), window) << false;
    QTest::newRow("cut short") << savedGeometry(window, window, window).left(30) << false;
    QTest::newRow("not a geometry") << QByteArray("damaged") << false;
  }
  void geometriesReadBack() {
    QFETCH(QByteArray, saved);
    QFETCH(bool, plausible);
    QCOMPARE(isPlausibleKeptGeometry(saved), plausible);
  }

  void widthsReadBack() {
    QVERIFY(isPlausibleKeptWidth(1));
    QVERIFY(isPlausibleKeptWidth(kMostKeptExtent));
    QVERIFY(!isPlausibleKeptWidth(0));
    QVERIFY(!isPlausibleKeptWidth(kMostKeptExtent + 1));
    QVERIFY(!isPlausibleKeptWidth(qint64(INT_MAX) + 1));
  }
};

QTEST_GUILESS_MAIN(KeptGeometryTest)
#include "kept_geometry_test.moc"
