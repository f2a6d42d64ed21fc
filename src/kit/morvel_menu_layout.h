#pragma once

#include <QPointF>
#include <QSizeF>

namespace norvale {

// Where a menu panel of `panel` size goes when asked for at `requested` (its top-left corner) in a
// window area of `window` size: 4 points from every edge when it fits, else 4 points from the top
// or left edge.
QPointF morvelMenuPlacement(QSizeF window, QSizeF panel, QPointF requested);

} // namespace norvale
