/*
 * Draws a rounded, blinking caret in the theme's accent colour for Qt's text editors. Focus
 * changes and the editor's signals call restart(), which shows the caret at once and begins a new
 * blink period; the timer then flips on_, and refresh() requests a repaint of the affected strip.
 * The editor subclasses paint their text first and then call paint(), which asks isShown() whether
 * to draw at all.
 */
#include "kit/morvel_caret.h"

#include "kit/morvel_theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

namespace norvale {

namespace {
constexpr qreal kCaretWidth = 2;
}

// The editor supplies focus and theme, while the canvas is the widget that gets repainted, so area
// must return canvas coordinates. Neither callback is called during construction, which lets an
// editor pass lambdas over itself while it is still being built.
MorvelCaret::MorvelCaret(QWidget *editor, QWidget *canvas, std::function<QRectF()> area,
                         std::function<bool()> hidden)
    : editor_(editor), canvas_(canvas), area_(std::move(area)), hidden_(std::move(hidden)) {
  editor->installEventFilter(this);
}

MorvelCaret::MorvelCaret(QLineEdit *editor, std::function<QRectF()> area, std::function<bool()> hidden)
    : MorvelCaret(static_cast<QWidget *>(editor), editor, std::move(area), std::move(hidden)) {
  const auto restartNow = [this] { restart(); };
  connect(editor, &QLineEdit::cursorPositionChanged, this, restartNow);
  connect(editor, &QLineEdit::textChanged, this, restartNow);
  connect(editor, &QLineEdit::selectionChanged, this, restartNow);
}

// A scrolling editor draws its text on its viewport, so repaints have to go there and not to the
// editor.
MorvelCaret::MorvelCaret(QPlainTextEdit *editor, std::function<QRectF()> area, std::function<bool()> hidden)
    : MorvelCaret(static_cast<QWidget *>(editor), editor->viewport(), std::move(area), std::move(hidden)) {
  const auto restartNow = [this] { restart(); };
  connect(editor, &QPlainTextEdit::cursorPositionChanged, this, restartNow);
  connect(editor, &QPlainTextEdit::selectionChanged, this, restartNow);
  connect(editor, &QPlainTextEdit::textChanged, this, restartNow);
}

MorvelCaret::MorvelCaret(QTextEdit *editor, std::function<QRectF()> area, std::function<bool()> hidden)
    : MorvelCaret(static_cast<QWidget *>(editor), editor->viewport(), std::move(area), std::move(hidden)) {
  const auto restartNow = [this] { restart(); };
  connect(editor, &QTextEdit::cursorPositionChanged, this, restartNow);
  connect(editor, &QTextEdit::selectionChanged, this, restartNow);
  connect(editor, &QTextEdit::textChanged, this, restartNow);
}

bool MorvelCaret::eventFilter(QObject *watched, QEvent *event) {
  // The editor already has (or has lost) the focus when the event reaches it.
  if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    restart();
  // Only observes: returning false lets the editor handle its focus event as usual.
  return false;
}

bool MorvelCaret::isShown() const {
  return on_ && editor_->hasFocus() && !hidden_();
}

void MorvelCaret::restart() {
  // Starting from visible keeps the caret solid while the user types or moves it.
  on_ = true;
  const int flash = QApplication::cursorFlashTime();
  // The flash time covers one on and off cycle, so 1000 ms flips the caret every 500. Zero or less
  // means no blinking, and the caret then stays on.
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
    // Left on, so the caret is not stuck in its dark half when focus returns.
    on_ = true;
  } else {
    on_ = !on_;
  }
  refresh();
}

void MorvelCaret::refresh() {
  // Repaint where the caret was and where it is now; nothing else changes.
  const QRect now = area_().toAlignedRect().adjusted(-2, 0, 2, 0);
  // The area has no width, so refresh() widens it by 2 on either side: a caret at 20 repaints 18
  // to 22, enough for the bar from 19 to 21. Before the first refresh painted_ is empty and adds
  // nothing.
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
                             this,
                             [this] {
                               // Qt's caret area spans 5 points before the caret and 4 after (it has no width
                               // here).
                               const QRect r = cursorRect();
                               // A cursor rectangle starting at 15 puts the caret's centre at 20.
                               return QRectF(r.left() + 5, r.top(), 0, r.height());
                             },
                             [this] { return isReadOnly() || hasSelectedText(); }) {}

void MorvelLineEdit::paintEvent(QPaintEvent *event) {
  QLineEdit::paintEvent(event);
  QPainter p(this);
  caret_.paint(p);
}

MorvelPlainTextEdit::MorvelPlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent), caret_(
                                  this,
                                  [this] {
                                    const QRect r = cursorRect();
                                    return QRectF(r.left(), r.top(), 0, r.height());
                                  },
                                  [this] { return isReadOnly() || textCursor().hasSelection(); }) {
  // Hides Qt's own caret, which would otherwise show beside the painted one.
  setCursorWidth(0);
}

void MorvelPlainTextEdit::paintEvent(QPaintEvent *event) {
  QPlainTextEdit::paintEvent(event);
  // Within this paint event the painter must be opened on the viewport, not on the editor itself.
  QPainter p(viewport());
  caret_.paint(p);
}

} // namespace norvale
