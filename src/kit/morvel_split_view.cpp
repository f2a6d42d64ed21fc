/*
 * Places a sidebar, a divider and the content side by side, or the content alone. Showing,
 * dragging and resizing all go through relayout, which clamps the remembered width into the shown
 * one and leaves the remembered one as it was.
 */
#include "kit/morvel_split_view.h"

#include "kit/morvel_divider.h"

#include <algorithm>
#include <cmath>

namespace norvale {

MorvelSplitView::MorvelSplitView(QWidget *sidebar, QWidget *content, bool showSidebar, qreal sideWidth,
                                 QWidget *parent)
    : QWidget(parent), sidebar_(sidebar), content_(content), showSidebar_(showSidebar), side_(sideWidth) {
  sidebar_->setParent(this);
  content_->setParent(this);
  divider_ = new MorvelDivider([this](qreal d) { dragBy(d); }, this);
  relayout();
}

qreal MorvelSplitView::maxSidebarWidth(qreal width) {
  // A width of 1000 gives 350; 300 gives 105, raised to 140; 1200 gives 420, cut to 360.
  return std::clamp(0.35 * width, kMinSidebar, kMaxSidebar);
}

qreal MorvelSplitView::clampedSidebarWidth(qreal remembered, qreal width) {
  return std::clamp(remembered, kMinSidebar, maxSidebarWidth(width));
}

void MorvelSplitView::setShowSidebar(bool show) {
  showSidebar_ = show;
  relayout();
}

void MorvelSplitView::dragBy(qreal dx) {
  // The drag starts from the width actually shown, not from a remembered width the window can no
  // longer hold.
  side_ = std::clamp(shown_ + dx, kMinSidebar, maxSidebarWidth(width()));
  relayout();
}

void MorvelSplitView::resizeEvent(QResizeEvent *) {
  relayout();
}

void MorvelSplitView::relayout() {
  const int w = width();
  const int h = height();
  // Worked out even while the sidebar is hidden, so the shown width stays current for the next
  // drag.
  shown_ = clampedSidebarWidth(side_, w);
  sidebar_->setVisible(showSidebar_);
  divider_->setVisible(showSidebar_);
  if (!showSidebar_) {
    content_->setGeometry(0, 0, w, h);
    return;
  }
  const int s = int(std::lround(shown_));
  sidebar_->setGeometry(0, 0, s, h);
  divider_->setGeometry(s, 0, MorvelDivider::kWidth, h);
  const int x = s + MorvelDivider::kWidth;
  // The content gets what is left, down to zero when the sidebar and divider already fill the
  // width.
  content_->setGeometry(x, 0, std::max(0, w - x), h);
}

} // namespace norvale
