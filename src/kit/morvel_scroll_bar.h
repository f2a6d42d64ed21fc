#pragma once

#include <QRect>
#include <QScrollBar>

namespace norvale {

// A scroll bar that is repainted only where what it draws changes. A list that grows by a row
// changes the bar's range, which a plain scroll bar answers with a repaint, yet with hundreds of
// rows the handle keeps its least length and, at the top, its place: in a storm of new tickets
// that repaint of the same pixels, once a frame, cost more than the rows. When the handle moves a
// little, only its old and new places are painted again.
class MorvelScrollBar : public QScrollBar {
public:
  explicit MorvelScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent *event) override;

private:
  // What a change of range can alter on screen: the handle, and whether the value is at either
  // end (styles draw an arrow that leads nowhere as disabled).
  struct Look {
    QRect handle;
    bool atStart = false;
    bool atEnd = false;
    bool operator==(const Look &) const = default;
  };
  Look look() const;

  Look painted_;
  bool hasPainted_ = false;
};

} // namespace norvale
