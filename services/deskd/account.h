#pragma once

#include "crypto_util.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norvale::deskd {

// A staff account as the identity service keeps it.
struct Account {
  std::string id;
  std::string username;
  std::string displayName;
  std::string passwordHash;
  // Empty when no second factor is enrolled.
  Bytes totpSecret;
  std::vector<std::string> roles;
  bool canChange = false;
  bool mustChangePassword = false;
  // What the demo account is for ("dispatcher", "viewer", "no-role", ...).
  std::string kind;
  std::int64_t createdAt = 0;
  std::int64_t lastSignInAt = 0;
  int failedAttempts = 0;
  std::int64_t lockedUntil = 0;
  // The time step of the last code accepted; only later steps are accepted after it.
  std::int64_t totpLastStep = 0;

  bool needsEnrolment() const { return totpSecret.empty(); }
};

} // namespace norvale::deskd
