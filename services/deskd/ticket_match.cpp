/*
 * Prepares the seven texts a search looks through, in the same order for the single-ticket matcher
 * and for the index, and defines the inbox's order. TicketMatch lower-cases through QString, while
 * searchedText() works on UTF-8 bytes and turns to QString only for non-ASCII text, so both must
 * give the same result. A query has to pass normalisedQuery() before it reaches matches().
 */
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

// Lower-cased as QString lower-cases it. Most texts are ASCII, where that is A to Z alone; only the
// others pay for the round trip through UTF-16, which at start-up is paid for every ticket.
std::string searchedText(std::string_view text) {
  std::string out(text);
  for (char &c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Starts over from `text`, so letters already lowered in `out` do not matter.
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
    }
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

SearchIndex::Texts searchedTexts(const SearchedFields &f) {
  return {searchedText(f.id),        searchedText(f.subject),         searchedText(f.channelName),
          searchedText(f.channelId), std::to_string(f.channelNumber), searchedText(f.tenantName),
          searchedText(f.tenantId)};
}

SearchIndex::Texts searchedTexts(const Ticket &t) {
  return searchedTexts(
      {t.id(), t.subject(), t.channelname(), t.channelid(), t.channelnumber(), t.tenantname(), t.tenantid()});
}

bool TicketMatch::matches(const QString &query) const {
  if (query.isEmpty()) {
    return true;
  }
  // The query must lie within one text: "12" finds channel 312, but words split between subject
  // and tenant name do not match.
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
    // Equal times fall back to the id, compared as text, so T10 comes before T9. Without it two
    // tickets could tie and their order would be left open.
    const auto ao = microsOf(a.openedat()), bo = microsOf(b.openedat());
    return ao != bo ? ao < bo : a.id() < b.id();
  }
  const auto au = microsOf(a.updatedat()), bu = microsOf(b.updatedat());
  return au != bu ? au > bu : a.id() < b.id();
}

} // namespace norvale::deskd
