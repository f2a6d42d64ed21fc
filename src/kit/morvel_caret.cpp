#include "kit/morvel_caret.h"

#include "kit/morvel_theme.h"

#include <QApplication>
#include <QPainter>
#include <QTimerEvent>

namespace norvale {

namespace {
constexpr qreal kCaretWidth = 2;
}

MorvelCaret::MorvelCaret(QWidget *editor, QWidget *canvas, std::function<QRectF()> area,
                         std::function<bool()> hidden)
    : QObject(editor), editor_(editor), canvas_(canvas), area_(std::move(area)), hidden_(std::move(hidden)) {}

bool MorvelCaret::isShown() const {
  return on_ && editor_->hasFocus() && !hidden_();
}

void MorvelCaret::restart() {
  on_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0 && editor_->hasFocus())
    blink_.start(flash / 2, this);
  else
    blink_.stop();
  refresh();
}

void MorvelCaret::timerEvent(QTimerEvent *event) {
  if (event->timerId() != blink_.timerId())
    return QObject::timerEvent(event);
  if (!editor_->hasFocus()) {
    blink_.stop();
    on_ = true;
  } else {
    on_ = !on_;
  }
  refresh();
}

void MorvelCaret::refresh() {
  // Repaint where the caret was and where it is now; nothing else changes.
  const QRect now = area_().toAlignedRect().adjusted(-2, 0, 2, 0);
  canvas_->update(painted_.united(now));
  painted_ = now;
}

void MorvelCaret::paint(QPainter &painter) const {
  if (!isShown())
    return;
  const QRectF area = area_();
  const QRectF bar(area.left() - kCaretWidth / 2, area.top(), kCaretWidth, area.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(MorvelTheme::of(editor_).accent);
  painter.drawRoundedRect(bar, kCaretWidth / 2, kCaretWidth / 2);
  painter.restore();
}

MorvelLineEdit::MorvelLineEdit(QWidget *parent)
    : QLineEdit(parent), caret_(
                             this, this,
                             [this] {
                               // Qt's caret area spans 5 points before the caret and 4 after (it has no width
                               // here).
                               const QRect r = cursorRect();
                               return QRectF(r.left() + 5, r.top(), 0, r.height());
                             },
                             [this] { return isReadOnly() || hasSelectedText(); }) {
  connect(this, &QLineEdit::cursorPositionChanged, this, [this] { caret_.restart(); });
  connect(this, &QLineEdit::textChanged, this, [this] { caret_.restart(); });
  connect(this, &QLineEdit::selectionChanged, this, [this] { caret_.restart(); });
}

void MorvelLineEdit::paintEvent(QPaintEvent *event) {
  QLineEdit::paintEvent(event);
  QPainter p(this);
  caret_.paint(p);
}

void MorvelLineEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  caret_.restart();
}

void MorvelLineEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  caret_.restart();
}

MorvelPlainTextEdit::MorvelPlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent), caret_(
                                  this, viewport(),
                                  [this] {
                                    const QRect r = cursorRect();
                                    return QRectF(r.left(), r.top(), 0, r.height());
                                  },
                                  [this] { return isReadOnly() || textCursor().hasSelection(); }) {
  setCursorWidth(0);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { caret_.restart(); });
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] { caret_.restart(); });
  connect(this, &QPlainTextEdit::textChanged, this, [this] { caret_.restart(); });
}

void MorvelPlainTextEdit::paintEvent(QPaintEvent *event) {
  QPlainTextEdit::paintEvent(event);
  QPainter p(viewport());
  caret_.paint(p);
}

void MorvelPlainTextEdit::focusInEvent(QFocusEvent *event) {
  QPlainTextEdit::focusInEvent(event);
  caret_.restart();
}

void MorvelPlainTextEdit::focusOutEvent(QFocusEvent *event) {
  QPlainTextEdit::focusOutEvent(event);
  caret_.restart();
}

} // namespace norvale
