/*
 * Issues random bearer tokens and resolves them to callers, keeping only each token's hash in
 * SQLite. A token ends at a fixed expiry or after too long without use, whichever comes first;
 * resolving it pushes back only the second. Account data is joined in at each resolve, so a
 * changed role or right applies from the next call. One mutex serialises the database work of the
 * methods.
 */
#include "token_store.h"

#include "migrations.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace norvale::deskd {

namespace {

constexpr std::size_t kTokenBytes = 32;
// Anything longer than our own tokens is not one of ours; do not even hash it.
constexpr std::size_t kMaxTokenLength = 128;
// Recording use on every call would turn every read into a write; once a minute is plenty.
constexpr std::chrono::seconds kTouchGranularity{60};

} // namespace

TokenStore::TokenStore(const std::filesystem::path &database, TokenPolicy policy)
    : db_(database), policy_(policy) {
  migrate(db_);
}

// The plain token exists only in the returned value and cannot be read back later. Last use starts
// at `now`, so the idle time counts from issue.
IssuedToken TokenStore::issue(const std::string &accountId, bool deskAccess, TimePoint now) {
  const std::string token = toBase64Url(randomBytes(kTokenBytes));
  const TimePoint expires = now + policy_.lifetime;
  std::lock_guard lock(mutex_);
  Statement insert =
      db_.prepare("INSERT INTO tokens (hash, account_id, desk_access, created_at, last_used_at, "
                  "expires_at) VALUES (?, ?, ?, ?, ?, ?)");
  insert.bindBlob(1, hashOf(token))
      .bind(2, accountId)
      .bind(3, std::int64_t{deskAccess})
      .bind(4, toSeconds(now))
      .bind(5, toSeconds(now))
      .bind(6, toSeconds(expires));
  insert.run();
  return {token, expires};
}

std::optional<Caller> TokenStore::resolve(const std::string &token, TimePoint now) {
  if (token.empty() || token.size() > kMaxTokenLength) {
    return std::nullopt;
  }
  const Bytes hash = hashOf(token);
  std::lock_guard lock(mutex_);
  Statement query = db_.prepare(
      "SELECT t.last_used_at, t.expires_at, t.desk_access, a.id, a.username, a.display_name, a.roles, "
      "a.can_change FROM tokens t JOIN accounts a ON a.id = t.account_id WHERE t.hash = ?");
  query.bindBlob(1, hash);
  if (!query.step()) {
    return std::nullopt;
  }
  const std::int64_t lastUsed = query.integer(0);
  const std::int64_t nowSeconds = toSeconds(now);
  // Both limits are exclusive: with an idle timeout of 600 s, a token last used at 1000 still
  // works at 1599 and is deleted at 1600.
  if (nowSeconds >= query.integer(1) || nowSeconds - lastUsed >= policy_.idleTimeout.count()) {
    Statement remove = db_.prepare("DELETE FROM tokens WHERE hash = ?");
    remove.bindBlob(1, hash);
    remove.run();
    return std::nullopt;
  }
  Caller caller;
  caller.tokenHash = hash;
  caller.deskAccess = query.integer(2) != 0;
  caller.accountId = query.text(3);
  caller.username = query.text(4);
  caller.displayName = query.text(5);
  // Parsed without exceptions: malformed JSON gives a value that is no array, so the caller ends
  // up with no roles instead of an error.
  const auto roles = nlohmann::json::parse(query.text(6), nullptr, false);
  if (roles.is_array()) {
    for (const auto &role : roles) {
      if (role.is_string()) {
        caller.roles.push_back(role.get<std::string>());
      }
    }
  }
  caller.canChange = query.integer(7) != 0;
  // A tenth of the idle timeout caps the step, so that short timeouts stay accurate: 300 s gives
  // 30 s, 1800 s gives 60 s. The stored last use may lag by up to this step, ending an idle token
  // that much early.
  const auto granularity = std::min(kTouchGranularity, policy_.idleTimeout / 10);
  if (nowSeconds - lastUsed >= granularity.count()) {
    Statement touch = db_.prepare("UPDATE tokens SET last_used_at = ? WHERE hash = ?");
    touch.bind(1, nowSeconds).bindBlob(2, hash);
    touch.run();
  }
  return caller;
}

// Applies the same limits as resolve() but neither records a use nor deletes the row, so checking
// repeatedly does not keep a token alive.
bool TokenStore::isLive(const Bytes &hash, TimePoint now) {
  std::lock_guard lock(mutex_);
  Statement query =
      db_.prepare("SELECT 1 FROM tokens WHERE hash = ? AND expires_at > ? AND last_used_at > ?");
  const std::int64_t nowSeconds = toSeconds(now);
  query.bindBlob(1, hash).bind(2, nowSeconds).bind(3, nowSeconds - policy_.idleTimeout.count());
  return query.step();
}

// A hash with no row deletes nothing and is not reported.
void TokenStore::revoke(const Bytes &hash) {
  std::lock_guard lock(mutex_);
  Statement remove = db_.prepare("DELETE FROM tokens WHERE hash = ?");
  remove.bindBlob(1, hash);
  remove.run();
}

// The exact opposite of isLive()'s condition. It catches tokens that are never presented again,
// which resolve() would not get to delete.
void TokenStore::purgeExpired(TimePoint now) {
  std::lock_guard lock(mutex_);
  Statement remove = db_.prepare("DELETE FROM tokens WHERE expires_at <= ? OR last_used_at <= ?");
  const std::int64_t nowSeconds = toSeconds(now);
  remove.bind(1, nowSeconds).bind(2, nowSeconds - policy_.idleTimeout.count());
  remove.run();
}

} // namespace norvale::deskd
