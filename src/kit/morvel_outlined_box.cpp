/*
 * Fills and strokes one inset rounded rectangle, and leaves the caller's painter with the changed
 * pen, brush and antialiasing hint.
 */
#include "kit/morvel_outlined_box.h"

#include <QPainter>

namespace norvale {

void paintMorvelOutlinedBox(QPainter &painter, const QRectF &area, const QColor &fill, const QColor &outline,
                            qreal radius) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(outline, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace norvale
