/*
 * Shows a message in a wrapping child label over a box that the banner paints itself, with text,
 * fill and border all derived from one tone colour. Changes of message or tone and each show event
 * end in announce(), which decides whether a screen reader is alerted.
 */
#include "kit/morvel_banner.h"
#include "kit/morvel_outlined_box.h"

#include "kit/morvel_accessible.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace norvale {

MorvelBanner::MorvelBanner(const QString &message, MorvelTone tone, QWidget *parent)
    : QWidget(parent), tone_(tone) {
  // As high as its wrapped message: a fixed height would hold one line only.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(10, 7, 10, 7);
  // The style is a function that reads tone_ when called, so a new tone needs no new style, just
  // the label's own repaint in setTone().
  label_ = new MorvelLabel(
      message, [this](const QWidget *w) { return MorvelText::body(w, textColor()); }, this);
  label_->setWrap(true);
  box->addWidget(label_);
  morvelFollowTheme(this);
}

QString MorvelBanner::message() const {
  return label_->text();
}

void MorvelBanner::setMessage(const QString &message) {
  if (message == label_->text())
    return;
  label_->setText(message);
  morvelNotifyAccessible(this, QAccessible::NameChanged);
  announce();
}

void MorvelBanner::setTone(MorvelTone tone) {
  tone_ = tone;
  label_->update();
  update();
  announce();
}

void MorvelBanner::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  announce();
}

void MorvelBanner::announce() {
  // A message set while the banner is hidden raises no alert here; showEvent() raises it once the
  // banner appears.
  if (isAlert() && isVisible())
    morvelNotifyAccessible(this, QAccessible::Alert);
}

QColor MorvelBanner::textColor() const {
  return morvelToneColor(MorvelTheme::of(this), tone_);
}
QColor MorvelBanner::backgroundColor() const {
  return morvelWithAlpha(textColor(), 0.12);
}
QColor MorvelBanner::borderColor() const {
  return morvelWithAlpha(textColor(), 0.4);
}

void MorvelBanner::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintMorvelOutlinedBox(p, rect(), backgroundColor(), borderColor(), 6);
}

} // namespace norvale
