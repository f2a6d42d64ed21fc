#pragma once

#include <QBasicTimer>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <functional>

namespace norvale {

// The kit's text caret: 2 points wide with rounded ends, in the accent colour, blinking at the
// system's rate. Qt draws its own caret in the text colour, so the kit's editors give theirs no
// width and draw this one over their text. It shows while its editor has focus and nothing is
// selected, and restarts visible on every edit and move, as a caret does.
class MorvelCaret : public QObject {
public:
  // `area` is where the caret is, in the coordinates of `canvas` (the widget that paints it).
  MorvelCaret(QWidget *editor, QWidget *canvas, std::function<QRectF()> area, std::function<bool()> hidden);

  bool isShown() const;
  // Shows the caret at once and starts the blinking over.
  void restart();
  void paint(QPainter &painter) const;

protected:
  void timerEvent(QTimerEvent *event) override;

private:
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
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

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
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  MorvelCaret caret_;
};

} // namespace norvale
