#include "kit/morvel_centered_column.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace norvale {

MorvelCenteredColumn::MorvelCenteredColumn(int width, int spacing, QWidget *parent) : QWidget(parent) {
  auto *outer = new QGridLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  auto *inner = new QWidget(this);
  inner->setFixedWidth(width);
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(spacing);
  outer->addWidget(inner, 0, 0, Qt::AlignCenter);
}

} // namespace norvale
