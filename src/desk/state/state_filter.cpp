/*
 * Maps each filter choice to its label, to the ticket states it stands for and to a test of a
 * single state. The choice open covers three states and the others one each, except all, which
 * sets no limit.
 */
#include "desk/state/state_filter.h"

#include "desk/state/desk_texts.h"

namespace norvale {

using morvel::care::v1::TicketState;

QList<StateFilter> StateFilter::values() {
  return {StateFilter::open, StateFilter::waiting, StateFilter::resolved, StateFilter::notResolved,
          StateFilter::all};
}

QString StateFilter::label() const {
  switch (value_) {
  case open:
    return desk_texts::filterOpen();
  case waiting:
    return desk_texts::stateWaitingForTenant();
  case resolved:
    return desk_texts::stateResolved();
  case notResolved:
    return desk_texts::stateNotResolved();
  // Without a default branch, compilers can warn about a choice that is not handled; all takes the
  // return below the switch.
  case all:
    break;
  }
  return desk_texts::filterAll();
}

std::vector<TicketState> StateFilter::states() const {
  switch (value_) {
  case open:
    return {morvel::care::v1::TICKET_STATE_NEW, morvel::care::v1::TICKET_STATE_ACKNOWLEDGED,
            morvel::care::v1::TICKET_STATE_IN_PROGRESS};
  case waiting:
    return {morvel::care::v1::TICKET_STATE_WAITING_FOR_TENANT};
  case resolved:
    return {morvel::care::v1::TICKET_STATE_RESOLVED};
  case notResolved:
    return {morvel::care::v1::TICKET_STATE_NOT_RESOLVED};
  case all:
    break;
  }
  return {};
}

// Must accept the same states that states() lists, so change both together; for all, that list is
// empty while this accepts every state.
bool StateFilter::matches(TicketState state) const {
  switch (value_) {
  case open:
    return state == morvel::care::v1::TICKET_STATE_NEW ||
           state == morvel::care::v1::TICKET_STATE_ACKNOWLEDGED ||
           state == morvel::care::v1::TICKET_STATE_IN_PROGRESS;
  case waiting:
    return state == morvel::care::v1::TICKET_STATE_WAITING_FOR_TENANT;
  case resolved:
    return state == morvel::care::v1::TICKET_STATE_RESOLVED;
  case notResolved:
    return state == morvel::care::v1::TICKET_STATE_NOT_RESOLVED;
  case all:
    break;
  }
  return true;
}

} // namespace norvale
