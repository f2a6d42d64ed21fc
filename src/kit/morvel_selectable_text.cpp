#include "kit/morvel_selectable_text.h"

#include "kit/morvel_accessible.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QTextDocument>
#include <QWheelEvent>
#include <QtMath>

namespace norvale {

namespace {

// A wrapping label is about this wide before it breaks its lines.
constexpr int kPreferredCharacters = 80;
// Lines also break inside words, so the text fits any width; a layout that squeezes it still leaves
// this many characters a line (a label would keep its longest word), so it stays readable.
constexpr int kMinimumCharacters = 20;

} // namespace

MorvelSelectableText::MorvelSelectableText(const QString &text, QWidget *parent)
    : QTextEdit(parent), measure_(new QTextDocument(this)),
      caret_(
          static_cast<QTextEdit *>(this),
          [this] {
            const QRect r = cursorRect();
            return QRectF(r.left(), r.top(), 0, r.height());
          },
          [this] { return textCursor().hasSelection(); }) {
  QTextEdit::setReadOnly(true);
  QTextEdit::setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setAcceptRichText(false);
  setAcceptDrops(false);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(0, 0, 0, 0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Qt's own caret takes no width: MorvelCaret draws the kit's.
  setCursorWidth(0);
  document()->setDocumentMargin(0);
  measure_->setDocumentMargin(0);
  measure_->setDefaultTextOption(document()->defaultTextOption());
  viewport()->setAutoFillBackground(false);
  viewport()->setCursor(Qt::IBeamCursor);

  restyle();
  morvelFollowTheme(this, [this] { restyle(); });
  showText(text);
}

void MorvelSelectableText::setText(const QString &text) {
  if (text == text_)
    return;
  showText(text);
  morvelNotifyAccessible(this, QAccessible::NameChanged);
}

void MorvelSelectableText::showText(const QString &text) {
  text_ = text;
  // setPlainText also drops the selection and puts the caret at the start: the old selection means
  // nothing in the new text.
  QTextEdit::setPlainText(text);
  remeasure();
}

void MorvelSelectableText::setSelection(int start, int length) {
  const int end = document()->characterCount() - 1;
  QTextCursor cursor(document());
  cursor.setPosition(qBound(0, start, end));
  cursor.setPosition(qBound(0, start + length, end), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

bool MorvelSelectableText::hasSelectedText() const {
  return textCursor().hasSelection();
}

QString MorvelSelectableText::selectedText() const {
  // Qt marks the line breaks of a selection with the Unicode paragraph separator.
  QString selected = textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return selected;
}

int MorvelSelectableText::selectionStart() const {
  const QTextCursor cursor = textCursor();
  return cursor.hasSelection() ? cursor.selectionStart() : -1;
}

void MorvelSelectableText::scrollIntoView(int position) {
  // The view itself never scrolls (it is as tall as its text); the nearest scroll area around it may.
  for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
    auto *area = qobject_cast<QScrollArea *>(w);
    if (!area)
      continue;
    if (!area->widget() || !area->widget()->isAncestorOf(this))
      return;
    QTextCursor cursor(document());
    cursor.setPosition(qBound(0, position, document()->characterCount() - 1));
    const QRect line = cursorRect(cursor);
    const QPoint centre = viewport()->mapTo(area->widget(), line.center());
    area->ensureVisible(centre.x(), centre.y(), 0, line.height());
    return;
  }
}

QMimeData *MorvelSelectableText::createMimeDataFromSelection() const {
  // Copy the text alone: the markup Qt would add carries the kit's font and colours along.
  auto *data = new QMimeData();
  data->setText(selectedText());
  return data;
}

void MorvelSelectableText::remeasure() {
  measure_->setDefaultFont(font());
  measure_->setPlainText(text_);
  measure_->setTextWidth(-1);
  naturalWidth_ = qCeil(measure_->idealWidth());
  naturalHeight_ = qCeil(measure_->size().height());
  measuredWidth_ = -1;
  updateGeometry();
}

int MorvelSelectableText::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int textWidth = qMax(1, width - margins.left() - margins.right());
  if (textWidth != measuredWidth_) {
    measure_->setTextWidth(textWidth);
    measuredWidth_ = textWidth;
    measuredHeight_ = qCeil(measure_->size().height());
  }
  return measuredHeight_ + margins.top() + margins.bottom();
}

QSize MorvelSelectableText::sizeHint() const {
  const QMargins margins = contentsMargins();
  const int width = qMin(naturalWidth_, fontMetrics().averageCharWidth() * kPreferredCharacters) +
                    margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

QSize MorvelSelectableText::minimumSizeHint() const {
  // As a wrapping label: narrow, and as tall as the text is when no line needs to wrap.
  const QMargins margins = contentsMargins();
  const int width = qMin(naturalWidth_, fontMetrics().averageCharWidth() * kMinimumCharacters) +
                    margins.left() + margins.right();
  return {width, naturalHeight_ + margins.top() + margins.bottom()};
}

void MorvelSelectableText::paintEvent(QPaintEvent *event) {
  if (morvelShowsFocusRing(this)) {
    // Under the text, so the ring never hides a glyph at the edge.
    QPainter ring(viewport());
    paintMorvelFocusRing(ring, viewport()->rect(), 4, this);
  }
  QTextEdit::paintEvent(event);
  QPainter p(viewport());
  caret_.paint(p);
}

void MorvelSelectableText::keyPressEvent(QKeyEvent *event) {
  const int before = textCursor().position();
  QTextEdit::keyPressEvent(event);
  if (textCursor().position() != before)
    scrollIntoView(textCursor().position());
}

void MorvelSelectableText::wheelEvent(QWheelEvent *event) {
  // The whole text is in view: the wheel scrolls (or, with Ctrl, would zoom) what holds it.
  event->ignore();
}

void MorvelSelectableText::changeEvent(QEvent *event) {
  QTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    remeasure();
}

void MorvelSelectableText::restyle() {
  morvelStyleEditor(this, this, true);
}

} // namespace norvale
