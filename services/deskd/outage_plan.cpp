/*
 * Turns what a person typed into an OutagePlan within the plan's limits, or throws with a text
 * that names the allowed range.
 */
#include "outage_plan.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

namespace norvale::deskd {

namespace {

// The whole text as a number from `low` to `high`; none for anything else (signs, blanks, fractions).
std::optional<long long> wholeNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit and reports no error, so "30s" is
  // caught only by comparing `end` with the end of the text. "-5" does parse and fails the `low`
  // check.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}

} // namespace

OutagePlan parseOutagePlan(std::string_view text) {
  const std::size_t colon = text.find(':');
  // Without a colon, `colon` is npos and substr takes the whole text.
  const std::string_view rateText = text.substr(0, colon);
  const auto rate = wholeNumber(rateText, 1, OutagePlan::kMaxRate);
  if (!rate) {
    throw std::invalid_argument("RATE takes a whole number of new tickets per second from 1 to " +
                                std::to_string(OutagePlan::kMaxRate));
  }
  OutagePlan plan{.rate = static_cast<int>(*rate), .duration = OutagePlan::kDefaultDuration};
  // "200:" does not fall back to the default duration: the colon is there, so the empty seconds
  // are refused.
  if (colon != std::string_view::npos) {
    const auto seconds = wholeNumber(text.substr(colon + 1), 1, OutagePlan::kMaxDuration.count());
    if (!seconds) {
      throw std::invalid_argument("SECONDS takes a whole number of seconds from 1 to " +
                                  std::to_string(OutagePlan::kMaxDuration.count()) + " (" +
                                  std::to_string(OutagePlan::kDefaultDuration.count()) + " when left out)");
    }
    plan.duration = std::chrono::seconds(*seconds);
  }
  return plan;
}

} // namespace norvale::deskd
