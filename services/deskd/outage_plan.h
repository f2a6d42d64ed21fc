#pragma once

#include <chrono>
#include <string_view>

namespace norvale::deskd {

// How hard and how long a simulated outage hits the desk. Both are bounded: at the most, an outage
// adds about a million tickets, as many as the largest demo desk holds.
struct OutagePlan {
  // New tickets per second.
  int rate = 0;
  std::chrono::seconds duration{0};

  static constexpr int kMaxRate = 2000;
  static constexpr std::chrono::seconds kMaxDuration{600};
  static constexpr std::chrono::seconds kDefaultDuration{60};

  long long totalTickets() const { return static_cast<long long>(rate) * duration.count(); }
};

// Reads "RATE[:SECONDS]", e.g. "200" or "200:30"; throws std::invalid_argument with a message for
// the person who typed it.
OutagePlan parseOutagePlan(std::string_view text);

} // namespace norvale::deskd
