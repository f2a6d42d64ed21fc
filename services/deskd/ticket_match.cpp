#include "ticket_match.h"

#include "clock.h"

namespace norvale::deskd {

using morvel::care::v1::Ticket;

TicketMatch::TicketMatch(const Ticket &t)
    : texts_{QString::fromStdString(t.id()).toLower(),
             QString::fromStdString(t.subject()).toLower(),
             QString::fromStdString(t.channelname()).toLower(),
             QString::fromStdString(t.channelid()).toLower(),
             QString::number(t.channelnumber()),
             QString::fromStdString(t.tenantname()).toLower(),
             QString::fromStdString(t.tenantid()).toLower()} {}

SearchIndex::Texts searchedTexts(const Ticket &t) {
  return {QString::fromStdString(t.id()).toLower().toStdString(),
          QString::fromStdString(t.subject()).toLower().toStdString(),
          QString::fromStdString(t.channelname()).toLower().toStdString(),
          QString::fromStdString(t.channelid()).toLower().toStdString(),
          std::to_string(t.channelnumber()),
          QString::fromStdString(t.tenantname()).toLower().toStdString(),
          QString::fromStdString(t.tenantid()).toLower().toStdString()};
}

bool TicketMatch::matches(const QString &query) const {
  if (query.isEmpty()) {
    return true;
  }
  for (const QString &text : texts_) {
    if (text.contains(query)) {
      return true;
    }
  }
  return false;
}

QString TicketMatch::normalisedQuery(const std::string &query) {
  return QString::fromStdString(query).trimmed().toLower();
}

bool inboxBefore(const Ticket &a, const Ticket &b) {
  const bool aNew = a.state() == morvel::care::v1::TICKET_STATE_NEW;
  const bool bNew = b.state() == morvel::care::v1::TICKET_STATE_NEW;
  if (aNew != bNew) {
    return aNew;
  }
  if (aNew) {
    const auto ao = microsOf(a.openedat()), bo = microsOf(b.openedat());
    return ao != bo ? ao < bo : a.id() < b.id();
  }
  const auto au = microsOf(a.updatedat()), bu = microsOf(b.updatedat());
  return au != bu ? au > bu : a.id() < b.id();
}

} // namespace norvale::deskd
