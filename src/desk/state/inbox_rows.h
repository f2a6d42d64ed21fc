#pragma once

#include "desk/state/inbox_filter.h"
#include "desk/state/ticket_map.h"

#include <QtGlobal>

#include <string_view>
#include <vector>

namespace norvale {

// Where a ticket stands in the inbox order: new tickets first, the longest waiting on top; then all
// others, the most recently updated on top; tickets of the same instant by id, so that the order is
// one and the same however the list was made.
struct InboxPlace {
  bool isNew;
  qint64 time;
  std::string_view id;

  static InboxPlace of(const morvel::care::v1::Ticket &ticket);
  bool operator<(const InboxPlace &other) const;
};

// The inbox list kept in inbox order while tickets change one at a time: starting from the list
// the store made for a set of filters, each stored ticket leaves the place of the version it
// replaces and, when it passes the filters, is inserted at its own. A change costs a binary search
// and a move of pointers, never a walk or a sort of the loaded tickets.
class InboxRows {
public:
  InboxRows(std::vector<TicketPtr> rows, InboxFilter filter);

  // `before` is the version the list was made from (null when the ticket was not there to list),
  // `after` the one that replaces it. True when the list changed.
  bool apply(const TicketPtr &before, const TicketPtr &after);
  const std::vector<TicketPtr> &rows() const { return rows_; }
  // The same on a list kept elsewhere (a view's own), made for `filter` and in inbox order.
  static bool apply(std::vector<TicketPtr> &rows, const InboxFilter &filter, const TicketPtr &before,
                    const TicketPtr &after);

private:
  std::vector<TicketPtr> rows_;
  InboxFilter filter_;
};

} // namespace norvale
