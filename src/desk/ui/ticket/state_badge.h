#pragma once

#include "kit/morvel_badge.h"
#include "morvel/care/v1/desk.pb.h"

namespace norvale {

// A ticket state in the same words and colours wherever it appears: inbox rows, the detail's
// header, timeline entries that record a state change.
class StateBadge : public MorvelBadge {
  Q_OBJECT

public:
  explicit StateBadge(morvel::care::v1::TicketState state = morvel::care::v1::TICKET_STATE_UNSPECIFIED,
                      QWidget *parent = nullptr);

  static MorvelTone toneOf(morvel::care::v1::TicketState state);

  morvel::care::v1::TicketState state() const { return state_; }
  void setState(morvel::care::v1::TicketState state);

private:
  morvel::care::v1::TicketState state_;
};

} // namespace norvale
