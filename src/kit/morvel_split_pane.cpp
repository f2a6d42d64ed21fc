/*
 * Places a list, a divider and a detail side by side. Resizes and drags both end in relayout,
 * which derives the shown width from the remembered one without changing it, so a detail squeezed
 * by a small window gets its width back.
 */
#include "kit/morvel_split_pane.h"

#include "kit/morvel_divider.h"

#include <algorithm>
#include <cmath>

namespace norvale {

MorvelSplitPane::MorvelSplitPane(QWidget *list, QWidget *detail, qreal detailWidth, qreal minDetailWidth,
                                 QWidget *parent)
    : QWidget(parent), list_(list), detail_(detail), w_(detailWidth), min_(minDetailWidth) {
  list_->setParent(this);
  detail_->setParent(this);
  divider_ = new MorvelDivider([this](qreal d) { dragBy(d); }, this);
  relayout();
}

qreal MorvelSplitPane::maxDetailWidth(qreal width, qreal minDetailWidth) {
  // A width of 1000 allows 720; 500 leaves 220, raised to a minimum of 320. The inner max keeps
  // the upper bound from falling below the lower, which std::clamp requires.
  return std::clamp(width - kListReserve, minDetailWidth, std::max(minDetailWidth, kMaxDetail));
}

qreal MorvelSplitPane::clampedDetailWidth(qreal remembered, qreal width, qreal minDetailWidth) {
  return std::clamp(remembered, minDetailWidth, maxDetailWidth(width, minDetailWidth));
}

void MorvelSplitPane::dragBy(qreal dx) {
  // Starts from the shown width, so the divider follows the pointer at once.
  w_ = std::clamp(shown_ - dx, min_, maxDetailWidth(width(), min_));
  relayout();
}

void MorvelSplitPane::resizeEvent(QResizeEvent *) {
  relayout();
}

void MorvelSplitPane::relayout() {
  const int w = width();
  const int h = height();
  shown_ = clampedDetailWidth(w_, w, min_);
  const int x = int(std::lround(shown_));
  const int listW = std::max(0, w - x - MorvelDivider::kWidth);
  list_->setGeometry(0, 0, listW, h);
  divider_->setGeometry(listW, 0, MorvelDivider::kWidth, h);
  detail_->setGeometry(listW + MorvelDivider::kWidth, 0, x, h);
}

} // namespace norvale
