#pragma once

#include "kit/morvel_text.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace norvale {

// Text in one of the kit's text styles, painted with the style's line height. A label wraps over
// as many lines as its width needs and asks its layout for that height (a heading, a message, a
// body text), unless it stands in a one-line place (setWrap(false)): then a text that does not fit
// is cut with "…" and kept whole for screen readers and as a tool tip. The style is looked up
// again whenever the appearance changes.
class MorvelLabel : public QWidget {
  Q_OBJECT

public:
  using StyleFn = std::function<MorvelTextStyle(const QWidget *)>;

  explicit MorvelLabel(const QString &text = {}, QWidget *parent = nullptr);
  MorvelLabel(const QString &text, StyleFn style, QWidget *parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString &text);
  void setStyleFn(StyleFn style);
  MorvelTextStyle textStyle() const { return style_(this); }
  bool wraps() const { return wrap_; }
  void setWrap(bool wrap);
  void setAlignment(Qt::Alignment alignment);
  // The control this label names (a form row's field): screen readers read the label as its name.
  QWidget *buddy() const { return buddy_; }
  void setBuddy(QWidget *buddy) { buddy_ = buddy; }
  // The text as painted now (cut with an ellipsis when it does not fit on one line).
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrap_; }
  int heightForWidth(int width) const override;

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  // One line of text shaped once: its glyphs from x = 0, its baseline at `ascent`, `advance` wide.
  // A row moved by the rows above it repaints its cells with the same texts.
  struct Shaped {
    QList<QGlyphRun> glyphs;
    qreal advance = 0;
    qreal ascent = 0;
  };
  // What the last measure or cut was made for, and its result: a row of a table is bound, laid out
  // and painted again and again with the same text, and measuring a text means shaping it.
  struct Measured {
    QString text;
    QFont font;
    qreal lineHeight = 0;
    bool wrap = false;
    int width = 0;
    QSize hint;
    QString cut;
    // the cut text (or, for a hint of one line, the whole text) shaped for painting
    std::optional<Shaped> shaped;
  };
  // `text` shaped as one line in `font`, shared with every label that showed it lately.
  static Shaped shapeLine(const QString &text, const QFont &font);
  static Shaped shapeLineNow(const QString &text, const QFont &font);
  // The text cut to `width` in `font`, kept until the text, the font or the width change.
  const Measured &cut(const QFont &font, int width) const;

  QString text_;
  StyleFn style_;
  mutable std::optional<Measured> hint_;
  mutable std::optional<Measured> cut_;
  QPointer<QWidget> buddy_;
  bool wrap_ = true;
  // Without a vertical flag, one line sits in the middle of the label's height and wrapped lines
  // start at its top.
  Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace norvale
