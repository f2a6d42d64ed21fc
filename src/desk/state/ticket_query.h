#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <QString>

#include <string>
#include <string_view>

namespace norvale {

// A free-text inbox search, prepared once and matched against many tickets. The query is trimmed and
// lower-cased; a ticket matches when the lower-case form of its id, subject, channel name, channel
// id, channel number (in decimal, "0" included), tenant name or tenant id contains it. Blanks inside
// the query are part of it.
class TicketQuery {
public:
  explicit TicketQuery(const QString &query);

  bool isEmpty() const { return lower_.isEmpty(); }
  bool matches(const morvel::care::v1::Ticket &ticket) const;

private:
  bool contains(std::string_view text) const;

  QString lower_;
  // The query as lower-case ASCII bytes, when it is all ASCII: then ASCII texts are searched without
  // converting them, which is what keeps a search over many thousand tickets fast.
  std::string ascii_;
  bool isAscii_ = false;
};

} // namespace norvale
