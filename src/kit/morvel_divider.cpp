/*
 * Turns a left-button drag into a stream of horizontal steps: press records the start, each move
 * reports the distance since the previous one, and release ends it.
 */
#include "kit/morvel_divider.h"

#include "kit/morvel_theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace norvale {

MorvelDivider::MorvelDivider(std::function<void(qreal)> onDrag, QWidget *parent)
    : QWidget(parent), onDrag_(std::move(onDrag)) {
  setObjectName(QStringLiteral("split-divider"));
  setCursor(Qt::SplitHCursor);
  setFixedWidth(kWidth);
  morvelFollowTheme(this);
}

void MorvelDivider::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(QRectF(kWidth / 2, 0, 1, height()), MorvelTheme::of(this).separator);
}

void MorvelDivider::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  dragging_ = true;
  lastX_ = e->globalPosition().x();
}

void MorvelDivider::mouseMoveEvent(QMouseEvent *e) {
  if (!dragging_)
    return;
  // Global, because positions inside the strip would shift if the strip itself moved with the
  // panes. Moving from 100 to 104 to 103 reports 4, then -1.
  const qreal x = e->globalPosition().x();
  const qreal d = x - lastX_;
  lastX_ = x;
  if (d != 0 && onDrag_)
    onDrag_(d);
}

void MorvelDivider::mouseReleaseEvent(QMouseEvent *) {
  dragging_ = false;
}

} // namespace norvale
