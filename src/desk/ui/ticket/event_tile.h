#pragma once

#include "kit/morvel_framed_box.h"
#include "morvel/care/v1/desk.pb.h"

namespace norvale {

class LongTextView;
class MorvelLabel;
class StateBadge;

// One entry of a ticket's timeline: who and when, the state it moved the ticket to, and its text.
// Internal notes are tinted in the warning colour and say that the tenant does not see them. The
// timeline reuses a tile for another event as it scrolls; the tile keeps no event of its own.
class EventTile : public MorvelFramedBox {
  Q_OBJECT

public:
  explicit EventTile(QWidget *parent = nullptr);

  // Shows another event; the tile is reused while the timeline changes.
  void setEvent(const morvel::care::v1::TicketEvent &event);
  bool isInternal() const { return internal_; }
  // The event's text: its first part when it is long, the whole on request.
  LongTextView *text() const { return text_; }

  // What a screen reader reads for an event, from the event alone (no tile needed): author, time,
  // the state it set, the internal mark and the whole text.
  static QString spokenText(const morvel::care::v1::TicketEvent &event);

private:
  void recolor();

  MorvelLabel *author_;
  MorvelLabel *at_;
  StateBadge *state_;
  MorvelLabel *internalMark_;
  LongTextView *text_;
  bool internal_ = false;
};

} // namespace norvale
