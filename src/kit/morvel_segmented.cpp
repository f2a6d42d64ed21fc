/*
 * Draws a row of labelled segments with a thumb under the marked one and turns clicks and keys
 * into a chosen index. Input only calls choiceMade; the mark moves when showChoices is given a new
 * index. Clicks, painting and the slide all take their places from segmentRect, and sizeHint adds
 * up the same widths. While a slide runs, thumbX_ overrides the thumb's resting place.
 */
#include "kit/morvel_segmented.h"

#include "kit/morvel_direction.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace norvale {

namespace {
constexpr qreal kInset = 2; // track around the thumb
constexpr qreal kPadX = 10; // across each label
constexpr qreal kPadY = 2;  // above and below each label
constexpr qreal kRadius = 6;
} // namespace

MorvelSegmentedBase::MorvelSegmentedBase(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  morvelFollowTheme(this, [this] { updateGeometry(); });
}

void MorvelSegmentedBase::showChoices(QStringList labels, int current) {
  const bool sameLabels = labels == labels_;
  // Owners show their choices on every change of their model: the same choices again change
  // nothing, and leave a slide that is under way running.
  if (sameLabels && current == current_)
    return;
  const int previous = current_;
  labels_ = std::move(labels);
  current_ = current;
  if (!sameLabels)
    updateGeometry();
  // Stopping midway does not emit finished, so thumbX_ keeps the last place reached and the next
  // slide can start from there. The stopped animation deletes itself, which turns slide_ null.
  if (slide_)
    slide_->stop();
  const MorvelTiming &timing = MorvelTiming::current();
  // Only a move between two marked segments under unchanged labels slides. With new labels, or
  // with no mark before or after, the thumb jumps, as there are no two places to join.
  if (sameLabels && previous >= 0 && current_ >= 0 && previous != current_ && timing.animations &&
      timing.segmentSlideMs > 0) {
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(thumbX_ >= 0 ? thumbX_ : segmentRect(previous).left());
    anim->setEndValue(segmentRect(current_).left());
    anim->setDuration(timing.segmentSlideMs);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
      thumbX_ = v.toReal();
      update();
    });
    // Back at -1, the thumb follows segmentRect again, and so later changes of size or direction,
    // instead of staying where the slide ended.
    connect(anim, &QVariantAnimation::finished, this, [this] {
      thumbX_ = -1;
      update();
    });
    slide_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    thumbX_ = -1;
  }
  update();
}

QRectF MorvelSegmentedBase::segmentRect(int index) const {
  const QFontMetricsF fm(MorvelText::body(this).font);
  qreal x = kInset;
  const qreal h = height() - 2 * kInset;
  for (int i = 0; i < labels_.size(); ++i) {
    // Rounded up per segment exactly as in sizeHint, or the segments would not fill the track.
    // Labels 30.4 and 20 wide give 51 and 40: the second segment starts at 2 + 51 = 53, and
    // sizeHint asks for 2 + 91 + 2 = 95.
    const qreal w = std::ceil(fm.horizontalAdvance(labels_[i]) + 2 * kPadX);
    if (i == index)
      return morvelVisualRect(this, QRectF(x, kInset, w, h));
    x += w;
  }
  return {};
}

QSize MorvelSegmentedBase::sizeHint() const {
  const MorvelTextStyle s = MorvelText::body(this);
  const QFontMetricsF fm(s.font);
  qreal w = 2 * kInset;
  for (const QString &l : labels_)
    w += std::ceil(fm.horizontalAdvance(l) + 2 * kPadX);
  return {int(std::ceil(w)), int(std::ceil(s.lineHeightPx() + 2 * kPadY + 2 * kInset))};
}

void MorvelSegmentedBase::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton)
    return;
  // A release on the track's margin hits no segment and does nothing. A click on the marked
  // segment is reported again, unlike a key that leads to it.
  for (int i = 0; i < labels_.size(); ++i) {
    if (segmentRect(i).contains(e->position())) {
      choiceMade(i);
      return;
    }
  }
}

void MorvelSegmentedBase::keyPressEvent(QKeyEvent *e) {
  const int n = int(labels_.size());
  int target = -1;
  int key = e->key();
  // The arrows go the way the segments stand: under right to left the first one is on the right.
  if (isRightToLeft() && (key == Qt::Key_Left || key == Qt::Key_Right))
    key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
  switch (key) {
  case Qt::Key_Left:
    target = current_ < 0 ? n - 1 : std::max(current_ - 1, 0);
    break;
  case Qt::Key_Right:
    target = current_ < 0 ? 0 : std::min(current_ + 1, n - 1);
    break;
  case Qt::Key_Home:
    target = 0;
    break;
  case Qt::Key_End:
    target = n - 1;
    break;
  default:
    QWidget::keyPressEvent(e);
    return;
  }
  // Accepted at the ends too, so the key does not travel on to a parent: Left on segment 0 gives
  // max(-1, 0) = 0, the current one, and nothing is chosen.
  e->accept();
  if (target >= 0 && target != current_)
    choiceMade(target);
}

void MorvelSegmentedBase::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.pressed);
  p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
  if (current_ >= 0) {
    // The thumb has the new segment's width from the start of a slide; only its left edge moves.
    QRectF thumb = segmentRect(current_);
    if (thumbX_ >= 0)
      thumb.moveLeft(thumbX_);
    p.setBrush(pal.isDark() ? QColor::fromRgba(0xFF636366) : QColor(Qt::white));
    p.drawRoundedRect(thumb, kRadius - 1, kRadius - 1);
  }
  const MorvelTextStyle s = MorvelText::body(this);
  p.setFont(s.font);
  p.setPen(s.color);
  for (int i = 0; i < labels_.size(); ++i) {
    p.setLayoutDirection(morvelTextDirection(labels_[i]));
    p.drawText(segmentRect(i), Qt::AlignCenter, labels_[i]);
  }
  if (morvelShowsFocusRing(this))
    paintMorvelFocusRing(p, rect(), kRadius, this);
}

} // namespace norvale
