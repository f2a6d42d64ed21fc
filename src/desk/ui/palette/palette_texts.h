#pragma once

#include <QString>

// The words of the palette ("Go to…") and of the saved views.
namespace norvale::palette_texts {

// The menu bar
inline QString goTo() {
  return QStringLiteral("Go to…");
}
inline QString saveView() {
  return QStringLiteral("Save View…");
}
inline QString undoDeleteView() {
  return QStringLiteral("Undo Delete View");
}

// The palette; the commands of the open ticket's action bar
inline QString routeCommand() {
  return QStringLiteral("Route…");
}
inline QString setStateCommand() {
  return QStringLiteral("Set State…");
}
inline QString addNoteCommand() {
  return QStringLiteral("Add Note…");
}
inline QString fieldPlaceholder() {
  return QStringLiteral("Command, ticket id, group, network or view");
}
inline QString fieldName() {
  return QStringLiteral("Go to");
}
inline QString resultsName() {
  return QStringLiteral("Results");
}
inline QString searchingTickets() {
  return QStringLiteral("Searching tickets…");
}
inline QString noMatches() {
  return QStringLiteral("Nothing matches.");
}
inline QString kindCommand() {
  return QStringLiteral("Command");
}
inline QString kindTicket() {
  return QStringLiteral("Ticket");
}
inline QString kindGroup() {
  return QStringLiteral("Group");
}
inline QString kindNetwork() {
  return QStringLiteral("Network");
}
inline QString kindView() {
  return QStringLiteral("View");
}

// Saved views
inline QString viewsHeading() {
  return QStringLiteral("Views");
}
inline QString saveViewTitle() {
  return QStringLiteral("Save View");
}
inline QString saveViewSubtitle() {
  return QStringLiteral("Keeps the inbox's filters, search and sort under a name.");
}
inline QString renameViewTitle() {
  return QStringLiteral("Rename View");
}
inline QString nameLabel() {
  return QStringLiteral("Name");
}
inline QString save() {
  return QStringLiteral("Save");
}
inline QString rename() {
  return QStringLiteral("Rename");
}
inline QString cancel() {
  return QStringLiteral("Cancel");
}
inline QString deleteView() {
  return QStringLiteral("Delete");
}
inline QString undo() {
  return QStringLiteral("Undo");
}
inline QString nameMissing() {
  return QStringLiteral("Give the view a name.");
}
inline QString nameTooLong() {
  return QStringLiteral("A view's name has at most 80 characters.");
}
inline QString tooManyViews() {
  return QStringLiteral("There are 100 views already. Delete one first.");
}
inline QString nameTaken() {
  return QStringLiteral("Another view has this name.");
}
inline QString viewDeleted(const QString &name) {
  return QStringLiteral("Deleted the view “") + name + QStringLiteral("”.");
}

} // namespace norvale::palette_texts
