/*
 * Draws a ring of spokes whose turn is computed from the wall clock. The timer only asks for
 * repaints while the widget is shown; it holds no position, so late or lost ticks do not slow the
 * turn.
 */
#include "kit/morvel_spinner.h"

#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace norvale {

MorvelSpinner::MorvelSpinner(qreal radius, QWidget *parent)
    : QWidget(parent), radius_(radius), timer_(new QTimer(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  timer_->setInterval(1000 / 30);
  connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  morvelFollowTheme(this);
}

void MorvelSpinner::setColor(const QColor &color) {
  color_ = color;
  update();
}

QSize MorvelSpinner::sizeHint() const {
  const int d = qCeil(radius_ * 2);
  return {d, d};
}

qreal MorvelSpinner::currentPhase() {
  const MorvelTiming &t = MorvelTiming::current();
  // Also keeps a zero period out of the modulo below. With a period of 1000, a clock ending in 250
  // ms gives 0.25.
  if (!t.animations || t.spinnerPeriodMs <= 0)
    return 0;
  return double(QDateTime::currentMSecsSinceEpoch() % t.spinnerPeriodMs) / t.spinnerPeriodMs;
}

void MorvelSpinner::paint(QPainter &painter, QPointF centre, qreal radius, const QColor &color, qreal phase) {
  constexpr int spokes = 12;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(centre);
  const int lead = int(phase * spokes) % spokes;
  const qreal width = qMax(1.5, radius * 0.18);
  for (int i = 0; i < spokes; ++i) {
    // Age counts spokes behind the leading one. At phase 0.5 spoke 6 leads at full alpha, spoke 5
    // has age 1, and spoke 7 has age 11 and a quarter of the alpha.
    const int age = (lead - i + spokes) % spokes;
    QColor c = color;
    c.setAlphaF(color.alphaF() * (1.0 - 0.75 * age / (spokes - 1)));
    QPen pen(c, width, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal angle = 2 * M_PI * i / spokes - M_PI / 2;
    const QPointF dir(std::cos(angle), std::sin(angle));
    // Stopping half a pen width short lets the round cap end at the radius.
    painter.drawLine(dir * radius * 0.5, dir * (radius - width / 2));
  }
  painter.restore();
}

void MorvelSpinner::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paint(p, QRectF(rect()).center(), radius_, color_.isValid() ? color_ : MorvelTheme::of(this).textSecondary,
        currentPhase());
}

void MorvelSpinner::showEvent(QShowEvent *) {
  if (MorvelTiming::current().animations)
    timer_->start();
}

void MorvelSpinner::hideEvent(QHideEvent *) {
  timer_->stop();
}

} // namespace norvale
