/*
 * Converts the inbox's filters once, then tests tickets against them; a ticket must pass all four.
 */
#include "desk/state/inbox_filter.h"

namespace norvale {

InboxFilter::InboxFilter(StateFilter state, const QString &tenant, const QString &groupId,
                         const QString &text, const QString &notRoutedValue)
    : state_(state), tenant_(tenant.toStdString()), notRouted_(groupId == notRoutedValue),
      group_(notRouted_ ? std::string() : groupId.toStdString()), query_(text) {}

bool InboxFilter::passes(const morvel::care::v1::Ticket &ticket) const {
  // notRouted_ is asked first because group_ is empty in that case too, which would otherwise let
  // every group through.
  const bool groupPasses = notRouted_ ? ticket.group().empty() : (group_.empty() || ticket.group() == group_);
  return state_.matches(ticket.state()) && (tenant_.empty() || ticket.tenantid() == tenant_) && groupPasses &&
         query_.matches(ticket);
}

} // namespace norvale
