#pragma once

#include <QCoreApplication>
#include <QString>

// The words that more than one room of the desk shows.
namespace norvale::shared_texts {

inline QString appName() {
  return QCoreApplication::translate("shared_texts", "Norvale");
}
inline QString signOut() {
  return QCoreApplication::translate("shared_texts", "Sign out");
}
inline QString choose() {
  return QCoreApplication::translate("shared_texts", "Choose");
}
inline QString loading() {
  return QCoreApplication::translate("shared_texts", "Loading…");
}
// The two sections, in the sidebar and as their screens' titles.
inline QString inbox() {
  return QCoreApplication::translate("shared_texts", "Inbox");
}
inline QString byGroup() {
  return QCoreApplication::translate("shared_texts", "By group");
}

} // namespace norvale::shared_texts
