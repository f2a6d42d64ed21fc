/*
 * Paints a rounded, bordered box behind its children, resolving its colours at each paint.
 */
#include "kit/morvel_framed_box.h"

#include "kit/morvel_outlined_box.h"
#include "kit/morvel_theme.h"

#include <QPainter>

namespace norvale {

namespace {
constexpr qreal kRadius = 8;
}

MorvelFramedBox::MorvelFramedBox(QWidget *parent) : QWidget(parent) {
  morvelFollowTheme(this);
}

void MorvelFramedBox::setColors(QColor background, QColor border) {
  // Setting the same pair again costs no repaint.
  if (background == background_ && border == border_)
    return;
  background_ = background;
  border_ = border;
  update();
}

// An invalid colour means none was set; the theme is asked on each call and not stored, so a
// changed palette shows at the next paint. Passing QColor() to setColors returns to it.
QColor MorvelFramedBox::backgroundColor() const {
  return background_.isValid() ? background_ : MorvelTheme::of(this).surface;
}

QColor MorvelFramedBox::borderColor() const {
  return border_.isValid() ? border_ : MorvelTheme::of(this).separator;
}

void MorvelFramedBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintMorvelOutlinedBox(p, QRectF(rect()), backgroundColor(), borderColor(), kRadius);
}

} // namespace norvale
