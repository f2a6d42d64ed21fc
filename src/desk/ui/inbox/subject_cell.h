#pragma once

#include <QWidget>

namespace norvale {

class MorvelLabel;

// The inbox's subject cell: the subject on one line and, for a ticket whose fault other networks
// share, "same fault: N networks" under it in the warning colour.
class SubjectCell : public QWidget {
  Q_OBJECT

public:
  explicit SubjectCell(QWidget *parent = nullptr);

  // `networks` below 2 shows no second line. `ticketId` names the second line ("same-fault-" + id).
  void setSubject(const QString &ticketId, const QString &subject, int networks);
  QString subject() const;
  // The second line as shown, empty when there is none.
  QString sameFault() const;

  QSize sizeHint() const override;

private:
  MorvelLabel *subject_;
  MorvelLabel *sameFault_;
};

} // namespace norvale
