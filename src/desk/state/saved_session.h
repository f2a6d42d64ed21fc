#pragma once

#include <QString>

namespace norvale {

// The last successful sign-in, kept across launches so the next start can go straight to the desk.
struct SavedSession {
  // The name under which the user was shown at the desk when the session was saved.
  QString username;
  // The identity service's bearer token.
  QString token;
  // The token came from the identity service; every record this app writes says so.
  bool identity = true;
  // The name the user signed in with, which the sign-in form offers again; the desk's name for the
  // user ("Dana Whitfield") is no name to sign in with. Empty in records written before it was kept.
  QString signInName = {};

  bool operator==(const SavedSession &) const = default;
};

} // namespace norvale
