#include "desk/ui/inbox/subject_cell.h"

#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <QVBoxLayout>

namespace norvale {

SubjectCell::SubjectCell(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  subject_ = new MorvelLabel({}, this);
  subject_->setWrap(false);
  column->addWidget(subject_);
  sameFault_ = new MorvelLabel(
      {}, [](const QWidget *w) { return MorvelText::caption(w, MorvelTheme::of(w).warning); }, this);
  sameFault_->setWrap(false);
  sameFault_->hide();
  column->addWidget(sameFault_);
}

void SubjectCell::setSubject(const QString &ticketId, const QString &subject, int networks) {
  subject_->setText(subject);
  const bool shared = networks > 1;
  if (shared) {
    sameFault_->setObjectName(QStringLiteral("same-fault-") + ticketId);
    sameFault_->setText(ticket_texts::sameFault(networks));
  } else {
    sameFault_->setObjectName(QString());
    sameFault_->setText(QString());
  }
  if (sameFault_->isVisibleTo(this) != shared) {
    sameFault_->setVisible(shared);
    updateGeometry();
  }
  setAccessibleName(shared ? subject + QStringLiteral(", ") + sameFault_->text() : subject);
}

QString SubjectCell::subject() const {
  return subject_->text();
}

QString SubjectCell::sameFault() const {
  return sameFault_->text();
}

QSize SubjectCell::sizeHint() const {
  const int lines =
      subject_->sizeHint().height() + (sameFault_->isVisibleTo(this) ? sameFault_->sizeHint().height() : 0);
  return {100, lines};
}

} // namespace norvale
