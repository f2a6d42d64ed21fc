#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvale::deskd {

// The desk's own ticket ids are this and a number.
constexpr std::string_view kTicketIdPrefix = "T";
// The same, as the search holds it: lower-cased.
constexpr std::string_view kSearchedTicketIdPrefix = "t";
static_assert(kTicketIdPrefix.size() == 1 && kTicketIdPrefix[0] - 'A' + 'a' == kSearchedTicketIdPrefix[0]);

// The highest number a desk's own id can have: nine digits.
constexpr std::uint32_t kMaxTicketNumber = 999'999'999;

// The number of an id the desk gave: `prefix` and a number written as the desk writes it, with at
// most nine digits and no leading zero, since that would give a second id the same number.
constexpr std::optional<std::uint32_t> ticketNumberOf(std::string_view id,
                                                      std::string_view prefix = kTicketIdPrefix) {
  if (id.size() <= prefix.size() || id.size() > prefix.size() + 9 || !id.starts_with(prefix) ||
      id[prefix.size()] == '0') {
    return std::nullopt;
  }
  std::uint32_t number = 0;
  for (const char c : id.substr(prefix.size())) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return number;
}

} // namespace norvale::deskd

namespace norvale::deskd {

// The id the desk gives the ticket of `number` (1 to kMaxTicketNumber), the one id that
// ticketNumberOf reads that number from.
inline std::string ticketIdOf(std::uint32_t number) {
  // Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on string + string here.
  std::string id(kTicketIdPrefix);
  id.append(std::to_string(number));
  return id;
}

} // namespace norvale::deskd
