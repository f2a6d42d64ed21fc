#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <QString>

#include <optional>

namespace norvale {

// The words and order of tickets. Pure functions: no state, no side effects.

QString stateLabel(morvel::care::v1::TicketState state);

// "12 · Sport One" for a numbered channel, the channel's name (or id) alone without a number,
// "Connection", "Other", or empty for a topic this build does not know.
QString topicLabel(const morvel::care::v1::Ticket &ticket);

// Why a change to `state` cannot go out with this resolution text, or none when it can: the two
// closing states need a resolution that the tenant will read.
std::optional<QString> resolutionProblem(morvel::care::v1::TicketState state, const QString &resolution);

// The inbox order as a comparison (negative, zero, positive): new tickets first, the longest waiting
// on top; then all others, the most recently updated on top.
int inboxOrder(const morvel::care::v1::Ticket &a, const morvel::care::v1::Ticket &b);

// Whether the trimmed, lower-cased query is a substring of one of the ticket's searched texts; an
// empty query matches every ticket. For many tickets, prepare the query once with TicketQuery.
bool matchesQuery(const morvel::care::v1::Ticket &ticket, const QString &query);

} // namespace norvale
