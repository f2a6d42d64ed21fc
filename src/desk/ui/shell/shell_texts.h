#pragma once

#include <QCoreApplication>
#include <QString>

// The words of the signed-in desk's frame: the sidebar, its footer, the menu bar and the no-role
// screen shown in place of the desk.
namespace norvale::shell_texts {

// The shell
inline QString livePaused() {
  return QCoreApplication::translate("shell_texts",
                                     "Live updates paused. Reconnecting; what is shown may be out of date.");
}
// The service's message is joined in as it is, never used as a format.
inline QString cannotLoadTickets(const QString &error) {
  return QCoreApplication::translate("shell_texts", "Cannot load tickets: %1").arg(error);
}
inline QString live() {
  return QCoreApplication::translate("shell_texts", "Live");
}
inline QString offline() {
  return QCoreApplication::translate("shell_texts", "Offline");
}
inline QString reconnecting() {
  return QCoreApplication::translate("shell_texts", "Reconnecting");
}
inline QString connecting() {
  return QCoreApplication::translate("shell_texts", "Connecting");
}
inline QString viewerReadOnly() {
  return QCoreApplication::translate("shell_texts", "Viewer (read only)");
}

// The menu bar
inline QString editMenu() {
  return QCoreApplication::translate("shell_texts", "Edit");
}
inline QString viewMenu() {
  return QCoreApplication::translate("shell_texts", "View");
}
// The View menu's list of the inbox columns, to show or hide each by hand.
inline QString columnsMenu() {
  return QCoreApplication::translate("shell_texts", "Columns");
}
inline QString windowMenu() {
  return QCoreApplication::translate("shell_texts", "Window");
}
inline QString aboutItem() {
  return QCoreApplication::translate("shell_texts", "About Norvale");
}
inline QString signOutItem() {
  return QCoreApplication::translate("shell_texts", "Sign Out");
}
inline QString quitItem() {
  return QCoreApplication::translate("shell_texts", "Quit Norvale");
}
inline QString findItem() {
  return QCoreApplication::translate("shell_texts", "Find");
}
inline QString hideSidebar() {
  return QCoreApplication::translate("shell_texts", "Hide Sidebar");
}
inline QString showSidebar() {
  return QCoreApplication::translate("shell_texts", "Show Sidebar");
}
inline QString reload() {
  return QCoreApplication::translate("shell_texts", "Reload");
}
inline QString enterFullScreen() {
  return QCoreApplication::translate("shell_texts", "Enter Full Screen");
}
inline QString exitFullScreen() {
  return QCoreApplication::translate("shell_texts", "Exit Full Screen");
}
inline QString minimize() {
  return QCoreApplication::translate("shell_texts", "Minimize");
}
inline QString zoom() {
  return QCoreApplication::translate("shell_texts", "Zoom");
}
inline QString bringAllToFront() {
  return QCoreApplication::translate("shell_texts", "Bring All to Front");
}
inline QString notifyNewTickets() {
  return QCoreApplication::translate("shell_texts", "Notify Me of New Tickets");
}
inline QString markAllAsRead() {
  return QCoreApplication::translate("shell_texts", "Mark All as Read");
}

// The no-role screen, shown in place of the desk
inline QString noRoleTitle() {
  return QCoreApplication::translate("shell_texts", "No Norvale role");
}
inline QString noRoleText() {
  return QCoreApplication::translate(
      "shell_texts",
      "Your account has no Norvale role; ask an identity admin in Keyvane for dispatcher or viewer.");
}

} // namespace norvale::shell_texts
