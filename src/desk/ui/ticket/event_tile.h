#pragma once

#include "kit/morvel_framed_box.h"
#include "morvel/care/v1/desk.pb.h"

namespace norvale {

class MorvelLabel;
class MorvelSelectableText;
class StateBadge;

// One entry of a ticket's timeline: who and when, the state it moved the ticket to, and its text.
// Internal notes are tinted in the warning colour and say that the tenant does not see them.
class EventTile : public MorvelFramedBox {
  Q_OBJECT

public:
  explicit EventTile(QWidget *parent = nullptr);

  // Shows another event; the tile is reused while the timeline changes.
  void setEvent(const morvel::care::v1::TicketEvent &event);
  bool isInternal() const { return internal_; }

private:
  void recolor();

  MorvelLabel *author_;
  MorvelLabel *at_;
  StateBadge *state_;
  MorvelLabel *internalMark_;
  MorvelSelectableText *text_;
  bool internal_ = false;
};

} // namespace norvale
