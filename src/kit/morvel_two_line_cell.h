#pragma once

#include <QWidget>

namespace norvale {

// A table cell with a line of body text over a line of caption text, each cut with "…" (both shown
// whole as a tool tip then).
class MorvelTwoLineCell : public QWidget {
  Q_OBJECT

public:
  explicit MorvelTwoLineCell(QWidget *parent = nullptr);

  void setLines(const QString &first, const QString &second);
  QString first() const { return first_; }
  QString second() const { return second_; }

  QSize sizeHint() const override;

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QString first_;
  QString second_;
};

} // namespace norvale
