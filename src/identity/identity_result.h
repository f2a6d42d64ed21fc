#pragma once

#include <QString>

#include <chrono>
#include <variant>

namespace norvale {

// Signed in: the token is valid for the desk service.
struct IdentityOk {
  QString token;
  std::chrono::seconds idleTimeout{0};
  // Empty when the account has no display name.
  QString displayName;

  bool operator==(const IdentityOk &) const = default;
};

// The credentials were right, but the account must first set a new password or enrol a second
// factor in Keyvane. The token that came with the answer has already been ended.
struct IdentityRestricted {
  bool operator==(const IdentityRestricted &) const = default;
};

// The service refused the sign-in. secondFactor says the refusal is about the authenticator code.
struct IdentityRefused {
  QString message;
  bool secondFactor = false;

  bool operator==(const IdentityRefused &) const = default;
};

// The service was not reachable in time.
struct IdentityUnavailable {
  bool operator==(const IdentityUnavailable &) const = default;
};

// What IdentitySignIn::login yields; it never fails. Inspect with std::get_if / std::visit.
using IdentityResult = std::variant<IdentityOk, IdentityRestricted, IdentityRefused, IdentityUnavailable>;

} // namespace norvale
