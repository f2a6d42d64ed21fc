/*
 * Maps a ticket's source to the words and tone of a badge and changes both together when the
 * source changes. The two mappings are static, so the constructor can pass their results to the
 * base class before this object's own members exist.
 */
#include "desk/ui/ticket/source_badge.h"

#include "desk/ui/ticket/ticket_texts.h"

namespace norvale {

using namespace morvel::care::v1;

SourceBadge::SourceBadge(TicketSource source, QWidget *parent)
    : MorvelBadge(labelOf(source), toneOf(source), parent), source_(source) {}

QString SourceBadge::labelOf(TicketSource source) {
  switch (source) {
  case TICKET_SOURCE_TENANT:
    return ticket_texts::sourceTenant();
  case TICKET_SOURCE_DOCTOR:
    return ticket_texts::sourceAutomatic();
  // Also takes source values this build does not know, which a protobuf enum field can carry.
  default:
    return ticket_texts::sourceUnknown();
  }
}

MorvelTone SourceBadge::toneOf(TicketSource source) {
  return source == TICKET_SOURCE_DOCTOR ? MorvelTone::warning : MorvelTone::neutral;
}

void SourceBadge::setSource(TicketSource source) {
  if (source == source_)
    return;
  source_ = source;
  setLabel(labelOf(source));
  setTone(toneOf(source));
}

} // namespace norvale
