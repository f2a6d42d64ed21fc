#pragma once

#include "desk/state/ticket_map.h"

#include <QWidget>

namespace norvale {

class MorvelLabel;

// The inbox's subject cell: the subject on one line and, for a ticket whose fault other networks
// share, "same fault: N networks" under it in the warning colour. A ticket changed since the user
// last opened it shows its subject in bold behind a dot in the accent colour, which screen readers
// read as "changed since you last opened it".
class SubjectCell : public QWidget {
  Q_OBJECT

public:
  explicit SubjectCell(QWidget *parent = nullptr);

  // `networks` below 2 shows no second line. `ticketId` names the second line ("same-fault-" + id).
  void setSubject(const QString &ticketId, const QString &subject, int networks);
  // The same for a ticket of the store: its texts are made once for as long as the cell shows it
  // (in a storm, rows are built again for a new count of networks).
  void setTicket(const TicketPtr &ticket, int networks);
  QString subject() const;
  // The second line as shown, empty when there is none.
  QString sameFault() const;
  void setChanged(bool changed);
  bool changed() const { return changed_; }
  // The dot of a changed ticket (hidden when it is not).
  QWidget *changedDot() const { return dot_; }

  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void updateAccessibleName();
  void placeLines();

  QWidget *dot_;
  MorvelLabel *subject_;
  MorvelLabel *sameFault_;
  bool changed_ = false;
  // the ticket setTicket() showed last, and its id and subject as shown
  TicketPtr ticket_;
  QString ticketId_;
  QString subjectText_;
};

} // namespace norvale
