#include "kit/morvel_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace norvale {

MorvelScrollBar::MorvelScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {}

MorvelScrollBar::Look MorvelScrollBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
          value() == minimum(), value() == maximum()};
}

void MorvelScrollBar::sliderChange(SliderChange change) {
  if (change == SliderRangeChange && hasPainted_ && look() == painted_)
    return;
  QScrollBar::sliderChange(change);
}

void MorvelScrollBar::paintEvent(QPaintEvent *event) {
  QScrollBar::paintEvent(event);
  painted_ = look();
  hasPainted_ = true;
}

} // namespace norvale
