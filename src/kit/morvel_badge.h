#pragma once

#include "kit/morvel_palette.h"

#include <QFont>
#include <QWidget>

namespace norvale {

// A short label on a tinted pill, coloured by its tone; cut with "…" when its place is narrower
// than the label (shown whole as a tool tip then).
class MorvelBadge : public QWidget {
  Q_OBJECT

public:
  explicit MorvelBadge(const QString &label = {}, MorvelTone tone = MorvelTone::neutral,
                       QWidget *parent = nullptr);

  QString label() const { return label_; }
  void setLabel(const QString &label);
  MorvelTone tone() const { return tone_; }
  void setTone(MorvelTone tone);
  QColor textColor() const;
  QColor backgroundColor() const;
  // The label as painted now.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QString label_;
  MorvelTone tone_;
  // The label's width in the font it was last measured in: a badge in a table row is laid out and
  // painted again and again with the same label, and measuring it means shaping it.
  mutable QString measuredLabel_;
  mutable QFont measuredFont_;
  mutable qreal measuredWidth_ = -1;
};

} // namespace norvale
