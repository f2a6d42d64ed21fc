/*
 * Keeps staff accounts as rows of one SQLite table, together with their sign-in state: failure
 * count, end of lock and last used second-factor step. Lookups and the full listing share
 * select(), which turns rows into Account values. A failed sign-in goes through recordFailure(),
 * which gets the length of the lock from lockDuration(); recordSuccess() clears it again. The
 * store only records a lock, so callers compare lockedUntil with the time themselves. The mutex is
 * not recursive: a method holding it must not call another that locks.
 */
#include "account_store.h"

#include "migrations.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>

namespace norvale::deskd {

namespace {

// select() reads these columns by position, so a column added or moved here needs the same change
// there.
constexpr const char *kColumns =
    "SELECT id, username, display_name, password_hash, totp_secret, roles, can_change, must_change_password, "
    "kind, created_at, last_sign_in_at, failed_attempts, locked_until, totp_last_step FROM accounts ";

// Malformed JSON does not throw here: parsing yields a value that is no array, and the account
// gets no roles.
std::vector<std::string> rolesFrom(const std::string &json) {
  std::vector<std::string> roles;
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_array()) {
    for (const auto &role : parsed) {
      if (role.is_string()) {
        roles.push_back(role.get<std::string>());
      }
    }
  }
  return roles;
}

} // namespace

std::chrono::seconds lockDuration(int failedAttempts) {
  if (failedAttempts < kFreeSignInFailures) {
    return std::chrono::seconds(0);
  }
  // The fifth failure gives 30 s, the sixth 60 s, the ninth 480 s; the tenth would give 960 s and
  // is cut to 900. Limiting the doublings to 16 keeps the shift within int however high the count
  // climbs.
  const int doublings = std::min(failedAttempts - kFreeSignInFailures, 16);
  return std::min(kFirstSignInLock * (1 << doublings), kMaxSignInLock);
}

AccountStore::AccountStore(const std::filesystem::path &database) : db_(database) {
  migrate(db_);
}

// Sign-in times, failures, locks and the last code step are not written, so values set for them in
// the argument are dropped.
void AccountStore::insert(const Account &a) {
  std::lock_guard lock(mutex_);
  Statement insert = db_.prepare(
      "INSERT INTO accounts (id, username, display_name, password_hash, totp_secret, roles, can_change, "
      "must_change_password, kind, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, a.id).bind(2, a.username).bind(3, a.displayName).bind(4, a.passwordHash);
  if (a.totpSecret.empty()) {
    insert.bindNull(5);
  } else {
    insert.bindBlob(5, a.totpSecret);
  }
  insert.bind(6, nlohmann::json(a.roles).dump())
      .bind(7, std::int64_t{a.canChange})
      .bind(8, std::int64_t{a.mustChangePassword})
      .bind(9, a.kind)
      .bind(10, a.createdAt);
  insert.run();
}

std::vector<Account> AccountStore::select(const char *where, const std::string &value) {
  std::lock_guard lock(mutex_);
  Statement query = db_.prepare((std::string(kColumns) + where).c_str());
  // An empty value binds nothing, as all() has no placeholder. In a lookup the placeholder then
  // stays NULL, which equals no row, so an empty name or id finds nothing.
  if (!value.empty()) {
    query.bind(1, value);
  }
  std::vector<Account> out;
  while (query.step()) {
    Account a;
    a.id = query.text(0);
    a.username = query.text(1);
    a.displayName = query.text(2);
    a.passwordHash = query.text(3);
    a.totpSecret = query.isNull(4) ? Bytes() : query.blob(4);
    a.roles = rolesFrom(query.text(5));
    a.canChange = query.integer(6) != 0;
    a.mustChangePassword = query.integer(7) != 0;
    a.kind = query.text(8);
    a.createdAt = query.integer(9);
    a.lastSignInAt = query.integer(10);
    a.failedAttempts = static_cast<int>(query.integer(11));
    a.lockedUntil = query.integer(12);
    a.totpLastStep = query.integer(13);
    out.push_back(std::move(a));
  }
  return out;
}

std::optional<Account> AccountStore::findByUsername(const std::string &username) {
  auto found = select("WHERE username = ?", username);
  return found.empty() ? std::nullopt : std::optional<Account>(std::move(found.front()));
}

std::optional<Account> AccountStore::findById(const std::string &id) {
  auto found = select("WHERE id = ?", id);
  return found.empty() ? std::nullopt : std::optional<Account>(std::move(found.front()));
}

std::vector<Account> AccountStore::all() {
  return select("ORDER BY created_at, username", std::string());
}

void AccountStore::recordFailure(const std::string &id, TimePoint now) {
  std::lock_guard lock(mutex_);
  // The new count depends on the one read, so both statements belong to one transaction.
  Transaction transaction(db_);
  Statement read = db_.prepare("SELECT failed_attempts FROM accounts WHERE id = ?");
  read.bind(1, id);
  if (!read.step()) {
    return;
  }
  const int failures = static_cast<int>(read.integer(0)) + 1;
  const auto lock_for = lockDuration(failures);
  Statement write = db_.prepare("UPDATE accounts SET failed_attempts = ?, locked_until = ? WHERE id = ?");
  // A fifth failure at second 1000 stores 1030; earlier failures store 0, meaning no lock.
  write.bind(1, std::int64_t{failures})
      .bind(2, lock_for.count() > 0 ? toSeconds(now + lock_for) : std::int64_t{0})
      .bind(3, id);
  write.run();
  transaction.commit();
}

bool AccountStore::claimTotpStep(const std::string &id, std::int64_t step) {
  std::lock_guard lock(mutex_);
  // One statement decides, so of two sign-ins with the same code, also in parallel or from two
  // processes, exactly one finds the step unclaimed.
  Statement claim = db_.prepare("UPDATE accounts SET totp_last_step = ? WHERE id = ? AND totp_last_step < ?");
  claim.bind(1, step).bind(2, id).bind(3, step);
  claim.run();
  // The change count belongs to the connection's latest statement, so the mutex must still be held
  // here. An unknown id also changes no row and gives false.
  return sqlite3_changes(db_.handle()) == 1;
}

// Leaves totp_last_step alone, so a used code stays used after the sign-in.
void AccountStore::recordSuccess(const std::string &id, TimePoint now) {
  std::lock_guard lock(mutex_);
  Statement write = db_.prepare(
      "UPDATE accounts SET failed_attempts = 0, locked_until = 0, last_sign_in_at = ? WHERE id = ?");
  write.bind(1, toSeconds(now)).bind(2, id);
  write.run();
}

} // namespace norvale::deskd
