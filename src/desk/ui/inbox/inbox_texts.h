/*
 * Builds the inbox's visible words on demand. Each function hands an English source text to Qt's
 * translation lookup under the context "inbox_texts", so the result follows the translators
 * installed at the moment of the call. Nothing is kept here: a widget that holds a returned string
 * has to ask again after a change of language.
 */
#pragma once

#include "platform/ui_locale.h"

#include <QCoreApplication>
#include <QString>

// The words of the inbox.
namespace norvale::inbox_texts {

inline QString changedSinceOpened() {
  return QCoreApplication::translate("inbox_texts", "changed since you last opened it");
}
inline QString allNetworks() {
  return QCoreApplication::translate("inbox_texts", "All networks");
}
inline QString allGroups() {
  return QCoreApplication::translate("inbox_texts", "All groups");
}
inline QString searchTickets() {
  return QCoreApplication::translate("inbox_texts", "Search tickets");
}
// Both counts become text through uiLocale() before they go in, so digits are grouped the user's
// way: with an English locale, 50 and 1200 read "Showing 50 of 1,200 tickets."
inline QString showingCount(qsizetype loaded, int total) {
  return QCoreApplication::translate("inbox_texts", "Showing %1 of %2 tickets.")
      .arg(uiLocale().toString(loaded), uiLocale().toString(total));
}
// The list holds other tickets than exactly the loaded ones (filters, a search, the service's
// matches): it says what each number counts.
inline QString matchingCount(qsizetype listed, qsizetype loaded, int total) {
  // The arguments fill %1, %2 and %3 in this order; a translation may move the markers about but
  // must keep their numbers.
  return QCoreApplication::translate("inbox_texts", "Tickets that match: %1. Loaded: %2 of %3.")
      .arg(uiLocale().toString(listed), uiLocale().toString(loaded), uiLocale().toString(total));
}
inline QString loadingTickets() {
  return QCoreApplication::translate("inbox_texts", "Loading tickets…");
}
inline QString noTicketsLoaded() {
  return QCoreApplication::translate("inbox_texts", "No tickets loaded");
}
inline QString noTicketsHere() {
  return QCoreApplication::translate("inbox_texts", "No tickets here");
}
// The age goes in exactly as given, so the caller has to word and translate it first.
inline QString openAge(const QString &age) {
  return QCoreApplication::translate("inbox_texts", "open %1").arg(age);
}
inline QString columnTicket() {
  return QCoreApplication::translate("inbox_texts", "Ticket");
}
inline QString columnNetwork() {
  return QCoreApplication::translate("inbox_texts", "Network");
}
inline QString columnTopic() {
  return QCoreApplication::translate("inbox_texts", "Topic");
}
inline QString columnSubject() {
  return QCoreApplication::translate("inbox_texts", "Subject");
}
inline QString columnFrom() {
  return QCoreApplication::translate("inbox_texts", "From");
}
inline QString columnState() {
  return QCoreApplication::translate("inbox_texts", "State");
}
inline QString columnGroup() {
  return QCoreApplication::translate("inbox_texts", "Group");
}
inline QString columnUpdated() {
  return QCoreApplication::translate("inbox_texts", "Age / updated");
}

} // namespace norvale::inbox_texts
