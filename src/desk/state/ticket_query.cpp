#include "desk/state/ticket_query.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace norvale {

namespace {

bool isAsciiText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

TicketQuery::TicketQuery(const QString &query) : lower_(query.trimmed().toLower()) {
  const QByteArray utf8 = lower_.toUtf8();
  isAscii_ = isAsciiText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  if (isAscii_) {
    ascii_.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
}

bool TicketQuery::contains(std::string_view text) const {
  if (!isAsciiText(text)) {
    // Some non-ASCII characters lower-case to ASCII ones (the Kelvin sign to "k"), so only the full
    // conversion gives the right answer here.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().contains(lower_);
  }
  if (!isAscii_ || ascii_.size() > text.size()) {
    // The lower-case form of ASCII text is ASCII and cannot contain a non-ASCII query.
    return false;
  }
  const auto equalLower = [](char fromText, char fromQuery) { return asciiLower(fromText) == fromQuery; };
  return std::search(text.begin(), text.end(), ascii_.begin(), ascii_.end(), equalLower) != text.end();
}

bool TicketQuery::matches(const morvel::care::v1::Ticket &ticket) const {
  if (isEmpty()) {
    return true;
  }
  std::array<char, 16> number{};
  const auto written = std::to_chars(number.data(), number.data() + number.size(), ticket.channelnumber());
  const std::string_view numberText(number.data(), static_cast<size_t>(written.ptr - number.data()));
  return contains(ticket.id()) || contains(ticket.subject()) || contains(ticket.channelname()) ||
         contains(ticket.channelid()) || contains(numberText) || contains(ticket.tenantname()) ||
         contains(ticket.tenantid());
}

} // namespace norvale
