/*
 * Arranges items in left-to-right lines that wrap at the available width. The same routine,
 * arrange, both measures and places, so the height from heightForWidth matches what setGeometry
 * lays out at that width. Items that report themselves empty, such as hidden widgets, take neither
 * room nor spacing.
 */
#include "kit/morvel_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace norvale {

MorvelFlowLayout::MorvelFlowLayout(int spacing, int lineSpacing, QWidget *parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The items belong to this layout, and QLayout's own destructor does not delete those that a
// subclass stores.
MorvelFlowLayout::~MorvelFlowLayout() {
  while (QLayoutItem *item = takeAt(0))
    delete item;
}

void MorvelFlowLayout::addItem(QLayoutItem *item) {
  items_.append(item);
}

QLayoutItem *MorvelFlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *MorvelFlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int MorvelFlowLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

QSize MorvelFlowLayout::sizeHint() const {
  // everything on one line
  int width = 0;
  int height = 0;
  int shown = 0;
  for (QLayoutItem *item : items_) {
    if (item->isEmpty())
      continue;
    const QSize hint = item->sizeHint();
    width += hint.width() + (shown++ > 0 ? spacing_ : 0);
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width, height).grownBy(m);
}

QSize MorvelFlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem *item : items_) {
    if (!item->isEmpty())
      size = size.expandedTo(item->minimumSize());
  }
  return size.grownBy(contentsMargins());
}

void MorvelFlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int MorvelFlowLayout::arrange(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem *item : items_) {
    if (item->isEmpty())
      continue;
    const QSize hint = item->sizeHint();
    // The first item of a line never wraps, so one wider than the area does not leave an empty
    // line above it. QRect::right() is left + width - 1, hence the + 1: at width 100 and spacing
    // 8, a 60 and a 32 fit exactly (68 + 32), while a 33 wraps.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + lineSpacing_;
      lineHeight = 0;
    }
    if (apply)
      item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  const QMargins m = contentsMargins();
  return y + lineHeight - rect.y() + m.bottom();
}

} // namespace norvale
