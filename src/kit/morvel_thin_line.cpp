/*
 * Draws a one-pixel-high strip that stretches sideways; its colour is read from the palette at
 * each paint, so an appearance change needs only a repaint.
 */
#include "kit/morvel_thin_line.h"

#include "kit/morvel_theme.h"

#include <QPainter>

namespace norvale {

MorvelThinLine::MorvelThinLine(QWidget *parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void MorvelThinLine::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), MorvelTheme::of(this).separator);
}

} // namespace norvale
