/*
 * Keeps a list of tickets sorted by using binary search to find both the row to drop and the spot
 * for its successor. InboxPlace reduces a ticket to a sortable key, and the member apply() hands
 * its own list to the static one. The search holds only while the rows stay sorted by that key.
 */
#include "desk/state/inbox_rows.h"

#include "desk/state/timestamps.h"

#include <algorithm>

namespace norvale {

// `id` is a view of the ticket's own string, so a place must not outlive its ticket.
InboxPlace InboxPlace::of(const morvel::care::v1::Ticket &ticket) {
  const bool isNew = ticket.state() == morvel::care::v1::TICKET_STATE_NEW;
  return {isNew, timestampMicros(isNew ? ticket.openedat() : ticket.updatedat()), ticket.id()};
}

bool InboxPlace::operator<(const InboxPlace &other) const {
  if (isNew != other.isNew) {
    return isNew;
  }
  if (time != other.time) {
    return isNew ? time < other.time : time > other.time;
  }
  return id < other.id;
}

InboxRows::InboxRows(std::vector<TicketPtr> rows, InboxFilter filter)
    : rows_(std::move(rows)), filter_(std::move(filter)) {}

namespace {

std::vector<TicketPtr>::iterator placeOf(std::vector<TicketPtr> &rows, const TicketPtr &ticket) {
  const InboxPlace place = InboxPlace::of(*ticket);
  return std::lower_bound(
      rows.begin(), rows.end(), place,
      [](const TicketPtr &row, const InboxPlace &wanted) { return InboxPlace::of(*row) < wanted; });
}

} // namespace

bool InboxRows::apply(const TicketPtr &before, const TicketPtr &after) {
  return apply(rows_, filter_, before, after);
}

bool InboxRows::apply(std::vector<TicketPtr> &rows, const InboxFilter &filter, const TicketPtr &before,
                      const TicketPtr &after) {
  bool changed = false;
  if (before) {
    const auto found = placeOf(rows, before);
    // Compares pointers, not contents: another version of the ticket with an equal key is left in
    // the list.
    if (found != rows.end() && *found == before) {
      rows.erase(found);
      changed = true;
    }
  }
  if (after && filter.passes(*after)) {
    // Searched afresh, since the erase above invalidates iterators and shifts rows.
    rows.insert(placeOf(rows, after), after);
    changed = true;
  }
  return changed;
}

} // namespace norvale
