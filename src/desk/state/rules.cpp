/*
 * Turns ticket states and topics into display text, checks the resolution text of a closing
 * change, and compares tickets for the inbox. The functions keep no state and can be called in any
 * order. The order given by inboxOrder() follows the same state and time rules as InboxPlace, so a
 * change to one has to be made in both.
 */
#include "desk/state/rules.h"

#include "desk/state/desk_texts.h"
#include "desk/state/ticket_query.h"
#include "desk/state/timestamps.h"

namespace norvale {

using morvel::care::v1::Ticket;
using morvel::care::v1::TicketState;

QString stateLabel(TicketState state) {
  switch (state) {
  case morvel::care::v1::TICKET_STATE_NEW:
    return desk_texts::stateNew();
  case morvel::care::v1::TICKET_STATE_ACKNOWLEDGED:
    return desk_texts::stateAcknowledged();
  case morvel::care::v1::TICKET_STATE_IN_PROGRESS:
    return desk_texts::stateInProgress();
  case morvel::care::v1::TICKET_STATE_WAITING_FOR_TENANT:
    return desk_texts::stateWaitingForTenant();
  case morvel::care::v1::TICKET_STATE_RESOLVED:
    return desk_texts::stateResolved();
  case morvel::care::v1::TICKET_STATE_NOT_RESOLVED:
    return desk_texts::stateNotResolved();
  default:
    // Reached by the unspecified state and by numbers a newer service may send, which protobuf
    // hands on as they are.
    return desk_texts::stateUnknown();
  }
}

QString topicLabel(const Ticket &ticket) {
  switch (ticket.topic()) {
  case morvel::care::v1::TICKET_TOPIC_CHANNEL: {
    const QString name =
        QString::fromStdString(ticket.channelname().empty() ? ticket.channelid() : ticket.channelname());
    // Numbers start at 1; 0, which protobuf also gives for a number that was not set, shows the
    // name alone.
    if (ticket.channelnumber() < 1) {
      return name;
    }
    return QString::number(ticket.channelnumber()) + QStringLiteral(" \u00B7 ") + name;
  }
  case morvel::care::v1::TICKET_TOPIC_CONNECTION:
    return desk_texts::topicConnection();
  case morvel::care::v1::TICKET_TOPIC_OTHER:
    return desk_texts::topicOther();
  default:
    return {};
  }
}

std::optional<QString> resolutionProblem(TicketState state, const QString &resolution) {
  if (state != morvel::care::v1::TICKET_STATE_RESOLVED &&
      state != morvel::care::v1::TICKET_STATE_NOT_RESOLVED) {
    return std::nullopt;
  }
  // Text of spaces or line breaks alone counts as no resolution.
  if (!resolution.trimmed().isEmpty()) {
    return std::nullopt;
  }
  if (state == morvel::care::v1::TICKET_STATE_RESOLVED) {
    return desk_texts::writeHowResolved();
  }
  return desk_texts::writeWhyNotResolved();
}

namespace {

int compareInstants(qint64 a, qint64 b) {
  // Compared rather than subtracted, since a difference of two 64-bit times need not fit the int
  // result.
  return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int inboxOrder(const Ticket &a, const Ticket &b) {
  const bool aNew = a.state() == morvel::care::v1::TICKET_STATE_NEW;
  const bool bNew = b.state() == morvel::care::v1::TICKET_STATE_NEW;
  if (aNew != bNew) {
    return aNew ? -1 : 1;
  }
  // Both tickets are on the same side here, so testing one is enough.
  if (aNew) {
    return compareInstants(timestampMicros(a.openedat()), timestampMicros(b.openedat()));
  }
  // The arguments are swapped to put the later update first: for a at 200 and b at 100 this
  // compares 100 with 200 and gives -1. Equal times give 0, where InboxPlace goes on to compare
  // ids.
  return compareInstants(timestampMicros(b.updatedat()), timestampMicros(a.updatedat()));
}

bool matchesQuery(const Ticket &ticket, const QString &query) {
  return TicketQuery(query).matches(ticket);
}

} // namespace norvale
