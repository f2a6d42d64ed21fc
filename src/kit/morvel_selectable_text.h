#pragma once

#include "kit/morvel_caret.h"

#include <QTextEdit>

class QTextDocument;

namespace norvale {

// Read-only body text that the user can select (mouse and keyboard) and copy, over as many lines as
// it needs. It takes the keyboard focus: the kit's caret shows where it is, the arrows move it and
// Shift with them selects. Setting the same text again keeps the selection; a different text
// replaces it. Whatever the text holds, it is shown as it stands, never read as markup.
//
// A text view rather than a label, because a label draws Qt's own caret (1 pixel, text colour) and
// cannot take the kit's. The view has no frame, margin or scroll bar and asks its layout for the
// height its text needs at the width it gets, as a wrapping label does.
class MorvelSelectableText : public QTextEdit {
  Q_OBJECT

public:
  explicit MorvelSelectableText(const QString &text = {}, QWidget *parent = nullptr);

  QString text() const { return text_; }
  Qt::TextFormat textFormat() const { return Qt::PlainText; }

  // Selects `length` characters from `start`, clamped to the text; a length of 0 only places the
  // caret.
  void setSelection(int start, int length);
  bool hasSelectedText() const;
  // The selected text with "\n" between lines, as it is copied.
  QString selectedText() const;
  // Where the selection starts, or -1 without a selection.
  int selectionStart() const;

  // Scrolls the scroll area that holds the text, if any, until the line at `position` is in view.
  // The keys that move the caret keep it in view so.
  void scrollIntoView(int position);

  const MorvelCaret &caret() const { return caret_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

public Q_SLOTS:
  // Hides QTextEdit::setText, which takes text that looks like markup for rich text.
  void setText(const QString &text);

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void changeEvent(QEvent *event) override;
  QMimeData *createMimeDataFromSelection() const override;

private:
  // The ways of QTextEdit to put markup or other content in: only setText puts text in.
  using QTextEdit::append;
  using QTextEdit::insertHtml;
  using QTextEdit::insertPlainText;
  using QTextEdit::setDocument;
  using QTextEdit::setHtml;
  using QTextEdit::setMarkdown;
  using QTextEdit::setPlainText;
  using QTextEdit::setReadOnly;
  using QTextEdit::setTextInteractionFlags;

  void showText(const QString &text);
  void restyle();
  void remeasure();

  QString text_;
  // A copy of the text laid out at the widths the layout asks about, so asking never disturbs
  // what is shown.
  QTextDocument *measure_;
  // The size of the text when no line needs to wrap.
  int naturalWidth_ = 0;
  int naturalHeight_ = 0;
  mutable int measuredWidth_ = -1;
  mutable int measuredHeight_ = 0;
  MorvelCaret caret_;
};

} // namespace norvale
