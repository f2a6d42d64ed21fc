/*
 * Clamps each axis on its own: a panel 200 wide asked for at 700 in a window 800 wide lands at
 * 596.
 */
#include "kit/morvel_menu_layout.h"

#include <algorithm>

namespace norvale {

QPointF morvelMenuPlacement(QSizeF window, QSizeF panel, QPointF requested) {
  constexpr qreal edge = 4;
  // The max keeps the clamp's bounds in order when the panel is too large.
  const qreal x = std::clamp(requested.x(), edge, std::max(edge, window.width() - panel.width() - edge));
  const qreal y = std::clamp(requested.y(), edge, std::max(edge, window.height() - panel.height() - edge));
  return {x, y};
}

} // namespace norvale
