/*
 * Builds a form row as two columns, label box on the left, control and optional hint on the right.
 * The constructor sizes the label through labelWidthFor, then ties label and control together for
 * the keyboard and screen readers through setBuddy and nameMorvelControl.
 */
#include "kit/morvel_form_row.h"

#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QRegularExpression>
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
  // Measured in the same secondary style the label paints with; another font here could break
  // words.
  label_->setFixedWidth(labelWidthFor({label}, labelWidth, this));
  labelBox->addWidget(label_);
  labelBox->addStretch(1);
  row->addLayout(labelBox);
  auto *right = new QVBoxLayout();
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(3);
  right->addWidget(child, 0, Qt::AlignLeft | Qt::AlignTop);
  // An item aligned left keeps its own width, so a control that wants to expand gets only the top
  // alignment and fills the column.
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
  label_->setBuddy(child);
  if (child->accessibleName().isEmpty())
    nameMorvelControl(child, label, hint);
}

int MorvelFormRow::labelWidthFor(const QStringList &labels, int atLeast, const QWidget *context) {
  const QFontMetricsF metrics(MorvelText::secondary(context).font);
  qreal widest = atLeast;
  // Each word is measured alone, as lines may break at any whitespace. With atLeast 90, a word
  // 95.2 wide gives 96 + 1 = 97.
  for (const QString &label : labels)
    for (const QString &word : label.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
      widest = std::max(widest, std::ceil(metrics.horizontalAdvance(word)) + 1);
  return int(widest);
}

void nameMorvelControl(QWidget *control, const QString &name, const QString &description) {
  QWidget *target = control;
  // Focus proxies can be chained; without one, target is the control itself.
  while (target->focusProxy())
    target = target->focusProxy();
  for (QWidget *w : {control, target}) {
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
  }
}

} // namespace norvale
