// Draws the app's icon: a ticket on the desk's deep blue, with the dot that marks news. Drawn as
// vectors at every size the launcher asks for, so small sizes stay sharp instead of being scaled
// down from a large bitmap.
//   norvale-app-icon DIR SIZE...   writes DIR/SIZE.png for each size
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// The ticket: a card with a round notch in each long side, the way a torn-off ticket looks.
QPainterPath ticketOutline(const QRectF &card, qreal corner, qreal notch) {
  QPainterPath shape;
  shape.addRoundedRect(card, corner, corner);
  QPainterPath notches;
  const qreal y = card.center().y();
  notches.addEllipse(QPointF(card.left(), y), notch, notch);
  notches.addEllipse(QPointF(card.right(), y), notch, notch);
  return shape.subtracted(notches);
}

QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 256.0, size / 256.0); // drawn on a 256-unit grid

  // The tile, with the margin that hicolor icons leave for the launcher's own shadow.
  const QRectF tile(16, 16, 224, 224);
  QLinearGradient sky(tile.topLeft(), tile.bottomRight());
  sky.setColorAt(0, QColor(0x2f, 0x6f, 0xd6));
  sky.setColorAt(1, QColor(0x17, 0x3a, 0x86));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sky);
  painter.drawRoundedRect(tile, 52, 52);

  // The ticket, turned a little, as if just dropped on the desk.
  painter.save();
  painter.translate(128, 136);
  painter.rotate(-12);
  const QRectF card(-78, -50, 156, 100);
  painter.setBrush(QColor(0, 0, 0, 46));
  painter.drawPath(ticketOutline(card.translated(0, 6), 14, 14));
  painter.setBrush(QColor(0xfb, 0xfc, 0xff));
  painter.drawPath(ticketOutline(card, 14, 14));
  // The perforation beside the stub and three lines of text.
  QPen dash(QColor(0x9f, 0xb3, 0xd9), 5, Qt::DashLine, Qt::RoundCap);
  dash.setDashPattern({0.1, 2.2});
  painter.setPen(dash);
  painter.drawLine(QPointF(-38, -38), QPointF(-38, 38));
  painter.setPen(QPen(QColor(0x2f, 0x6f, 0xd6), 10, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(-18, -20), QPointF(52, -20));
  painter.setPen(QPen(QColor(0xb8, 0xc7, 0xe6), 10, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(-18, 2), QPointF(46, 2));
  painter.drawLine(QPointF(-18, 24), QPointF(28, 24));
  painter.restore();

  // The dot: something new is waiting.
  painter.setPen(QPen(QColor(0x17, 0x3a, 0x86), 8));
  painter.setBrush(QColor(0xff, 0x9f, 0x1c));
  painter.drawEllipse(QPointF(190, 66), 26, 26);
  return image;
}

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication application(argc, argv); // fonts are not needed, but QPainter wants a GUI app
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: norvale-app-icon DIR SIZE...\n");
    return 2;
  }
  const QDir dir(args.at(1));
  if (!QDir().mkpath(dir.path())) {
    std::fprintf(stderr, "norvale-app-icon: cannot create %s\n", qPrintable(dir.path()));
    return 1;
  }
  for (qsizetype i = 2; i < args.size(); ++i) {
    bool isNumber = false;
    const int size = args.at(i).toInt(&isNumber);
    const QString file = dir.filePath(args.at(i) + QStringLiteral(".png"));
    if (!isNumber || size < 16 || size > 1024 || !drawIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "norvale-app-icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
