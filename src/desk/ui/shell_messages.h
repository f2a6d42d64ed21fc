/*
 * Supplies fixed English wording as inline functions that each return a QStringLiteral. The
 * functions keep no state and can be called in any order. Nothing here passes through
 * QCoreApplication::translate, unlike the functions in norvale::shell_texts, so an installed
 * translator has no effect on these words. Several texts exist in both places with the same
 * wording, and a change to one does not reach the other.
 */
#pragma once

#include <QString>

// The words of the app's frame: start-up, sign-in, the shell and the menu bar.
namespace norvale::shellmessages {

// QStringLiteral lays the characters out at compile time, so a call does not copy them to the
// heap.
inline QString appName() {
  return QStringLiteral("Norvale");
}

// Start-up
inline QString damagedCopy() {
  return QStringLiteral(
      "This copy of Norvale is damaged: its server certificate is missing. Install it again.");
}
inline QString signingIn() {
  // The ellipsis is a single non-ASCII character, so the source has to be read as UTF-8 for it to
  // come out right.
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
// Six digits, the same length that enterCode asks for.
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
inline QString signOut() {
  return QStringLiteral("Sign out");
}

// The shell
inline QString inbox() {
  return QStringLiteral("Inbox");
}
inline QString byGroup() {
  return QStringLiteral("By group");
}
inline QString livePaused() {
  return QStringLiteral("Live updates paused. Reconnecting; what is shown may be out of date.");
}
// Ends in a colon and a space so that the reason can be appended directly. The shell_texts
// function of the same name takes the error as an argument instead.
inline QString cannotLoadTickets() {
  return QStringLiteral("Cannot load tickets: ");
}
inline QString live() {
  return QStringLiteral("Live");
}
inline QString offline() {
  return QStringLiteral("Offline");
}
inline QString reconnecting() {
  return QStringLiteral("Reconnecting");
}
inline QString connecting() {
  return QStringLiteral("Connecting");
}
inline QString viewerReadOnly() {
  return QStringLiteral("Viewer (read only)");
}

// The menu bar
inline QString editMenu() {
  return QStringLiteral("Edit");
}
inline QString viewMenu() {
  return QStringLiteral("View");
}
inline QString windowMenu() {
  return QStringLiteral("Window");
}
inline QString aboutItem() {
  return QStringLiteral("About Norvale");
}
// Capitalised as a menu title, whereas signOut has "Sign out"; the two are not interchangeable.
inline QString signOutItem() {
  return QStringLiteral("Sign Out");
}
inline QString quitItem() {
  return QStringLiteral("Quit Norvale");
}
inline QString findItem() {
  return QStringLiteral("Find");
}
// Hiding and showing have a text each, so the caller picks by the sidebar's present state.
inline QString hideSidebar() {
  return QStringLiteral("Hide Sidebar");
}
inline QString showSidebar() {
  return QStringLiteral("Show Sidebar");
}
inline QString reload() {
  return QStringLiteral("Reload");
}
// One text for both directions, unlike the sidebar's pair.
inline QString fullScreen() {
  return QStringLiteral("Full Screen");
}
inline QString minimize() {
  return QStringLiteral("Minimize");
}
inline QString zoom() {
  return QStringLiteral("Zoom");
}
inline QString bringAllToFront() {
  return QStringLiteral("Bring All to Front");
}

} // namespace norvale::shellmessages
