#include "kit/morvel_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace norvale {

namespace {
constexpr int kHandleEdge = 2;
} // namespace

MorvelScrollBar::MorvelScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {}

MorvelScrollBar::Look MorvelScrollBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
          value() == minimum(), value() == maximum()};
}

void MorvelScrollBar::sliderChange(SliderChange change) {
  if (!hasPainted_ || (change != SliderRangeChange && change != SliderValueChange)) {
    QScrollBar::sliderChange(change);
    return;
  }
  const Look now = look();
  if (now == painted_)
    return;
  if (now.atStart == painted_.atStart && now.atEnd == painted_.atEnd) {
    // Only the handle moved: the bar is the same outside its old and new places, and the edge a
    // style draws around them.
    update(painted_.handle.united(now.handle).adjusted(-kHandleEdge, -kHandleEdge, kHandleEdge, kHandleEdge));
    return;
  }
  QScrollBar::sliderChange(change);
}

void MorvelScrollBar::paintEvent(QPaintEvent *event) {
  QScrollBar::paintEvent(event);
  painted_ = look();
  hasPainted_ = true;
}

} // namespace norvale
