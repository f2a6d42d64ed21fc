/*
 * Wraps one inner editor, a line edit for a single line and a plain text edit otherwise, and
 * paints the box and focus ring around it. rebuildEditor() swaps the editor when the kind has to
 * change and carries text, focus and names over. Edits from either kind arrive in changed(), which
 * uses settingText_ to tell typing from text set by code. fitHeight() derives the fixed height
 * from the body style and the lines in use.
 */
#include "kit/morvel_text_field.h"
#include "kit/morvel_outlined_box.h"

#include "kit/morvel_caret.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <cmath>
#include <utility>

namespace norvale {

MorvelTextField::MorvelTextField(QWidget *parent) : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(8, 5, 8, 5);
  row->setSpacing(0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rebuildEditor();
  morvelPaintsFocusRingOf(this);
  morvelFollowTheme(this, [this] { restyle(); });
}

QLineEdit *MorvelTextField::lineEdit() const {
  return qobject_cast<QLineEdit *>(editor_);
}
QPlainTextEdit *MorvelTextField::textEdit() const {
  return qobject_cast<QPlainTextEdit *>(editor_);
}

QString MorvelTextField::text() const {
  if (auto *l = lineEdit())
    return l->text();
  if (auto *t = textEdit())
    return t->toPlainText();
  return {};
}

void MorvelTextField::setText(const QString &text) {
  // Setting the same text again would reset the editor's cursor and undo history, so it stops
  // here.
  if (text == this->text())
    return;
  setEditorText(text);
}

void MorvelTextField::setEditorText(const QString &text) {
  // The earlier value is put back rather than false: when a textChanged slot sets the text again,
  // the outer call still counts as set by code after the inner one returns.
  const bool wasSetting = std::exchange(settingText_, true);
  if (auto *l = lineEdit())
    l->setText(text);
  else if (auto *t = textEdit())
    t->setPlainText(text);
  settingText_ = wasSetting;
}

void MorvelTextField::setPlaceholder(const QString &placeholder) {
  placeholder_ = placeholder;
  nameEditor();
  if (auto *l = lineEdit())
    l->setPlaceholderText(placeholder);
  else if (auto *t = textEdit())
    t->setPlaceholderText(placeholder);
}

void MorvelTextField::setObscure(bool obscure) {
  if (obscure == obscure_)
    return;
  obscure_ = obscure;
  rebuildEditor();
}

void MorvelTextField::setMaxLines(int maxLines) {
  if (maxLines == maxLines_)
    return;
  maxLines_ = maxLines;
  rebuildEditor();
}

void MorvelTextField::setMinLines(std::optional<int> minLines) {
  minLines_ = minLines;
  fitHeight();
}

void MorvelTextField::rebuildEditor() {
  // Text and focus are read first, because they are gone once the old editor is deleted.
  const QString current = text();
  const bool hadFocus = editor_ && editor_->hasFocus();
  const bool single = effectiveMaxLines() == 1;
  // The kind still fits, as when the maximum goes from 3 to 5 lines: the editor stays, and only
  // echo mode and height are brought up to date.
  if (editor_ && bool(lineEdit()) == single) {
    if (auto *l = lineEdit())
      l->setEchoMode(obscure_ ? QLineEdit::Password : QLineEdit::Normal);
    fitHeight();
    return;
  }
  delete editor_;
  QWidget *next = nullptr;
  if (single) {
    auto *l = new MorvelLineEdit(this);
    l->setFrame(false);
    l->setEchoMode(obscure_ ? QLineEdit::Password : QLineEdit::Normal);
    l->setPlaceholderText(placeholder_);
    l->setTextMargins(0, 0, 0, 0);
    connect(l, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(l, &QLineEdit::returnPressed, this, [this] {
      // Read once, so that onSubmitted_ gets the submitted text even when a slot of submitted()
      // clears the field.
      const QString t = text();
      Q_EMIT submitted(t);
      if (onSubmitted_)
        onSubmitted_(t);
    });
    next = l;
  } else {
    auto *t = new MorvelPlainTextEdit(this);
    t->setFrameShape(QFrame::NoFrame);
    t->setPlaceholderText(placeholder_);
    t->setTabChangesFocus(true);
    // fitHeight() counts whole lines only; a document margin would need room that the fixed height
    // doesn't include.
    t->document()->setDocumentMargin(0);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->viewport()->setAutoFillBackground(false);
    connect(t, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    // The plain-text layout measures its height in lines, wrapped lines included: the field grows
    // and shrinks with it, also when a resize rewraps the text.
    connect(t->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    next = t;
  }
  editor_ = next;
  nameEditor();
  // Needs editor_ to be the new editor already, since it writes through it. Restoring a text emits
  // textChanged, but neither textEdited nor onChanged_.
  setEditorText(current);
  setFocusProxy(next);
  layout()->addWidget(next);
  restyle();
  fitHeight();
  if (hadFocus)
    next->setFocus();
}

void MorvelTextField::nameEditor() {
  // A new editor carries the name the field was given (a form row's label), else the placeholder.
  if (!editor_)
    return;
  editor_->setAccessibleName(accessibleName().isEmpty() ? placeholder_ : accessibleName());
  editor_->setAccessibleDescription(accessibleDescription());
}

void MorvelTextField::restyle() {
  if (editor_)
    morvelStyleEditor(editor_, this, isEnabled());
  fitHeight();
  update();
}

void MorvelTextField::fitHeight() {
  if (!editor_)
    return;
  const qreal lh = MorvelText::body(this).lineHeightPx();
  int lines = 1;
  if (auto *t = textEdit()) {
    const int maxL = effectiveMaxLines();
    // A minimum above the maximum is cut to it, as std::clamp needs its lower bound to be no
    // greater than the upper. With 2 to 5 lines allowed, 1 used line gives 2 and 7 give 5 with a
    // scroll bar.
    const int minL = std::clamp(minLines_.value_or(1), 1, maxL);
    const int used = std::max(1, int(std::ceil(t->document()->documentLayout()->documentSize().height())));
    lines = std::clamp(used, minL, maxL);
    t->setVerticalScrollBarPolicy(used > maxL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  }
  // At scale 1 a line is 13 * 1.25 = 16.25 px, so three take 48.75, rounded up to 49, and the
  // field is 59 high.
  const int h = int(std::ceil(lh * lines));
  editor_->setFixedHeight(h);
  // The 10 is the layout's top and bottom margin of 5 each, set in the constructor; change them
  // together.
  setFixedHeight(h + 10);
}

void MorvelTextField::changed() {
  const QString t = text();
  Q_EMIT textChanged(t);
  // Text set by code ends here, having emitted textChanged only.
  if (settingText_)
    return;
  Q_EMIT textEdited(t);
  if (onChanged_)
    onChanged_(t);
}

void MorvelTextField::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Autofocus acts on the first show only; hiding and showing the field later doesn't pull the
  // keyboard back to it.
  if (!shownOnce_) {
    shownOnce_ = true;
    if (autofocus_ && editor_)
      editor_->setFocus(Qt::OtherFocusReason);
  }
}

void MorvelTextField::changeEvent(QEvent *e) {
  if (e->type() == QEvent::EnabledChange)
    restyle();
  QWidget::changeEvent(e);
}

void MorvelTextField::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  paintMorvelOutlinedBox(p, rect(), isEnabled() ? pal.control : pal.surface, pal.controlEdge, 6);
  // A field shows the ring whenever it holds the keyboard, as the system's fields do.
  if (morvelHasFocusWithin(this))
    paintMorvelFocusRing(p, rect(), 6, this);
}

} // namespace norvale
