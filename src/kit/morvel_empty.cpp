/*
 * Centres a spinner and a message as a pair between two equal stretches. The constructor ends with
 * setBusy, which needs spinner_ to exist by then.
 */
#include "kit/morvel_empty.h"

#include "kit/morvel_label.h"
#include "kit/morvel_spinner.h"

#include <QVBoxLayout>

namespace norvale {

MorvelEmpty::MorvelEmpty(const QString &message, bool busy, QWidget *parent) : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addStretch(1);
  spinner_ = new MorvelSpinner(10, this);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  label_ = new MorvelLabel(
      message, [](const QWidget *w) { return MorvelText::secondary(w); }, this);
  label_->setAlignment(Qt::AlignHCenter);
  column->addWidget(label_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  setBusy(busy);
}

QString MorvelEmpty::message() const {
  return label_->text();
}

void MorvelEmpty::setMessage(const QString &message) {
  label_->setText(message);
}

// A hidden widget takes no room in a QVBoxLayout, so without the spinner the message alone moves
// to the middle.
void MorvelEmpty::setBusy(bool busy) {
  busy_ = busy;
  spinner_->setVisible(busy);
}

} // namespace norvale
