#pragma once

#include "clock.h"
#include "crypto_util.h"
#include "sqlite_db.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace norvale::deskd {

// How long tokens live. An idle time-out a little longer than a working morning, and an absolute
// expiry of one long shift, after which the user signs in again whatever happened.
struct TokenPolicy {
  std::chrono::seconds idleTimeout{4 * 60 * 60};
  std::chrono::seconds lifetime{12 * 60 * 60};
};

// A token as handed to the client once; only its SHA-256 is kept.
struct IssuedToken {
  std::string token;
  TimePoint expiresAt;
};

// The account behind an accepted token.
struct Caller {
  Bytes tokenHash;
  std::string accountId;
  std::string username;
  std::string displayName;
  std::vector<std::string> roles;
  bool canChange = false;
  // False for tokens of accounts that must first finish their set-up.
  bool deskAccess = false;
};

class TokenStore {
public:
  TokenStore(const std::filesystem::path &database, TokenPolicy policy);

  const TokenPolicy &policy() const { return policy_; }
  IssuedToken issue(const std::string &accountId, bool deskAccess, TimePoint now);
  // The caller of a live token, which counts as use; none for an unknown, idle or expired token.
  std::optional<Caller> resolve(const std::string &token, TimePoint now);
  // Whether the token behind this hash is still live, without counting as use.
  bool isLive(const Bytes &hash, TimePoint now);
  void revoke(const Bytes &hash);
  void purgeExpired(TimePoint now);

  static Bytes hashOf(const std::string &token) { return sha256(token); }

private:
  std::mutex mutex_;
  SqliteDb db_;
  TokenPolicy policy_;
};

} // namespace norvale::deskd
