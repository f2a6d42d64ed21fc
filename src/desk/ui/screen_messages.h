/*
 * Builds the fixed English words of the inbox, the group overview, the ticket detail and the
 * badges as small inline functions that hold no state. Each call makes its QString from
 * QStringLiteral pieces and does not go through QCoreApplication::translate. Where a number or an
 * age belongs in the text, the function joins it in itself, so callers pass plain values and get a
 * finished phrase. Some labels share the same words but have a function per place, such as the
 * column and the fact for the network, so one can be reworded without touching the other.
 */
#pragma once

#include <QString>

// The words of the inbox, the group overview, the ticket detail and the badges, each in one place.
namespace norvale::screenmessages {

// Badges
inline QString sourceTenant() {
  return QStringLiteral("Tenant");
}
inline QString sourceAutomatic() {
  return QStringLiteral("Automatic");
}
inline QString sourceUnknown() {
  return QStringLiteral("Unknown");
}
// "same fault: 3 networks", under a subject and among the detail's badges.
inline QString sameFault(int networks) {
  return QStringLiteral("same fault: ") + QString::number(networks) + QStringLiteral(" networks");
}

// Inbox
inline QString allNetworks() {
  return QStringLiteral("All networks");
}
inline QString allGroups() {
  return QStringLiteral("All groups");
}
inline QString choose() {
  return QStringLiteral("Choose");
}
inline QString searchTickets() {
  return QStringLiteral("Search tickets");
}
// The counts are written as plain digits without grouping: 50 loaded of 1200 gives "Showing 50 of
// 1200 tickets." The two are not compared here, so the caller must pass them in this order.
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
// The age comes in already worded and is appended as it is: "3 d" gives "open 3 d".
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

// Group overview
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
inline QString loading() {
  return QStringLiteral("Loading…");
}

// Ticket detail
inline QString factNetwork() {
  return QStringLiteral("Network");
}
inline QString factTopic() {
  return QStringLiteral("Topic");
}
inline QString factGroup() {
  return QStringLiteral("Group");
}
inline QString factAssignedTo() {
  return QStringLiteral("Assigned to");
}
inline QString factOpened() {
  return QStringLiteral("Opened");
}
inline QString factUpdated() {
  return QStringLiteral("Updated");
}
inline QString factClosed() {
  return QStringLiteral("Closed");
}
inline QString factIncident() {
  return QStringLiteral("Incident");
}
inline QString notRoutedYet() {
  return QStringLiteral("Not routed yet");
}
// The blanks at both ends belong to the text: it joins what stands before it to a name after it,
// and neither side adds its own.
inline QString openedBy() {
  return QStringLiteral(" by ");
}
// Only a leading blank here, because this form ends the phrase and no name follows.
inline QString openedAutomatically() {
  return QStringLiteral(" by Morvel (automatic)");
}
inline QString resolutionCaption() {
  return QStringLiteral("Resolution (the tenant sees this)");
}
inline QString readOnly() {
  return QStringLiteral("Read only: your role may not change tickets.");
}
inline QString timeline() {
  return QStringLiteral("Timeline");
}
inline QString noEventsYet() {
  return QStringLiteral("No events yet.");
}
inline QString internalMark() {
  return QStringLiteral("Internal, not shown to the tenant");
}
inline QString closeTicket() {
  return QStringLiteral("Close ticket");
}

} // namespace norvale::screenmessages
