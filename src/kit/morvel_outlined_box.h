#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace norvale {

// The kit's filled, rounded box with a one-point outline (fields, drop-downs, banners, sheets,
// menus). The outline is drawn half a point inside `area`, so it stays crisp and within bounds.
void paintMorvelOutlinedBox(QPainter &painter, const QRectF &area, const QColor &fill, const QColor &outline,
                            qreal radius);

} // namespace norvale
