/*
 * Shows a ticket's subject, with an optional dot before it and an optional second line under it,
 * and places these children by hand. The setters compare with what is shown and return early when
 * nothing differs; otherwise they update the children first and then the geometry and accessible
 * name, which are worked out from the children's state. Text from the service is made one plain
 * line in setTicket(), while setSubject() shows its text as given.
 */
#include "desk/ui/inbox/subject_cell.h"

#include "desk/ui/inbox/inbox_texts.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"
#include "platform/outside_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace norvale {

namespace {

constexpr int kDotSize = 8;
// between the dot and the subject
constexpr int kDotGap = 6;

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
    // The colour is looked up at each paint, so a repaint is enough to follow a change of theme.
    painter.setBrush(MorvelTheme::of(this).accent);
    painter.drawEllipse(rect());
  }
};

// Differs from plainStyle() only in the weight of 700; setChanged() swaps the two on the subject
// label.
MorvelTextStyle changedStyle(const QWidget *w) {
  return MorvelText::body(w, std::nullopt, 700);
}

MorvelTextStyle plainStyle(const QWidget *w) {
  return MorvelText::body(w);
}

} // namespace

SubjectCell::SubjectCell(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  dot_ = new ChangedDot(this);
  dot_->hide();
  subject_ = new MorvelLabel({}, &plainStyle, this);
  subject_->setWrap(false);
  sameFault_ = new MorvelLabel(
      {}, [](const QWidget *w) { return MorvelText::caption(w, MorvelTheme::of(w).warning); }, this);
  sameFault_->setWrap(false);
  sameFault_->hide();
}

void SubjectCell::placeLines() {
  // Placed by hand, not by a layout: in a storm every outage row's second line changes several
  // times a second, and a layout would measure both texts again each time.
  const int firstLine = subject_->minimumSizeHint().height();
  int start = 0;
  if (changed_) {
    dot_->setGeometry(QStyle::visualRect(layoutDirection(), rect(),
                                         QRect(0, (firstLine - kDotSize) / 2, kDotSize, kDotSize)));
    start = kDotSize + kDotGap;
  }
  // A cell narrower than the dot and its gap would give a negative width, hence the floor of 0.
  subject_->setGeometry(QStyle::visualRect(layoutDirection(), rect(),
                                           QRect(start, 0, std::max(0, width() - start), firstLine)));
  // isVisibleTo() tells whether the line would show once the cell does, so this also works before
  // the cell is on screen, when isVisible() is still false.
  if (sameFault_->isVisibleTo(this))
    sameFault_->setGeometry(QStyle::visualRect(
        layoutDirection(), rect(), QRect(0, firstLine, width(), sameFault_->minimumSizeHint().height())));
}

void SubjectCell::resizeEvent(QResizeEvent *) {
  placeLines();
}

// No layout reacts for these children, so a new font, style or direction has to place them again
// here.
void SubjectCell::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::StyleChange)
    placeLines();
  else if (event->type() == QEvent::LanguageChange)
    updateAccessibleName();
}

void SubjectCell::setTicket(const TicketPtr &ticket, int networks) {
  // The pointer is compared, not the contents: a ticket with new texts must come as a new object
  // to be shown. A new count of networks for the same object reuses the cleaned texts.
  if (ticket != ticket_) {
    ticket_ = ticket;
    ticketId_ = oneLineText(ticket->id());
    subjectText_ = oneLineText(ticket->subject());
  }
  setSubject(ticketId_, subjectText_, networks);
}

void SubjectCell::setSubject(const QString &ticketId, const QString &subject, int networks) {
  const bool shared = networks > 1;
  const QString sameFaultName = shared ? QStringLiteral("same-fault-") + ticketId : QString();
  const QString sameFaultText = shared ? ticket_texts::sameFault(networks) : QString();
  // (the texts are compared as worded now: a change of language words them anew)
  if (subject == subject_->text() && sameFaultText == sameFault_->text() &&
      sameFaultName == sameFault_->objectName())
    return;
  subject_->setText(subject);
  sameFault_->setObjectName(sameFaultName);
  sameFault_->setText(sameFaultText);
  // Lines do not wrap, so a new text alone moves nothing; only the second line's coming or going
  // does. Visibility is set first because placeLines() and sizeHint() read it, and
  // updateGeometry() then tells the surrounding layout of the new height.
  if (sameFault_->isVisibleTo(this) != shared) {
    sameFault_->setVisible(shared);
    placeLines();
    updateGeometry();
  }
  updateAccessibleName();
}

void SubjectCell::setChanged(bool changed) {
  if (changed == changed_) {
    return;
  }
  // Set before the calls below, which read it; the style also comes before placeLines(), as the
  // font decides the line's height.
  changed_ = changed;
  dot_->setVisible(changed);
  subject_->setStyleFn(changed ? &changedStyle : &plainStyle);
  placeLines();
  updateAccessibleName();
}

// Joins the parts that are shown, so a changed ticket without a second line reads "Line down,
// changed since you last opened it".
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
  // one-line labels: their least height is their line's
  const int lines = subject_->minimumSizeHint().height() +
                    (sameFault_->isVisibleTo(this) ? sameFault_->minimumSizeHint().height() : 0);
  // The width is a mere preference under the Preferred policy, while the Fixed vertical policy
  // makes the height binding.
  return {100, lines};
}

} // namespace norvale
