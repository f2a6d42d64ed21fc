/*
 * Paints a button by hand on top of QAbstractButton, which supplies the pressed state, the focus
 * and the clicked signal. Painting reads the palette, the enabled, pressed and focus states and
 * the primary flag, so setUpdatePalette() only has to store the colours and ask for a repaint.
 */
#include "update/ui/update_button.h"

#include <QKeyEvent>
#include <QPainter>

namespace norvale {

namespace {

constexpr qreal kCornerRadius = 6;
constexpr qreal kDisabledOpacity = 0.45;

} // namespace

UpdateButton::UpdateButton(const QString &label, bool primary, QWidget *parent)
    : QAbstractButton(parent), primary_(primary) {
  setText(label); // also its name for screen readers
  setFont(updateFont());
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void UpdateButton::setUpdatePalette(const UpdatePalette &palette) {
  palette_ = palette;
  update();
}

// Leaves 14 on the left and right and 6 above and below the text: a label 60 wide in a font 16
// high asks for 88 by 28.
QSize UpdateButton::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 12};
}

void UpdateButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) {
    painter.setOpacity(kDisabledOpacity);
  }
  // The inset makes room for the focus ring: its pen, 2 wide and centred 1 inside the edge, covers
  // 0 to 2 and isn't clipped.
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QColor fill = primary_ ? palette_.accent : palette_.surface;
  if (isDown()) {
    fill = fill.darker(115);
  }
  painter.setPen(primary_ ? Qt::NoPen : QPen(palette_.edge, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    // Around the filled button a ring of its own colour would only make it look larger: it takes the
    // words' colour, which stands out on every page.
    painter.setPen(QPen(primary_ ? palette_.text : palette_.accent, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius + 1, kCornerRadius + 1);
  }
  painter.setPen(primary_ ? QColor(Qt::white) : palette_.text);
  painter.setFont(font());
  painter.drawText(box, Qt::AlignCenter, text());
}

// Return and Enter click at once; other keys, Space among them, go to the base class.
void UpdateButton::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void UpdateButton::changeEvent(QEvent *event) {
  if (event->type() == QEvent::EnabledChange) {
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  QAbstractButton::changeEvent(event);
}

} // namespace norvale
