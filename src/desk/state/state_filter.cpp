#include "desk/state/state_filter.h"

namespace norvale {

using morvel::care::v1::TicketState;

QList<StateFilter> StateFilter::values() {
  return {StateFilter::open, StateFilter::waiting, StateFilter::resolved, StateFilter::notResolved,
          StateFilter::all};
}

QString StateFilter::label() const {
  switch (value_) {
  case open:
    return QStringLiteral("Open");
  case waiting:
    return QStringLiteral("Waiting for tenant");
  case resolved:
    return QStringLiteral("Resolved");
  case notResolved:
    return QStringLiteral("Not resolved");
  case all:
    break;
  }
  return QStringLiteral("All");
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
