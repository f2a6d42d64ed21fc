/*
 * Supplies the fixed wording of the ticket UI, one function for each text, translated at the
 * moment of the call. The English literal is both the fallback and the key into the catalogue,
 * together with the context "ticket_texts", so a reworded literal finds no translation until the
 * catalogues carry it too. Values are put in after the lookup, which lets a translation move its
 * markers. A string that was already fetched does not change when a translator is installed later;
 * the caller has to ask again.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// The words of a ticket: its badges, the detail, the action bar and its two sheets.
// (The store's refusals are its own, in desk/state/desk_texts.h.)
namespace norvale::ticket_texts {

// Badges
inline QString sourceTenant() {
  return QCoreApplication::translate("ticket_texts", "Tenant");
}
inline QString sourceAutomatic() {
  return QCoreApplication::translate("ticket_texts", "Automatic");
}
inline QString sourceUnknown() {
  return QCoreApplication::translate("ticket_texts", "Unknown");
}
// "same fault: 3 networks", under a subject and among the detail's badges.
inline QString sameFault(int networks) {
  // The count goes through translate() rather than arg() so that a catalogue can choose the plural
  // form its language needs for the number; nullptr leaves out the note that would tell equal
  // source texts apart.
  return QCoreApplication::translate("ticket_texts", "same fault: %n networks", nullptr, networks);
}

// Detail
inline QString factNetwork() {
  return QCoreApplication::translate("ticket_texts", "Network");
}
inline QString factTopic() {
  return QCoreApplication::translate("ticket_texts", "Topic");
}
inline QString factGroup() {
  return QCoreApplication::translate("ticket_texts", "Group");
}
inline QString factAssignedTo() {
  return QCoreApplication::translate("ticket_texts", "Assigned to");
}
inline QString factOpened() {
  // The label alone: openedBy() or openedAutomatically() words the value that follows, so neither
  // repeats "Opened".
  return QCoreApplication::translate("ticket_texts", "Opened");
}
inline QString factUpdated() {
  return QCoreApplication::translate("ticket_texts", "Updated");
}
inline QString factClosed() {
  return QCoreApplication::translate("ticket_texts", "Closed");
}
inline QString factIncident() {
  return QCoreApplication::translate("ticket_texts", "Incident");
}
inline QString notRoutedYet() {
  return QCoreApplication::translate("ticket_texts", "Not routed yet");
}
// When and by whom a ticket was opened: "5 Mar 2026 09:07 by dana".
inline QString openedBy(const QString &when, const QString &who) {
  // One arg() call with both values fills both markers in a single pass. With chained calls, a
  // "%2" inside the first value would be taken for a marker and replaced by the second.
  return QCoreApplication::translate("ticket_texts", "%1 by %2").arg(when, who);
}
inline QString openedAutomatically(const QString &when) {
  // A sentence with a key of its own, not openedBy() with a fixed name, so a translation can word
  // the automatic case freely.
  return QCoreApplication::translate("ticket_texts", "%1 by Morvel (automatic)").arg(when);
}
inline QString resolutionCaption() {
  return QCoreApplication::translate("ticket_texts", "Resolution (the tenant sees this)");
}
inline QString readOnly() {
  return QCoreApplication::translate("ticket_texts", "Read only: your role may not change tickets.");
}
inline QString timeline() {
  return QCoreApplication::translate("ticket_texts", "Timeline");
}
inline QString noEventsYet() {
  return QCoreApplication::translate("ticket_texts", "No events yet.");
}
inline QString internalMark() {
  return QCoreApplication::translate("ticket_texts", "Internal, not shown to the tenant");
}
// Under the first part of a text too long to lay out at once (a description, a note).
inline QString showWholeText() {
  return QCoreApplication::translate("ticket_texts", "Show the whole text");
}
inline QString closeTicket() {
  return QCoreApplication::translate("ticket_texts", "Close ticket");
}

// Action bar and sheets
inline QString routeButton() {
  // The ellipsis is one character and part of the key; three dots typed in its place would miss
  // the translation.
  return QCoreApplication::translate("ticket_texts", "Route…");
}
inline QString setStateButton() {
  return QCoreApplication::translate("ticket_texts", "Set state…");
}
inline QString addNoteButton() {
  return QCoreApplication::translate("ticket_texts", "Add note");
}
inline QString internalKind() {
  return QCoreApplication::translate("ticket_texts", "Internal");
}
inline QString tenantKind() {
  return QCoreApplication::translate("ticket_texts", "To tenant");
}
inline QString internalPlaceholder() {
  // Tells who will read the note before a word is typed. It belongs with internalKind(), as
  // tenantPlaceholder() belongs with tenantKind(); mixing the pairs would mislead the writer about
  // who sees the text.
  return QCoreApplication::translate("ticket_texts", "Internal note (stays at Morvel)");
}
inline QString tenantPlaceholder() {
  return QCoreApplication::translate("ticket_texts", "Note to the tenant (they will read it)");
}
inline QString tenantCaption() {
  return QCoreApplication::translate("ticket_texts", "The tenant will see this note, from \"Morvel\".");
}
inline QString routed() {
  // Worded as done, like the three texts after it, so it is true only once the change has been
  // applied.
  return QCoreApplication::translate("ticket_texts", "Routed.");
}
inline QString stateChanged() {
  return QCoreApplication::translate("ticket_texts", "State changed.");
}
inline QString internalNoteAdded() {
  return QCoreApplication::translate("ticket_texts", "Internal note added.");
}
inline QString noteSent() {
  return QCoreApplication::translate("ticket_texts", "Note sent to the tenant.");
}

inline QString cancel() {
  // TicketSheet puts this on the secondary button of every sheet built on it, so the wording has
  // to suit them all.
  return QCoreApplication::translate("ticket_texts", "Cancel");
}
// Has the shape of TicketSheet::TitleText, a plain function pointer, so it must keep its single
// parameter and cannot become a capturing lambda. TicketSheet calls it again on each refresh, with
// an empty id while no ticket is selected.
inline QString routeTitle(const QString &id) {
  return QCoreApplication::translate("ticket_texts", "Route ticket %1").arg(id);
}
inline QString routeSubtitle() {
  // Announces a side effect of routing but does not cause it; the sentence has to change if
  // routing stops doing this.
  return QCoreApplication::translate("ticket_texts", "A new ticket becomes Acknowledged.");
}
inline QString routeSubmit() {
  return QCoreApplication::translate("ticket_texts", "Route");
}
inline QString groupLabel() {
  // Same context and source text as factGroup(), so both share one catalogue entry. Translating
  // them differently would take a disambiguation argument here or there.
  return QCoreApplication::translate("ticket_texts", "Group");
}
inline QString chooseGroup() {
  return QCoreApplication::translate("ticket_texts", "Choose a group");
}
inline QString personLabel() {
  return QCoreApplication::translate("ticket_texts", "Person");
}
inline QString optional() {
  return QCoreApplication::translate("ticket_texts", "Optional");
}
inline QString noteLabel() {
  return QCoreApplication::translate("ticket_texts", "Note");
}
inline QString optionalInternal() {
  return QCoreApplication::translate("ticket_texts", "Optional, internal");
}

// The counterpart of routeTitle(), with the same signature for the same reason: "T1" gives "Set
// state of T1".
inline QString stateTitle(const QString &id) {
  return QCoreApplication::translate("ticket_texts", "Set state of %1").arg(id);
}
inline QString stateSubmit() {
  return QCoreApplication::translate("ticket_texts", "Save");
}
inline QString stateLabelText() {
  return QCoreApplication::translate("ticket_texts", "State");
}
inline QString resolutionLabel() {
  return QCoreApplication::translate("ticket_texts", "Resolution");
}
inline QString resolvedHint() {
  // Kept apart from notResolvedHint() because the question turns on the outcome: how it was
  // resolved, or why it could not be.
  return QCoreApplication::translate("ticket_texts", "Required: how it was resolved");
}
inline QString notResolvedHint() {
  return QCoreApplication::translate("ticket_texts", "Required: why it could not be resolved");
}
// The tenant's words are joined in as they are, never used as a format.
inline QString preview(const QString &shown) {
  // arg() looks for markers in the translated sentence only, so preview("100%1") ends in "100%1"
  // unchanged. A further arg() on the result would replace that marker in the tenant's words.
  return QCoreApplication::translate("ticket_texts", "The tenant will see: %1").arg(shown);
}
inline QString previewEmpty() {
  // A text of its own, since preview() with an empty string would stop after the colon.
  return QCoreApplication::translate("ticket_texts", "The tenant will see: (nothing yet)");
}

// Names for assistive technology where a control shows no words of its own.
inline QString noteKindName() {
  return QCoreApplication::translate("ticket_texts", "Note kind");
}
inline QString noteFieldName() {
  // Shares its catalogue entry with noteLabel(), which has the same source text and context.
  return QCoreApplication::translate("ticket_texts", "Note");
}

} // namespace norvale::ticket_texts
