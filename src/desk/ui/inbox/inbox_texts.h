#pragma once

#include <QString>

// The words of the inbox.
namespace norvale::inbox_texts {

inline QString changedSinceOpened() {
  return QStringLiteral("changed since you last opened it");
}
inline QString allNetworks() {
  return QStringLiteral("All networks");
}
inline QString allGroups() {
  return QStringLiteral("All groups");
}
inline QString searchTickets() {
  return QStringLiteral("Search tickets");
}
inline QString showingCount(qsizetype loaded, int total) {
  return QStringLiteral("Showing ") + QString::number(loaded) + QStringLiteral(" of ") +
         QString::number(total) + QStringLiteral(" tickets.");
}
inline QString loadingTickets() {
  return QStringLiteral("Loading tickets…");
}
inline QString noTicketsLoaded() {
  return QStringLiteral("No tickets loaded");
}
inline QString noTicketsHere() {
  return QStringLiteral("No tickets here");
}
inline QString openAge(const QString &age) {
  return QStringLiteral("open ") + age;
}
inline QString columnTicket() {
  return QStringLiteral("Ticket");
}
inline QString columnNetwork() {
  return QStringLiteral("Network");
}
inline QString columnTopic() {
  return QStringLiteral("Topic");
}
inline QString columnSubject() {
  return QStringLiteral("Subject");
}
inline QString columnFrom() {
  return QStringLiteral("From");
}
inline QString columnState() {
  return QStringLiteral("State");
}
inline QString columnGroup() {
  return QStringLiteral("Group");
}
inline QString columnUpdated() {
  return QStringLiteral("Age / updated");
}

} // namespace norvale::inbox_texts
