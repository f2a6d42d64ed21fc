#pragma once

#include "account.h"
#include "clock.h"
#include "sqlite_db.h"

#include <mutex>
#include <optional>

namespace norvale::deskd {

// Failed sign-ins an account may have before it is locked.
constexpr int kFreeSignInFailures = 5;
// The first lock; each further failure doubles it, up to kMaxSignInLock.
constexpr std::chrono::seconds kFirstSignInLock{30};
constexpr std::chrono::seconds kMaxSignInLock{15 * 60};

class AccountStore {
public:
  explicit AccountStore(const std::filesystem::path &database);

  void insert(const Account &account);
  std::optional<Account> findByUsername(const std::string &username);
  std::optional<Account> findById(const std::string &id);
  std::vector<Account> all();

  // Counts a failed sign-in and locks the account once it has had kFreeSignInFailures.
  void recordFailure(const std::string &id, TimePoint now);
  void recordSuccess(const std::string &id, TimePoint now);
  // Marks the second-factor code of this time step as used; false when this or a later step was
  // used already, which makes the code a replay.
  bool claimTotpStep(const std::string &id, std::int64_t step);

private:
  std::vector<Account> select(const char *where, const std::string &value);

  std::mutex mutex_;
  SqliteDb db_;
};

// How long an account with this many consecutive failures stays locked (zero: not locked).
std::chrono::seconds lockDuration(int failedAttempts);

} // namespace norvale::deskd
