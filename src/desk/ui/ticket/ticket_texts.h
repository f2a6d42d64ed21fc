#pragma once

#include <QString>

// The words of a ticket: its badges, the detail, the action bar and its two sheets.
// (The store's refusals are its own, in desk/state/desk_texts.h.)
namespace norvale::ticket_texts {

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

// Detail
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
inline QString openedBy() {
  return QStringLiteral(" by ");
}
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
// Under the first part of a text too long to lay out at once (a description, a note).
inline QString showWholeText() {
  return QStringLiteral("Show the whole text");
}
inline QString closeTicket() {
  return QStringLiteral("Close ticket");
}

// Action bar and sheets
inline QString routeButton() {
  return QStringLiteral("Route…");
}
inline QString setStateButton() {
  return QStringLiteral("Set state…");
}
inline QString addNoteButton() {
  return QStringLiteral("Add note");
}
inline QString internalKind() {
  return QStringLiteral("Internal");
}
inline QString tenantKind() {
  return QStringLiteral("To tenant");
}
inline QString internalPlaceholder() {
  return QStringLiteral("Internal note (stays at Morvel)");
}
inline QString tenantPlaceholder() {
  return QStringLiteral("Note to the tenant (they will read it)");
}
inline QString tenantCaption() {
  return QStringLiteral("The tenant will see this note, from \"Morvel\".");
}
inline QString routed() {
  return QStringLiteral("Routed.");
}
inline QString stateChanged() {
  return QStringLiteral("State changed.");
}
inline QString internalNoteAdded() {
  return QStringLiteral("Internal note added.");
}
inline QString noteSent() {
  return QStringLiteral("Note sent to the tenant.");
}

inline QString cancel() {
  return QStringLiteral("Cancel");
}
inline QString routeTitle() {
  return QStringLiteral("Route ticket ");
}
inline QString routeSubtitle() {
  return QStringLiteral("A new ticket becomes Acknowledged.");
}
inline QString routeSubmit() {
  return QStringLiteral("Route");
}
inline QString groupLabel() {
  return QStringLiteral("Group");
}
inline QString chooseGroup() {
  return QStringLiteral("Choose a group");
}
inline QString personLabel() {
  return QStringLiteral("Person");
}
inline QString optional() {
  return QStringLiteral("Optional");
}
inline QString noteLabel() {
  return QStringLiteral("Note");
}
inline QString optionalInternal() {
  return QStringLiteral("Optional, internal");
}

inline QString stateTitle() {
  return QStringLiteral("Set state of ");
}
inline QString stateSubmit() {
  return QStringLiteral("Save");
}
inline QString stateLabelText() {
  return QStringLiteral("State");
}
inline QString resolutionLabel() {
  return QStringLiteral("Resolution");
}
inline QString resolvedHint() {
  return QStringLiteral("Required: how it was resolved");
}
inline QString notResolvedHint() {
  return QStringLiteral("Required: why it could not be resolved");
}
inline QString previewPrefix() {
  return QStringLiteral("The tenant will see: ");
}
inline QString previewEmpty() {
  return previewPrefix() + QStringLiteral("(nothing yet)");
}

// Names for assistive technology where a control shows no words of its own.
inline QString noteKindName() {
  return QStringLiteral("Note kind");
}
inline QString noteFieldName() {
  return QStringLiteral("Note");
}

} // namespace norvale::ticket_texts
