/*
 * Looks each text up in the installed translations at the time of the call, so a widget that keeps
 * the returned string keeps that language until it asks again. Where no translation matches, the
 * English source text comes back.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// The words of start-up, the sign-in and unreachable screens.
namespace norvale::start_texts {

// Start-up
inline QString damagedCopy() {
  // The context and the English text together are the lookup key: rewording either one loses its
  // translations until the catalogues follow.
  return QCoreApplication::translate(
      "start_texts", "This copy of Norvale is damaged: its server certificate is missing. Install it again.");
}
// Root uses this both as the placeholder's visible text and as its accessible name.
inline QString signingIn() {
  return QCoreApplication::translate("start_texts", "Signing in…");
}

// The unreachable screen
inline QString cannotReachServer() {
  return QCoreApplication::translate("start_texts", "Cannot reach the server");
}
inline QString tryAgain() {
  return QCoreApplication::translate("start_texts", "Try again");
}
inline QString signInAgain() {
  return QCoreApplication::translate("start_texts", "Sign in again");
}

// The sign-in screen
inline QString signInSubtitle() {
  return QCoreApplication::translate("start_texts", "Sign in with your staff account");
}
inline QString userName() {
  return QCoreApplication::translate("start_texts", "User name");
}
inline QString password() {
  return QCoreApplication::translate("start_texts", "Password");
}
inline QString code() {
  return QCoreApplication::translate("start_texts", "Code");
}
inline QString codePlaceholder() {
  return QCoreApplication::translate("start_texts", "123456");
}
inline QString signIn() {
  return QCoreApplication::translate("start_texts", "Sign in");
}
inline QString enterCode() {
  return QCoreApplication::translate("start_texts", "Enter the six-digit code from your authenticator.");
}

} // namespace norvale::start_texts
