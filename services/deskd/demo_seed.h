#pragma once

#include "clock.h"
#include "data_dir.h"

#include <string>
#include <vector>

namespace norvale::deskd {

// One demo account as `seed` and `accounts` show it.
struct DemoAccount {
  std::string username;
  std::string password;
  std::string displayName;
  std::vector<std::string> roles;
  bool canChange = false;
  std::string kind;
  // What a newcomer would use it for.
  std::string purpose;
};

// At least this many tickets, so that the app's first page of 1 000 is cut short.
constexpr int kDemoTicketCount = 1250;

// The largest desk `seed` makes.
constexpr int kMaxDemoTicketCount = 1000000;

// Creates the demo desk of `ticketCount` tickets in an empty data folder; throws when the folder
// already holds one.
std::vector<DemoAccount> seedDemo(const DataDir &dir, TimePoint now, int ticketCount = kDemoTicketCount);
// The demo accounts of a seeded folder.
std::vector<DemoAccount> readDemoAccounts(const DataDir &dir);
std::string demoAccountsJson(const std::vector<DemoAccount> &accounts);
std::string demoAccountsText(const std::vector<DemoAccount> &accounts);

} // namespace norvale::deskd
