#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

namespace norvale {

// The kit paints its controls from left to right; under a right-to-left language (the widget's
// layoutDirection) what it paints is mirrored as a whole: what stands first stands on the right.
// The words themselves are never mirrored, only where they stand.

// `logical`, a place inside `widget` as laid out from left to right, where it stands on screen.
inline QRectF morvelVisualRect(const QWidget *widget, const QRectF &logical) {
  if (!widget->isRightToLeft())
    return logical;
  return {widget->width() - logical.right(), logical.top(), logical.width(), logical.height()};
}

// The left edge on screen of something `extent` wide whose left edge is at `x` from left to right.
inline qreal morvelVisualX(const QWidget *widget, qreal x, qreal extent) {
  return widget->isRightToLeft() ? widget->width() - x - extent : x;
}

// The direction a text reads in, from its own letters, to paint it with (QPainter::setLayoutDirection):
// a name in Latin letters on a right-to-left screen still reads left to right, its "…" and its
// brackets at its end; only where it stands follows the widget.
inline Qt::LayoutDirection morvelTextDirection(const QString &text) {
  return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace norvale
