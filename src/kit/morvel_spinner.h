#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace norvale {

// The kit's activity indicator: twelve fading spokes turning once per spinner period.
class MorvelSpinner : public QWidget {
  Q_OBJECT

public:
  explicit MorvelSpinner(qreal radius = 10, QWidget *parent = nullptr);

  qreal radius() const { return radius_; }
  void setColor(const QColor &color);

  QSize sizeHint() const override;

  // Paints a spinner of `radius` centred at `centre`; `phase` in [0, 1) is the turn.
  static void paint(QPainter &painter, QPointF centre, qreal radius, const QColor &color, qreal phase);
  // The phase every spinner shows now (all spinners turn in step).
  static qreal currentPhase();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  qreal radius_;
  QColor color_;
  QTimer *timer_;
};

} // namespace norvale
