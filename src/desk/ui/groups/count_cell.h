#pragma once

#include <QAbstractButton>

namespace norvale {

// One number of the group overview: clickable (also at 0) with the mouse, Space or Return, and read
// by a screen reader with its column and group ("Waiting, group Field team: 3").
class CountCell : public QAbstractButton {
  Q_OBJECT

public:
  enum class Emphasis { accent, none, zero };

  explicit CountCell(QWidget *parent = nullptr);

  void setCount(int count, Emphasis emphasis, const QString &spokenName);
  int count() const { return count_; }
  Emphasis emphasis() const { return emphasis_; }
  // The colour the number is painted in.
  QColor numberColor() const;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  int count_ = 0;
  Emphasis emphasis_ = Emphasis::zero;
};

} // namespace norvale
