#include "kit/morvel_form_row.h"

#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace norvale {

MorvelFormRow::MorvelFormRow(const QString &label, QWidget *child, const QString &hint, int labelWidth,
                             QWidget *parent)
    : QWidget(parent), child_(child) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 5, 0, 5);
  row->setSpacing(10);
  auto *labelBox = new QVBoxLayout();
  labelBox->setContentsMargins(0, 5, 0, 0);
  label_ = new MorvelLabel(
      label, [](const QWidget *w) { return MorvelText::secondary(w); }, this);
  label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  label_->setFixedWidth(labelWidth);
  labelBox->addWidget(label_);
  labelBox->addStretch(1);
  row->addLayout(labelBox);
  auto *right = new QVBoxLayout();
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(3);
  right->addWidget(child, 0, Qt::AlignLeft | Qt::AlignTop);
  if (child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) {
    right->setAlignment(child, Qt::AlignTop);
  }
  if (!hint.isEmpty()) {
    hint_ = new MorvelLabel(
        hint, [](const QWidget *w) { return MorvelText::caption(w); }, this);
    hint_->setWrap(true);
    right->addWidget(hint_);
  }
  right->addStretch(1);
  row->addLayout(right, 1);
  nameControl(child, label, hint);
}

void MorvelFormRow::nameControl(QWidget *child, const QString &label, const QString &hint) {
  // The label is the control's name for screen readers and the hint its description, on the
  // control and on the widget inside it that takes the keyboard (a field's editor).
  label_->setBuddy(child);
  QWidget *target = child;
  while (target->focusProxy())
    target = target->focusProxy();
  for (QWidget *w : {child, target}) {
    if (w->accessibleName().isEmpty())
      w->setAccessibleName(label);
    if (!hint.isEmpty() && w->accessibleDescription().isEmpty())
      w->setAccessibleDescription(hint);
  }
}

} // namespace norvale
