/*
 * Looks up user-visible strings in one translation context, so callers name a text instead of
 * spelling it. Each function translates anew when it is called, while a widget keeps the string it
 * was given: text set before a translator is installed stays as it was. The English source text is
 * also the lookup key, so rewording one loses its existing translation until that is updated too.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// The words of the palette ("Go to…") and of the saved views.
namespace norvale::palette_texts {

// The menu bar
inline QString goTo() {
  // Context and source are spelled out as literals because Qt's lupdate collects them by reading
  // the code; a variable here would not be picked up.
  return QCoreApplication::translate("palette_texts", "Go to…");
}
inline QString saveView() {
  return QCoreApplication::translate("palette_texts", "Save View…");
}
inline QString undoDeleteView() {
  return QCoreApplication::translate("palette_texts", "Undo Delete View");
}

// The palette; the commands of the open ticket's action bar
inline QString routeCommand() {
  return QCoreApplication::translate("palette_texts", "Route…");
}
inline QString setStateCommand() {
  return QCoreApplication::translate("palette_texts", "Set State…");
}
inline QString addNoteCommand() {
  return QCoreApplication::translate("palette_texts", "Add Note…");
}
inline QString fieldPlaceholder() {
  return QCoreApplication::translate("palette_texts", "Command, ticket id, group, network or view");
}
inline QString fieldName() {
  return QCoreApplication::translate("palette_texts", "Go to");
}
inline QString resultsName() {
  return QCoreApplication::translate("palette_texts", "Results");
}
inline QString searchingTickets() {
  return QCoreApplication::translate("palette_texts", "Searching tickets…");
}
inline QString noMatches() {
  return QCoreApplication::translate("palette_texts", "Nothing matches.");
}
inline QString kindCommand() {
  return QCoreApplication::translate("palette_texts", "Command");
}
inline QString kindTicket() {
  return QCoreApplication::translate("palette_texts", "Ticket");
}
inline QString kindGroup() {
  return QCoreApplication::translate("palette_texts", "Group");
}
inline QString kindNetwork() {
  return QCoreApplication::translate("palette_texts", "Network");
}
inline QString kindView() {
  return QCoreApplication::translate("palette_texts", "View");
}

// Saved views
inline QString viewsHeading() {
  return QCoreApplication::translate("palette_texts", "Views");
}
// Differs from saveView() only in the ellipsis, yet the two are separate keys and need a
// translation each.
inline QString saveViewTitle() {
  return QCoreApplication::translate("palette_texts", "Save View");
}
inline QString saveViewSubtitle() {
  return QCoreApplication::translate("palette_texts",
                                     "Keeps the inbox's filters, search and sort under a name.");
}
inline QString renameViewTitle() {
  return QCoreApplication::translate("palette_texts", "Rename View");
}
inline QString nameLabel() {
  return QCoreApplication::translate("palette_texts", "Name");
}
inline QString save() {
  return QCoreApplication::translate("palette_texts", "Save");
}
inline QString rename() {
  return QCoreApplication::translate("palette_texts", "Rename");
}
inline QString cancel() {
  return QCoreApplication::translate("palette_texts", "Cancel");
}
inline QString deleteView() {
  return QCoreApplication::translate("palette_texts", "Delete");
}
inline QString undo() {
  return QCoreApplication::translate("palette_texts", "Undo");
}
inline QString nameMissing() {
  return QCoreApplication::translate("palette_texts", "Give the view a name.");
}
// The 80 is part of the sentence and not read from the check behind Refusal::nameTooLong, so a new
// limit needs a new text and new translations.
inline QString nameTooLong() {
  return QCoreApplication::translate("palette_texts", "A view's name has at most 80 characters.");
}
// The 100 is fixed in the sentence in the same way.
inline QString tooManyViews() {
  return QCoreApplication::translate("palette_texts", "There are 100 views already. Delete one first.");
}
inline QString nameTaken() {
  return QCoreApplication::translate("palette_texts", "Another view has this name.");
}
// The name fills the one placeholder: "Mine" gives Deleted the view “Mine”. A translation has to
// keep %1, or the name is lost.
inline QString viewDeleted(const QString &name) {
  return QCoreApplication::translate("palette_texts", "Deleted the view “%1”.").arg(name);
}

} // namespace norvale::palette_texts
