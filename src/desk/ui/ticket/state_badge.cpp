/*
 * Shows a ticket state as a badge: the words come from stateLabel(), the tone from toneOf(), and
 * setState() replaces both together so that they cannot disagree.
 */
#include "desk/ui/ticket/state_badge.h"

#include "desk/state/rules.h"

namespace norvale {

using namespace morvel::care::v1;

StateBadge::StateBadge(TicketState state, QWidget *parent)
    : MorvelBadge(stateLabel(state), toneOf(state), parent), state_(state) {}

MorvelTone StateBadge::toneOf(TicketState state) {
  switch (state) {
  case TICKET_STATE_NEW:
    return MorvelTone::accent;
  case TICKET_STATE_WAITING_FOR_TENANT:
    return MorvelTone::warning;
  case TICKET_STATE_RESOLVED:
    return MorvelTone::success;
  case TICKET_STATE_NOT_RESOLVED:
    return MorvelTone::danger;
  // Acknowledged, in progress, unspecified and values unknown to this build share the neutral
  // tone.
  default:
    return MorvelTone::neutral;
  }
}

void StateBadge::setState(TicketState state) {
  if (state == state_)
    return;
  state_ = state;
  setLabel(stateLabel(state));
  setTone(toneOf(state));
}

} // namespace norvale
