#pragma once

#include "desk/ui/ticket/ticket_sheet.h"

namespace norvale {

class MorvelTextField;
template <typename V> class MorvelSelect;

// The sheet that routes the selected ticket to a group and, optionally, a person, with an optional
// internal note. It starts from the ticket's group and assignee; the store refuses a routing without
// a group.
class RouteSheet : public TicketSheet {
  Q_OBJECT

public:
  explicit RouteSheet(DeskStore *store, QWidget *parent = nullptr);

  // The id of the chosen group; empty when none is chosen.
  const QString &group() const { return group_; }

protected:
  void submit() override;
  void refresh() override;

private:
  QString group_;
  MorvelSelect<QString> *groupSelect_;
  MorvelTextField *person_;
  MorvelTextField *note_;
};

} // namespace norvale
