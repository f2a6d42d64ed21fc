#pragma once

#include "desk/state/state_filter.h"
#include "desk/state/ticket_query.h"

#include "morvel/care/v1/desk.pb.h"

#include <QString>

#include <string>

namespace norvale {

// The inbox's four filters, prepared once to be asked of many tickets: the state filter, a network
// (tenant id, empty for all), a group (id, empty for all, or the store's "not routed" value) and
// the search text.
class InboxFilter {
public:
  InboxFilter(StateFilter state, const QString &tenant, const QString &groupId, const QString &text,
              const QString &notRoutedValue);

  bool passes(const morvel::care::v1::Ticket &ticket) const;
  // Only tickets without a group pass.
  bool notRouted() const { return notRouted_; }

private:
  StateFilter state_;
  std::string tenant_;
  bool notRouted_;
  std::string group_;
  TicketQuery query_;
};

} // namespace norvale
