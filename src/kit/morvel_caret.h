#pragma once

#include <QBasicTimer>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <functional>

namespace norvale {

// The kit's text caret: 2 points wide with rounded ends, in the accent colour, blinking at the
// system's rate. Qt draws its own caret in the text colour, so the kit's editors give theirs no
// width and draw this one over their text. It shows while its editor has focus and nothing is
// selected, and restarts visible on every edit and move, as a caret does.
// The caret wires itself: it watches its editor's focus and restarts on the editor's own signals of
// a move, a selection or an edit; the editor only paints it. It is a member of its editor, so it has
// no parent.
class MorvelCaret : public QObject {
public:
  // `area` is where the caret is, in the coordinates of `canvas` (the widget that paints it).
  MorvelCaret(QLineEdit *editor, std::function<QRectF()> area, std::function<bool()> hidden);
  MorvelCaret(QPlainTextEdit *editor, std::function<QRectF()> area, std::function<bool()> hidden);
  MorvelCaret(QTextEdit *editor, std::function<QRectF()> area, std::function<bool()> hidden);

  bool isShown() const;
  // Shows the caret at once and starts the blinking over.
  void restart();
  void paint(QPainter &painter) const;

protected:
  void timerEvent(QTimerEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  MorvelCaret(QWidget *editor, QWidget *canvas, std::function<QRectF()> area, std::function<bool()> hidden);
  void refresh();

  QWidget *editor_;
  QWidget *canvas_;
  std::function<QRectF()> area_;
  std::function<bool()> hidden_;
  QBasicTimer blink_;
  bool on_ = true;
  QRect painted_;
};

// A one-line editor with the kit's caret.
class MorvelLineEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit MorvelLineEdit(QWidget *parent = nullptr);
  const MorvelCaret &caret() const { return caret_; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  MorvelCaret caret_;
};

// A multi-line plain text editor with the kit's caret.
class MorvelPlainTextEdit : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit MorvelPlainTextEdit(QWidget *parent = nullptr);
  const MorvelCaret &caret() const { return caret_; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  MorvelCaret caret_;
};

} // namespace norvale
