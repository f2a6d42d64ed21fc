/*
 * Draws a count as a flat button and keeps number, emphasis and spoken name together through
 * setCount(). paintEvent() works from the button's present state, so a change that shows has to
 * end in update().
 */
#include "desk/ui/groups/count_cell.h"

#include "kit/morvel_focus_ring.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace norvale {

CountCell::CountCell(QWidget *parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setText(QString::number(count_));
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void CountCell::setCount(int count, Emphasis emphasis, const QString &spokenName) {
  // Repaints only on a real change, while the spoken name is set regardless, since the group or
  // its name can change under an equal count.
  if (count != count_ || emphasis != emphasis_) {
    count_ = count;
    emphasis_ = emphasis;
    setText(QString::number(count));
    update();
  }
  setAccessibleName(spokenName);
}

QColor CountCell::numberColor() const {
  const MorvelPalette &palette = MorvelTheme::of(this);
  switch (emphasis_) {
  case Emphasis::accent:
    return palette.accent;
  case Emphasis::zero:
    return palette.textTertiary;
  case Emphasis::none:
    break;
  }
  return palette.text;
}

// The vertical size policy is fixed, so this height is the cell's height: a line of 24.5 px gives
// 25 + 16 = 41.
QSize CountCell::sizeHint() const {
  const MorvelTextStyle style = MorvelText::headline(this);
  return {60, int(std::ceil(style.lineHeightPx())) + 16};
}

void CountCell::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const MorvelPalette &palette = MorvelTheme::of(this);
  // The focus ring takes the place of the hover and pressed fill; the two are not drawn together.
  if (morvelShowsFocusRing(this)) {
    paintMorvelFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), 6, this);
  } else if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? palette.pressed : palette.hover);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
  }
  const MorvelTextStyle style = MorvelText::headline(this);
  p.setFont(style.font);
  p.setPen(numberColor());
  p.drawText(rect(), Qt::AlignCenter, text());
}

// Adds Return to the keys that click; Space and the rest go on to QAbstractButton.
void CountCell::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void CountCell::focusInEvent(QFocusEvent *event) {
  QAbstractButton::focusInEvent(event);
  update();
}

void CountCell::focusOutEvent(QFocusEvent *event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

} // namespace norvale
