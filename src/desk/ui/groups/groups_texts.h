#pragma once

#include <QCoreApplication>
#include <QString>

// The words of the group overview.
namespace norvale::groups_texts {

inline QString clickANumber() {
  return QCoreApplication::translate("groups_texts", "Click a number to open those tickets in the inbox.");
}
inline QString countOpen() {
  return QCoreApplication::translate("groups_texts", "Open");
}
inline QString countWaiting() {
  return QCoreApplication::translate("groups_texts", "Waiting");
}
inline QString countResolved() {
  return QCoreApplication::translate("groups_texts", "Resolved");
}
inline QString countNotResolved() {
  return QCoreApplication::translate("groups_texts", "Not resolved");
}
inline QString countAll() {
  return QCoreApplication::translate("groups_texts", "All");
}

// What a screen reader says of a count: "Waiting, group Field team: 3"; the unrouted row has no
// group of its own: "Open, Not routed: 3".
inline QString spokenGroupCount(const QString &column, const QString &group, int count) {
  return QCoreApplication::translate("groups_texts", "%1, group %2: %3")
      .arg(column, group, QString::number(count));
}
inline QString spokenRowCount(const QString &column, const QString &row, int count) {
  return QCoreApplication::translate("groups_texts", "%1, %2: %3").arg(column, row, QString::number(count));
}

} // namespace norvale::groups_texts
