#include "kit/morvel_label.h"

#include "kit/morvel_accessible.h"
#include "kit/morvel_cut_text.h"
#include "kit/morvel_direction.h"
#include "kit/morvel_theme.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

namespace norvale {

namespace {

// How many letters of shaped lines are kept for labels to share (some 20 bytes each): a window
// full of tables shows fewer.
constexpr int kRecentlyShapedLetters = 100'000;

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
  setWrap(true);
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
  // A fixed height would cap the height for a width at one line: wrapped, the label grows.
  QSizePolicy policy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(wrap);
  setSizePolicy(policy);
  // A wrapped text is all on screen and lets clicks through to what it lies on; a cut one takes
  // the pointer's rest to show itself whole (other mouse events still pass on to the parent).
  setAttribute(Qt::WA_TransparentForMouseEvents, wrap);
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
  return cut(textStyle().font, width()).cut;
}

MorvelLabel::Shaped MorvelLabel::shapeLine(const QString &text, const QFont &font) {
  // Rows of a table show the same texts again and again (a state, a group, "Same fault: 12
  // networks" on every ticket of an outage): each is shaped once while it keeps being shown.
  static QCache<QString, Shaped> recent(kRecentlyShapedLetters);
  // The glyphs hold the application's fonts: they go with it, not after it.
  static const bool clearedWithTheApp = [] {
    qAddPostRoutine([] { recent.clear(); });
    return true;
  }();
  Q_UNUSED(clearedWithTheApp);
  const QString key = font.key() + QChar(0) + text;
  if (const Shaped *known = recent.object(key))
    return *known;
  Shaped shaped = shapeLineNow(text, font);
  recent.insert(key, new Shaped(shaped), std::max<qsizetype>(1, text.size()));
  return shaped;
}

MorvelLabel::Shaped MorvelLabel::shapeLineNow(const QString &text, const QFont &font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(morvelTextDirection(text));
  option.setWrapMode(QTextOption::NoWrap);
  // from x = 0 whatever the direction: the painter places the line
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid())
    return {};
  return {layout.glyphRuns(), line.naturalTextWidth(), line.ascent()};
}

const MorvelLabel::Measured &MorvelLabel::cut(const QFont &font, int width) const {
  if (cut_ && cut_->text == text_ && cut_->width == width && cut_->font == font)
    return *cut_;
  // A text that fits is shown as it was shaped for its hint, or as shaped whole now.
  if (!text_.contains(QLatin1Char('\n'))) {
    const bool hinted = hint_ && hint_->shaped && hint_->text == text_ && hint_->font == font;
    Shaped whole = hinted ? *hint_->shaped : shapeLine(text_, font);
    if (whole.advance <= width) {
      cut_ = Measured{text_, font, 0, false, width, {}, text_, std::move(whole)};
      return *cut_;
    }
  }
  QString shown = QFontMetricsF(font).elidedText(text_, Qt::ElideRight, width);
  // A place too narrow for even "…" still shows that something is cut (and its tool tip tells
  // what): an empty place would say there is nothing.
  if (shown.isEmpty() && !text_.isEmpty())
    shown = QString(QChar(0x2026));
  Shaped shaped = shapeLine(shown, font);
  cut_ = Measured{text_, font, 0, false, width, {}, std::move(shown), std::move(shaped)};
  return *cut_;
}

QSize MorvelLabel::sizeHint() const {
  const MorvelTextStyle style = textStyle();
  const qreal lineHeight = style.lineHeightPx();
  if (hint_ && hint_->text == text_ && hint_->wrap == wrap_ && hint_->lineHeight == lineHeight &&
      hint_->font == style.font)
    return hint_->hint;
  // One line is shaped for painting as it is measured: a text that fits is not shaped again.
  std::optional<Shaped> shaped;
  qreal w = 0;
  if (!wrap_ && !text_.contains(QLatin1Char('\n'))) {
    shaped = shapeLine(text_, style.font);
    w = shaped->advance;
  } else {
    const QFontMetricsF fm(style.font);
    for (const QString &line : text_.split(QLatin1Char('\n')))
      w = std::max(w, fm.horizontalAdvance(line));
  }
  const int lines = wrap_ ? int(text_.count(QLatin1Char('\n'))) + 1 : 1;
  const QSize hint(int(std::ceil(w)) + 1, int(std::ceil(lineHeight * lines)));
  hint_ = Measured{text_, style.font, lineHeight, wrap_, 0, hint, {}, std::move(shaped)};
  return hint;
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

bool MorvelLabel::event(QEvent *event) {
  // (what is shown is measured for a tip only: every other event passes straight on)
  if (event->type() == QEvent::ToolTip && !wrap_ && morvelAnswerCutTextTip(this, event, text_, shownText()))
    return true;
  return QWidget::event(event);
}

void MorvelLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const MorvelTextStyle style = textStyle();
  p.setFont(style.font);
  p.setPen(style.color);
  const QFontMetricsF fm(style.font);
  const qreal lh = style.lineHeightPx();
  const qreal lead = (lh - fm.height()) / 2; // the line height's extra space, half above and half below
  // Left and right mean the start and the end of a line: under a right-to-left language the start is
  // on the right.
  const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), alignment_);
  if (!wrap_) {
    const Shaped &shown = *cut(style.font, width()).shaped;
    qreal y = (height() - lh) / 2;
    if (alignment_ & Qt::AlignTop)
      y = 0;
    qreal x = 0;
    if (alignment & Qt::AlignRight)
      x = width() - shown.advance;
    else if (alignment & Qt::AlignHCenter)
      x = (width() - shown.advance) / 2;
    const QPointF origin(x, y + lead + fm.ascent() - shown.ascent);
    for (const QGlyphRun &run : shown.glyphs)
      p.drawGlyphRun(origin, run);
    return;
  }
  QTextLayout layout(text_, style.font);
  const int lines = layoutLines(layout, width(), lh);
  // Given more height than the lines take, they sit where the vertical alignment says.
  qreal top = 0;
  if (alignment_ & Qt::AlignBottom)
    top = height() - lines * lh;
  else if (alignment_ & Qt::AlignVCenter)
    top = (height() - lines * lh) / 2;
  top = std::max<qreal>(0, top);
  for (int i = 0; i < layout.lineCount(); ++i) {
    QTextLine line = layout.lineAt(i);
    qreal x = 0;
    if (alignment & Qt::AlignRight)
      x = width() - line.naturalTextWidth();
    else if (alignment & Qt::AlignHCenter)
      x = (width() - line.naturalTextWidth()) / 2;
    line.draw(&p, QPointF(x - line.x(), top + lead + (fm.ascent() - line.ascent())));
  }
}

} // namespace norvale
