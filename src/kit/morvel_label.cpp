#include "kit/morvel_label.h"

#include "kit/morvel_accessible.h"
#include "kit/morvel_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace norvale {

namespace {

// Lays `text` out in lines of at most `width`; returns the number of lines.
int layoutLines(QTextLayout &layout, qreal width, qreal lineHeight) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int count = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid())
      break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, count * lineHeight));
    ++count;
  }
  layout.endLayout();
  return count;
}

} // namespace

MorvelLabel::MorvelLabel(const QString &text, QWidget *parent)
    : MorvelLabel(
          text, [](const QWidget *w) { return MorvelText::body(w); }, parent) {}

MorvelLabel::MorvelLabel(const QString &text, StyleFn style, QWidget *parent)
    : QWidget(parent), text_(text), style_(std::move(style)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  morvelFollowTheme(this, [this] { updateGeometry(); });
}

void MorvelLabel::setText(const QString &text) {
  if (text == text_)
    return;
  text_ = text;
  updateGeometry();
  update();
  morvelNotifyAccessible(this, QAccessible::NameChanged);
}

void MorvelLabel::setStyleFn(StyleFn style) {
  style_ = std::move(style);
  updateGeometry();
  update();
}

void MorvelLabel::setWrap(bool wrap) {
  wrap_ = wrap;
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(wrap);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

void MorvelLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QString MorvelLabel::shownText() const {
  if (wrap_)
    return text_;
  const QFontMetricsF fm(textStyle().font);
  return fm.elidedText(text_, Qt::ElideRight, width());
}

QSize MorvelLabel::sizeHint() const {
  const MorvelTextStyle style = textStyle();
  const QFontMetricsF fm(style.font);
  qreal w = 0;
  for (const QString &line : text_.split(QLatin1Char('\n')))
    w = std::max(w, fm.horizontalAdvance(line));
  const int lines = wrap_ ? int(text_.count(QLatin1Char('\n'))) + 1 : 1;
  return {int(std::ceil(w)) + 1, int(std::ceil(style.lineHeightPx() * lines))};
}

QSize MorvelLabel::minimumSizeHint() const {
  const MorvelTextStyle style = textStyle();
  return {wrap_ ? 20 : 0, int(std::ceil(style.lineHeightPx()))};
}

int MorvelLabel::heightForWidth(int width) const {
  const MorvelTextStyle style = textStyle();
  if (!wrap_)
    return int(std::ceil(style.lineHeightPx()));
  QTextLayout layout(text_, style.font);
  const int lines = std::max(1, layoutLines(layout, std::max(1, width), style.lineHeightPx()));
  return int(std::ceil(lines * style.lineHeightPx()));
}

void MorvelLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const MorvelTextStyle style = textStyle();
  p.setFont(style.font);
  p.setPen(style.color);
  const QFontMetricsF fm(style.font);
  const qreal lh = style.lineHeightPx();
  const qreal lead = (lh - fm.height()) / 2; // the line height's extra space, half above and half below
  if (!wrap_) {
    const QString shown = fm.elidedText(text_, Qt::ElideRight, width());
    qreal y = (height() - lh) / 2;
    if (alignment_ & Qt::AlignTop)
      y = 0;
    qreal x = 0;
    if (alignment_ & Qt::AlignRight)
      x = width() - fm.horizontalAdvance(shown);
    else if (alignment_ & Qt::AlignHCenter)
      x = (width() - fm.horizontalAdvance(shown)) / 2;
    p.drawText(QPointF(x, y + lead + fm.ascent()), shown);
    return;
  }
  QTextLayout layout(text_, style.font);
  layoutLines(layout, width(), lh);
  for (int i = 0; i < layout.lineCount(); ++i) {
    QTextLine line = layout.lineAt(i);
    qreal x = 0;
    if (alignment_ & Qt::AlignRight)
      x = width() - line.naturalTextWidth();
    else if (alignment_ & Qt::AlignHCenter)
      x = (width() - line.naturalTextWidth()) / 2;
    line.draw(&p, QPointF(x - line.x(), lead + (fm.ascent() - line.ascent())));
  }
}

} // namespace norvale
