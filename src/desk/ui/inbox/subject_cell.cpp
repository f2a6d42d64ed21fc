#include "desk/ui/inbox/subject_cell.h"

#include "desk/ui/inbox/inbox_texts.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace norvale {

namespace {

constexpr int kDotSize = 8;

// The dot before the subject of a changed ticket: a picture with a name for screen readers.
class ChangedDot : public QWidget {
public:
  explicit ChangedDot(QWidget *parent) : QWidget(parent) {
    setFixedSize(kDotSize, kDotSize);
    setObjectName(QStringLiteral("changed-dot"));
    setAccessibleName(inbox_texts::changedSinceOpened());
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(MorvelTheme::of(this).accent);
    painter.drawEllipse(rect());
  }
};

MorvelTextStyle changedStyle(const QWidget *w) {
  return MorvelText::body(w, std::nullopt, 700);
}

MorvelTextStyle plainStyle(const QWidget *w) {
  return MorvelText::body(w);
}

} // namespace

SubjectCell::SubjectCell(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *line = new QHBoxLayout();
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  dot_ = new ChangedDot(this);
  dot_->hide();
  line->addWidget(dot_, 0, Qt::AlignVCenter);
  subject_ = new MorvelLabel({}, &plainStyle, this);
  subject_->setWrap(false);
  line->addWidget(subject_, 1);
  column->addLayout(line);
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
  updateAccessibleName();
}

void SubjectCell::setChanged(bool changed) {
  if (changed == changed_) {
    return;
  }
  changed_ = changed;
  dot_->setVisible(changed);
  subject_->setStyleFn(changed ? &changedStyle : &plainStyle);
  updateAccessibleName();
}

void SubjectCell::updateAccessibleName() {
  QString name = subject_->text();
  if (!sameFault_->text().isEmpty()) {
    name += QStringLiteral(", ") + sameFault_->text();
  }
  if (changed_) {
    name += QStringLiteral(", ") + inbox_texts::changedSinceOpened();
  }
  setAccessibleName(name);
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
