#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace norvale {

// The draggable strip between the two panes of a split layout: 7 points wide, a 1-point line in
// its centre, the resize cursor, and each horizontal drag update reported in points.
class MorvelDivider : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 7;

  explicit MorvelDivider(std::function<void(qreal)> onDrag, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  std::function<void(qreal)> onDrag_;
  bool dragging_ = false;
  qreal lastX_ = 0;
};

} // namespace norvale
