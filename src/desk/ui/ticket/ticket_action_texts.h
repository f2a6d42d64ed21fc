/*
 * Holds user-visible words as small inline functions, so that several source files can include
 * them without defining them twice. Each call returns a QString by value, in most cases straight
 * from a literal. Texts that end in a blank are beginnings, to be followed by a value.
 */
#pragma once

#include <QString>

// The words of the action bar and its two sheets. (The store's refusals are its own, in
// desk/state/desk_messages.h.)
namespace norvale::actiontexts {

// The "…" marks a button that opens a sheet for more input; "Add note" has none because it acts at
// once.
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
// A placeholder gives way to typed words; a caption can stay in view beside them and keep the
// warning visible.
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
// The blank at the end belongs to the text: an id put after it reads "Route ticket 12".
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

// Ends in a blank for the same reason as routeTitle().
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
// Shared, so that the empty preview and one with text can begin alike. The blank at the end
// separates it from what follows.
inline QString previewPrefix() {
  return QStringLiteral("The tenant will see: ");
}
// Gives "The tenant will see: (nothing yet)".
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

} // namespace norvale::actiontexts
