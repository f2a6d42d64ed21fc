#pragma once

#include "platform/ui_locale.h"

#include <QCoreApplication>
#include <QString>

namespace norvale::desk_texts {

// The store's own words for refused changes; everything else it shows is the service's message.
inline QString openTicketFirst() {
  return QCoreApplication::translate("desk_texts", "Open a ticket first.");
}
inline QString waitForLastChange() {
  return QCoreApplication::translate("desk_texts", "Wait for the last change to finish.");
}
inline QString changedMeanwhile() {
  return QCoreApplication::translate("desk_texts",
                                     "Someone else changed this ticket while you were working. It has been "
                                     "reloaded; check it and try again.");
}
inline QString mayNotChange() {
  return QCoreApplication::translate(
      "desk_texts", "Your account may read tickets but not change them (the dispatcher role is needed).");
}
inline QString chooseGroup() {
  return QCoreApplication::translate("desk_texts", "Choose the group to route to.");
}
inline QString writeNoteFirst() {
  return QCoreApplication::translate("desk_texts", "Write the note first.");
}
inline QString notRouted() {
  return QCoreApplication::translate("desk_texts", "Not routed");
}
inline QString writeHowResolved() {
  return QCoreApplication::translate("desk_texts", "Write how it was resolved; the tenant will read it.");
}
inline QString writeWhyNotResolved() {
  return QCoreApplication::translate("desk_texts",
                                     "Write why it could not be resolved; the tenant will read it.");
}

// A ticket's states and topics.
inline QString stateNew() {
  return QCoreApplication::translate("desk_texts", "New");
}
inline QString stateAcknowledged() {
  return QCoreApplication::translate("desk_texts", "Acknowledged");
}
inline QString stateInProgress() {
  return QCoreApplication::translate("desk_texts", "In progress");
}
inline QString stateWaitingForTenant() {
  return QCoreApplication::translate("desk_texts", "Waiting for tenant");
}
inline QString stateResolved() {
  return QCoreApplication::translate("desk_texts", "Resolved");
}
inline QString stateNotResolved() {
  return QCoreApplication::translate("desk_texts", "Not resolved");
}
inline QString stateUnknown() {
  return QCoreApplication::translate("desk_texts", "Unknown");
}
inline QString topicConnection() {
  return QCoreApplication::translate("desk_texts", "Connection");
}
inline QString topicOther() {
  return QCoreApplication::translate("desk_texts", "Other");
}

// The state filters of the inbox and the group overview.
inline QString filterOpen() {
  return QCoreApplication::translate("desk_texts", "Open");
}
inline QString filterAll() {
  return QCoreApplication::translate("desk_texts", "All");
}

// The short ages of the inbox ("5 min", "2 h 5 min", "3 d") and the detail's date.
inline QString ageNow() {
  return QCoreApplication::translate("desk_texts", "now");
}
inline QString ageMinutes(qint64 minutes) {
  return QCoreApplication::translate("desk_texts", "%1 min").arg(uiLocale().toString(minutes));
}
inline QString ageHoursMinutes(qint64 hours, qint64 minutes) {
  return QCoreApplication::translate("desk_texts", "%1 h %2 min")
      .arg(uiLocale().toString(hours), uiLocale().toString(minutes));
}
inline QString ageDays(qint64 days) {
  return QCoreApplication::translate("desk_texts", "%1 d").arg(uiLocale().toString(days));
}
// A QDateTime pattern: "5 Mar 2026 09:07" in English; each language writes its own order. Marked as
// a pattern, so that no made-up language turns its letters into others.
inline constexpr const char *kPatternNote = "QDateTime pattern";
inline QString dateTimePattern() {
  // (lupdate reads only a literal: it is kPatternNote's)
  return QCoreApplication::translate("desk_texts", "d MMM yyyy HH:mm", "QDateTime pattern");
}

// The session's words.
inline QString noRole() {
  return QCoreApplication::translate("desk_texts",
                                     "Your Keyvane account has no Norvale role yet. Ask an identity admin in "
                                     "Keyvane for dispatcher or viewer.");
}
inline QString restricted() {
  return QCoreApplication::translate(
      "desk_texts",
      "Finish your first sign-in in Keyvane (new password and second factor), then sign in here.");
}
inline QString identityUnavailable() {
  return QCoreApplication::translate("desk_texts", "Cannot reach Keyvane.");
}
inline QString sessionEnded() {
  return QCoreApplication::translate("desk_texts", "Your session ended. Sign in again.");
}

} // namespace norvale::desk_texts
