#pragma once

#include "search_index.h"

#include "morvel/care/v1/desk.pb.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvale::deskd {

// A free-text query matched against one ticket at a time, as the app's own search does, so that a
// ticket the server finds is one the app shows. The desk's search index answers the same question
// for all tickets at once and must always agree with this.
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

// The fields a free-text query searches, as they are held.
struct SearchedFields {
  std::string_view id;
  std::string_view subject;
  std::string_view channelName;
  std::string_view channelId;
  std::int32_t channelNumber = 0;
  std::string_view tenantName;
  std::string_view tenantId;
};

// A text as a free-text query searches it: lower-cased, as UTF-8.
std::string searchedText(std::string_view text);
// The texts a free-text query searches, lower-cased, as UTF-8.
SearchIndex::Texts searchedTexts(const SearchedFields &fields);
SearchIndex::Texts searchedTexts(const morvel::care::v1::Ticket &ticket);

// The inbox's order: new tickets first, oldest first; then the most recently changed.
bool inboxBefore(const morvel::care::v1::Ticket &a, const morvel::care::v1::Ticket &b);

} // namespace norvale::deskd
