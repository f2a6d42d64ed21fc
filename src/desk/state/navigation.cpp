/*
 * Holds the shown section and the sidebar's visibility, and sends each change through notify(),
 * which emits changed() until dispose() has been called.
 */
#include "desk/state/navigation.h"

namespace norvale {

QString sectionId(Section section) {
  return section == Section::groups ? QStringLiteral("groups") : QStringLiteral("inbox");
}

Navigation::Navigation(QObject *parent) : QObject(parent) {}

void Navigation::go(Section section) {
  if (section == section_) {
    return;
  }
  section_ = section;
  notify();
}

void Navigation::toggleSidebar() {
  sidebarVisible_ = !sidebarVisible_;
  notify();
}

void Navigation::reset() {
  section_ = Section::inbox;
  sidebarVisible_ = true;
  notify();
}

void Navigation::dispose() {
  disposed_ = true;
  // Cuts the existing listeners; the flag set above also silences later ones, and reset() does not
  // lift it.
  disconnect(this, &Navigation::changed, nullptr, nullptr);
}

void Navigation::notify() {
  if (!disposed_) {
    Q_EMIT changed();
  }
}

} // namespace norvale
