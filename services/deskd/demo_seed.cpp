/*
 * Fills an empty data folder with a demo desk and its sign-in accounts, and reads those accounts
 * back later. seedDemo prepares the database, streams tickets from DemoDeskMaker into it, inserts
 * the accounts with hashed passwords and last writes the plain passwords to a private credentials
 * file. readDemoAccounts loads that file and takes each purpose from the built-in plans, matched
 * by user name. The two formatting functions turn the same list into JSON for the file or into
 * text for people.
 */
#include "demo_seed.h"

#include "account_store.h"
#include "demo_desk.h"
#include "migrations.h"
#include "password_hash.h"
#include "ticket_repository.h"
#include "totp.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>

namespace norvale::deskd {

namespace {

constexpr std::size_t kDemoPasswordLength = 16;

// The fixed part of a demo account. Passwords and second-factor secrets are not part of it,
// because seedDemo makes them afresh for each folder.
struct AccountPlan {
  const char *username;
  const char *displayName;
  std::vector<std::string> roles;
  bool canChange;
  bool mustChangePassword;
  bool enrolled;
  const char *kind;
  const char *purpose;
};

// Each entry stands for a different situation at sign-in or in permissions. The user name links a
// plan to accounts saved earlier: after a rename, readDemoAccounts would leave the purpose of the
// old name empty.
std::vector<AccountPlan> plans() {
  return {
      {"dana",
       "Dana Whitfield",
       {"dispatcher"},
       true,
       false,
       true,
       "dispatcher",
       "dispatcher: reads and changes tickets"},
      {"lee",
       "Lee Okafor",
       {"dispatcher", "lead"},
       true,
       false,
       true,
       "dispatcher",
       "dispatcher and lead: reads and changes tickets"},
      {"vic",
       "Vic Laurent",
       {"viewer"},
       false,
       false,
       true,
       "viewer",
       "viewer: reads tickets, may not change them"},
      {"nora", "Nora Stein", {}, false, false, true, "no-role", "signs in, but has no desk role"},
      {"max",
       "Max Brenner",
       {"dispatcher"},
       true,
       true,
       true,
       "must-change-password",
       "must set a new password before working"},
      {"enzo",
       "Enzo Ricci",
       {"dispatcher"},
       true,
       false,
       false,
       "needs-enrolment",
       "must enrol a second factor before working (no code needed)"},
  };
}

// O_EXCL makes the call fail when the file exists, so earlier credentials are not overwritten.
// Failures are thrown, and a failed write can leave a partial file behind.
void writePrivateFile(const std::filesystem::path &file, const std::string &content) {
  // Created owner-only from the start, so the passwords are never readable by others, not even briefly.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error("cannot create " + file.string());
  }
  std::size_t written = 0;
  while (written < content.size()) {
    // write() may take fewer bytes than asked. If 600 of 1000 are taken, the next round offers the
    // remaining 400 from offset 600.
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    // Zero counts as a failure too; otherwise a write that makes no progress would loop for ever.
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + file.string());
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

} // namespace

std::vector<DemoAccount> seedDemo(const DataDir &dir, TimePoint now, int ticketCount) {
  dir.create();
  if (dir.isSeeded()) {
    throw std::runtime_error("the data folder already holds a demo desk");
  }
  {
    // The inner block destroys this connection before AccountStore opens the same database.
    SqliteDb db(dir.database());
    migrate(db);
    // Adds both counts, so a single row in either table is enough to refuse. The tables must exist
    // for this query, hence the migration first.
    Statement count = db.prepare("SELECT (SELECT COUNT(*) FROM accounts) + (SELECT COUNT(*) FROM tickets)");
    if (count.step() && count.integer(0) > 0) {
      throw std::runtime_error("the data folder already holds data");
    }
    DemoDeskMaker maker(toMicros(now));
    int made = 0;
    // Hands over one ticket per call, so the desk is never held here as a whole. For a count of 2
    // the callback returns true, true and then false. The count must not be negative, or the
    // equality test would not be met.
    TicketRepository::insertAll(db, maker.groups(), [&](morvel::care::v1::Ticket &ticket) {
      if (made == ticketCount) {
        return false;
      }
      ticket = maker.next();
      ++made;
      return true;
    });
  }

  AccountStore store(dir.database());
  std::vector<DemoAccount> demo;
  // Futures from std::async wait in their destructor, so if something below throws, the function
  // still waits for the running hashes before it leaves.
  std::vector<std::future<std::string>> hashes;
  for (const AccountPlan &plan : plans()) {
    DemoAccount account{plan.username,    randomPassword(kDemoPasswordLength),
                        plan.displayName, plan.roles,
                        plan.canChange,   plan.kind,
                        plan.purpose};
    // Each hash is deliberately slow; hash them side by side.
    hashes.push_back(
        std::async(std::launch::async, [password = account.password] { return hashPassword(password); }));
    // The hashing task holds its own copy of the password, so the account can be moved while the
    // task is still running.
    demo.push_back(std::move(account));
  }
  // plans() returns the same order each time, so index i means the same account in demo, hashes
  // and all.
  const auto all = plans();
  for (std::size_t i = 0; i < demo.size(); ++i) {
    Account account;
    account.id = "acc-" + demo[i].username;
    account.username = demo[i].username;
    account.displayName = demo[i].displayName;
    // Waits for this hash if it isn't ready, and throws here whatever hashPassword threw in its
    // thread.
    account.passwordHash = hashes[i].get();
    // An account that is not enrolled gets an empty secret; its owner has to set up the second
    // factor first.
    account.totpSecret = all[i].enrolled ? newTotpSecret() : Bytes();
    account.roles = demo[i].roles;
    account.canChange = demo[i].canChange;
    account.mustChangePassword = all[i].mustChangePassword;
    account.kind = demo[i].kind;
    account.createdAt = toSeconds(now);
    store.insert(account);
  }
  // Comes last, so the file appears only after all accounts are stored. It holds the passwords in
  // plain form, whereas the database receives their hashes.
  writePrivateFile(dir.demoCredentials(), demoAccountsJson(demo));
  return demo;
}

std::vector<DemoAccount> readDemoAccounts(const DataDir &dir) {
  std::ifstream in(dir.demoCredentials());
  if (!in) {
    throw std::runtime_error("the data folder holds no demo desk; run `norvale-deskd seed` first");
  }
  // The false turns off parse exceptions: broken text gives a discarded value, which is no array
  // and so ends in the same error as JSON of the wrong shape.
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_array()) {
    throw std::runtime_error("the demo account file is damaged");
  }
  std::vector<DemoAccount> out;
  const auto purposes = plans();
  for (const auto &item : json) {
    DemoAccount account;
    // value() falls back to the default when a key is missing. A key of the wrong type, or an item
    // that is no object, makes it throw instead.
    account.username = item.value("username", "");
    account.password = item.value("password", "");
    account.displayName = item.value("displayName", "");
    account.roles = item.value("roles", std::vector<std::string>());
    account.canChange = item.value("canChange", false);
    account.kind = item.value("kind", "");
    for (const AccountPlan &plan : purposes) {
      if (account.username == plan.username) {
        account.purpose = plan.purpose;
      }
    }
    out.push_back(std::move(account));
  }
  return out;
}

// Leaves out the purpose, since readDemoAccounts takes it from the plans. An empty list gives
// "[]".
std::string demoAccountsJson(const std::vector<DemoAccount> &accounts) {
  nlohmann::json out = nlohmann::json::array();
  for (const DemoAccount &a : accounts) {
    out.push_back({{"username", a.username},
                   {"password", a.password},
                   {"displayName", a.displayName},
                   {"roles", a.roles},
                   {"canChange", a.canChange},
                   {"kind", a.kind}});
  }
  return out.dump();
}

std::string demoAccountsText(const std::vector<DemoAccount> &accounts) {
  std::ostringstream out;
  out << "Demo accounts (user name, password, what it is for):\n";
  for (const DemoAccount &a : accounts) {
    // Pads user names to six characters: "vic" gets three spaces, "dana" two. The size test comes
    // first because 6 minus a longer unsigned length would wrap round to a huge number.
    out << "  " << a.username << std::string(a.username.size() < 6 ? 6 - a.username.size() : 0, ' ') << "  "
        << a.password << "  " << a.displayName << ", " << a.purpose << "\n";
  }
  return out.str();
}

} // namespace norvale::deskd
