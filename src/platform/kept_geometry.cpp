#include "platform/kept_geometry.h"

#include <QDataStream>
#include <QRect>

namespace norvale {

namespace {

constexpr quint32 kGeometryMagic = 0x1D9D0CB;
constexpr qint64 kMostKeptPosition = 4 * qint64(kMostKeptExtent);

// Computed in 64 bits from the corners, since QRect::width() itself may wrap.
bool isPlausibleRect(const QRect &rect) {
  const qint64 width = qint64(rect.right()) - rect.left() + 1;
  const qint64 height = qint64(rect.bottom()) - rect.top() + 1;
  // Screens side by side may reach a few times past one screen's extent.
  const auto near = [](qint64 value) { return value >= -kMostKeptPosition && value <= kMostKeptPosition; };
  return isPlausibleKeptWidth(width) && isPlausibleKeptWidth(height) && near(rect.left()) && near(rect.top());
}

} // namespace

bool isPlausibleKeptWidth(qint64 width) {
  return width >= 1 && width <= kMostKeptExtent;
}

bool isPlausibleKeptGeometry(const QByteArray &saved) {
  QDataStream stream(saved);
  stream.setVersion(QDataStream::Qt_4_0);
  quint32 magic = 0;
  quint16 major = 0;
  quint16 minor = 0;
  QRect frame;
  QRect normal;
  stream >> magic >> major >> minor >> frame >> normal;
  if (stream.status() != QDataStream::Ok || magic != kGeometryMagic || !isPlausibleRect(frame) ||
      !isPlausibleRect(normal)) {
    return false;
  }
  // Version 3 (Qt 5.12 on) adds the widget's own geometry after the screen it was on.
  if (major < 3) {
    return true;
  }
  qint32 screenNumber = 0;
  quint8 maximized = 0;
  quint8 fullScreen = 0;
  qint32 screenWidth = 0;
  QRect restored;
  stream >> screenNumber >> maximized >> fullScreen >> screenWidth >> restored;
  return stream.status() == QDataStream::Ok && isPlausibleRect(restored);
}

} // namespace norvale
