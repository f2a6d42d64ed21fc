#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <QString>

#include <array>

namespace norvale::deskd {

// The lower-cased texts a free-text query searches, kept beside each ticket so a list does not
// lower-case 1 000 tickets per call. Matches as the app's own search does, so a ticket the server
// finds is one the app shows.
class TicketMatch {
public:
  TicketMatch() = default;
  explicit TicketMatch(const morvel::care::v1::Ticket &ticket);

  // `query` must already be trimmed and lower-cased; empty matches everything.
  bool matches(const QString &query) const;

  static QString normalisedQuery(const std::string &query);

private:
  std::array<QString, 7> texts_;
};

// The inbox's order: new tickets first, oldest first; then the most recently changed.
bool inboxBefore(const morvel::care::v1::Ticket &a, const morvel::care::v1::Ticket &b);

} // namespace norvale::deskd
