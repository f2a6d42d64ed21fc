/*
 * Paints two strings, each on its own line and cut to the cell's width. The height comes from the
 * two text styles, not from the strings, so new strings ask for a repaint only. On a tool tip
 * event the strings are cut again and both forms go to a helper, whose result says whether the
 * event was answered.
 */
#include "kit/morvel_two_line_cell.h"

#include "kit/morvel_cut_text.h"
#include "kit/morvel_direction.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace norvale {

MorvelTwoLineCell::MorvelTwoLineCell(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  morvelFollowTheme(this);
}

void MorvelTwoLineCell::setLines(const QString &first, const QString &second) {
  if (first == first_ && second == second_)
    return;
  first_ = first;
  second_ = second;
  update();
}

QSize MorvelTwoLineCell::sizeHint() const {
  const qreal h = MorvelText::body(this).lineHeightPx() + MorvelText::caption(this).lineHeightPx();
  // Rounded up so the caption keeps its last fraction of a pixel: 19.5 + 15.2 = 34.7 gives 35.
  return {100, int(std::ceil(h))};
}

bool MorvelTwoLineCell::event(QEvent *event) {
  // what is shown is measured for a tip only: every other event passes straight on
  if (event->type() != QEvent::ToolTip)
    return QWidget::event(event);
  const QFontMetricsF fa(MorvelText::body(this).font);
  const QFontMetricsF fb(MorvelText::caption(this).font);
  const QString whole = first_ + QLatin1Char('\n') + second_;
  // Same fonts, width and elide mode as paintEvent; if they differed, the tip would go by a text
  // that is not on screen.
  const QString shown = fa.elidedText(first_, Qt::ElideRight, width()) + QLatin1Char('\n') +
                        fb.elidedText(second_, Qt::ElideRight, width());
  // Trimming drops the line break left over when one of the lines is empty.
  if (morvelAnswerCutTextTip(this, event, whole.trimmed(), shown.trimmed()))
    return true;
  return QWidget::event(event);
}

void MorvelTwoLineCell::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const MorvelTextStyle a = MorvelText::body(this);
  const MorvelTextStyle b = MorvelText::caption(this);
  const QFontMetricsF fa(a.font);
  const QFontMetricsF fb(b.font);
  p.setFont(a.font);
  p.setPen(a.color);
  const QString first = fa.elidedText(first_, Qt::ElideRight, width());
  p.setLayoutDirection(morvelTextDirection(first));
  // drawText takes the baseline, so the font box is centred in its line: line height 20, font
  // height 16 and ascent 12 give (20 - 16) / 2 + 12 = 14.
  p.drawText(QPointF(morvelVisualX(this, 0, fa.horizontalAdvance(first)),
                     (a.lineHeightPx() - fa.height()) / 2 + fa.ascent()),
             first);
  p.setFont(b.font);
  p.setPen(b.color);
  const QString second = fb.elidedText(second_, Qt::ElideRight, width());
  p.setLayoutDirection(morvelTextDirection(second));
  p.drawText(QPointF(morvelVisualX(this, 0, fb.horizontalAdvance(second)),
                     a.lineHeightPx() + (b.lineHeightPx() - fb.height()) / 2 + fb.ascent()),
             second);
}

} // namespace norvale
