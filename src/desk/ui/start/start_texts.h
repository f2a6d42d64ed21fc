#pragma once

#include <QString>

// The words of start-up, the sign-in, unreachable and no-role screens.
namespace norvale::start_texts {

// Start-up
inline QString damagedCopy() {
  return QStringLiteral(
      "This copy of Norvale is damaged: its server certificate is missing. Install it again.");
}
inline QString signingIn() {
  return QStringLiteral("Signing in…");
}

// The unreachable screen
inline QString cannotReachServer() {
  return QStringLiteral("Cannot reach the server");
}
inline QString tryAgain() {
  return QStringLiteral("Try again");
}
inline QString signInAgain() {
  return QStringLiteral("Sign in again");
}

// The sign-in screen
inline QString signInSubtitle() {
  return QStringLiteral("Sign in with your staff account");
}
inline QString userName() {
  return QStringLiteral("User name");
}
inline QString password() {
  return QStringLiteral("Password");
}
inline QString code() {
  return QStringLiteral("Code");
}
inline QString codePlaceholder() {
  return QStringLiteral("123456");
}
inline QString signIn() {
  return QStringLiteral("Sign in");
}
inline QString enterCode() {
  return QStringLiteral("Enter the six-digit code from your authenticator.");
}

// The no-role screen
inline QString noRoleTitle() {
  return QStringLiteral("No Norvale role");
}
inline QString noRoleText() {
  return QStringLiteral(
      "Your account has no Norvale role; ask an identity admin in Keyvane for dispatcher or viewer.");
}

} // namespace norvale::start_texts
