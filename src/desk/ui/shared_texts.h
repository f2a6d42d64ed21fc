#pragma once

#include <QString>

// The words that more than one room of the desk shows.
namespace norvale::shared_texts {

inline QString appName() {
  return QStringLiteral("Norvale");
}
inline QString signOut() {
  return QStringLiteral("Sign out");
}
inline QString choose() {
  return QStringLiteral("Choose");
}
inline QString loading() {
  return QStringLiteral("Loading…");
}
// The two sections, in the sidebar and as their screens' titles.
inline QString inbox() {
  return QStringLiteral("Inbox");
}
inline QString byGroup() {
  return QStringLiteral("By group");
}

} // namespace norvale::shared_texts
