#pragma once

#include <QString>

// The words of the group overview.
namespace norvale::groups_texts {

inline QString clickANumber() {
  return QStringLiteral("Click a number to open those tickets in the inbox.");
}
inline QString countOpen() {
  return QStringLiteral("Open");
}
inline QString countWaiting() {
  return QStringLiteral("Waiting");
}
inline QString countResolved() {
  return QStringLiteral("Resolved");
}
inline QString countNotResolved() {
  return QStringLiteral("Not resolved");
}
inline QString countAll() {
  return QStringLiteral("All");
}

} // namespace norvale::groups_texts
