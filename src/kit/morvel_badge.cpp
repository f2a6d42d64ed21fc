/*
 * Measures, shortens and paints a one-line label on a rounded, tinted pill. sizeHint() caches the
 * label's width, and both shownText() and paintEvent() take their limit from that hint, so a roomy
 * layout never stretches the pill. Font and colours are looked up from the theme on each use
 * rather than stored.
 */
#include "kit/morvel_badge.h"

#include "kit/morvel_cut_text.h"
#include "kit/morvel_direction.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace norvale {

namespace {
MorvelTextStyle badgeText(const QWidget *w, QColor color) {
  return morvelResized(MorvelText::caption(w, color), 11, 600);
}
// Text starts 6 points in from either end of the pill.
constexpr qreal kPad = 6;
} // namespace

MorvelBadge::MorvelBadge(const QString &label, MorvelTone tone, QWidget *parent)
    : QWidget(parent), label_(label), tone_(tone) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void MorvelBadge::setLabel(const QString &label) {
  if (label == label_)
    return;
  label_ = label;
  updateGeometry();
  update();
}

void MorvelBadge::setTone(MorvelTone tone) {
  tone_ = tone;
  update();
}

QColor MorvelBadge::textColor() const {
  return morvelToneColor(MorvelTheme::of(this), tone_);
}

QColor MorvelBadge::backgroundColor() const {
  return morvelWithAlpha(textColor(), 0.15);
}

QSize MorvelBadge::sizeHint() const {
  const MorvelTextStyle s = badgeText(this, textColor());
  // A negative width means nothing was measured yet. Label and font are the whole key: setLabel()
  // need not clear the cache, and a colour change costs no new measurement.
  if (measuredWidth_ < 0 || measuredLabel_ != label_ || measuredFont_ != s.font) {
    measuredWidth_ = QFontMetricsF(s.font).horizontalAdvance(label_);
    measuredLabel_ = label_;
    measuredFont_ = s.font;
  }
  // Rounded up so that the label fits its own hint: an advance of 30.2 needs 42.2 with padding and
  // gets 43.
  return {int(std::ceil(measuredWidth_ + 2 * kPad)), int(std::ceil(s.lineHeightPx() + 2))};
}

QString MorvelBadge::shownText() const {
  const QFontMetricsF fm(badgeText(this, textColor()).font);
  // In a widget 100 wide with a hint of 43 the text may use 31; in one 30 wide it may use 18 and
  // is cut.
  return fm.elidedText(label_, Qt::ElideRight, std::min(width(), sizeHint().width()) - 2 * kPad);
}

bool MorvelBadge::event(QEvent *event) {
  // (what is shown is measured for a tip only: every other event passes straight on)
  if (event->type() == QEvent::ToolTip && morvelAnswerCutTextTip(this, event, label_, shownText()))
    return true;
  return QWidget::event(event);
}

void MorvelBadge::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QSize hint = sizeHint();
  // as small as its text, even when a layout gives it more room
  const QRectF box = morvelVisualRect(
      this, QRectF(0, (height() - hint.height()) / 2.0, std::min(width(), hint.width()), hint.height()));
  p.setPen(Qt::NoPen);
  p.setBrush(backgroundColor());
  p.drawRoundedRect(box, 8, 8);
  const MorvelTextStyle s = badgeText(this, textColor());
  const QFontMetricsF fm(s.font);
  p.setFont(s.font);
  p.setPen(s.color);
  p.setLayoutDirection(morvelTextDirection(shownText()));
  // The point given is the baseline, hence the ascent added to the top of the centred line.
  p.drawText(QPointF(box.left() + kPad, box.center().y() - fm.height() / 2 + fm.ascent()), shownText());
}

} // namespace norvale
