#pragma once

#include <QString>

namespace norvale::desk_texts {

// The store's own words for refused changes; everything else it shows is the service's message.
inline QString openTicketFirst() {
  return QStringLiteral("Open a ticket first.");
}
inline QString waitForLastChange() {
  return QStringLiteral("Wait for the last change to finish.");
}
inline QString changedMeanwhile() {
  return QStringLiteral("Someone else changed this ticket while you were working. It has been reloaded; "
                        "check it and try again.");
}
inline QString mayNotChange() {
  return QStringLiteral("Your account may read tickets but not change them (the dispatcher role is needed).");
}
inline QString chooseGroup() {
  return QStringLiteral("Choose the group to route to.");
}
inline QString writeNoteFirst() {
  return QStringLiteral("Write the note first.");
}
inline QString notRouted() {
  return QStringLiteral("Not routed");
}

} // namespace norvale::desk_texts
