/*
 * Fills its fixed height of 1 with the separator colour, read at each paint so that no old theme's
 * colour stays.
 */
#include "desk/ui/thin_line.h"

#include "kit/morvel_theme.h"

#include <QPainter>

namespace norvale {

ThinLine::ThinLine(QWidget *parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void ThinLine::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), MorvelTheme::of(this).separator);
}

} // namespace norvale
