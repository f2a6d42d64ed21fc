#include "kit/morvel_centered_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace norvale {

MorvelCenteredColumn::MorvelCenteredColumn(int width, int spacing, QWidget *parent) : QWidget(parent) {
  // Boxes with stretches on both sides, not a grid cell with an alignment: a grid asks a wrapping
  // text for its height at the cell's whole width, and the narrower column then cuts its last lines.
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  auto *row = new QHBoxLayout();
  auto *inner = new QWidget(this);
  inner->setFixedWidth(width);
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(spacing);
  row->addStretch(1);
  row->addWidget(inner);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
}

} // namespace norvale
