#pragma once

#include <QString>

// The words of the signed-in desk's frame: the sidebar, its footer and the menu bar.
namespace norvale::shell_texts {

// The shell
inline QString livePaused() {
  return QStringLiteral("Live updates paused. Reconnecting; what is shown may be out of date.");
}
inline QString cannotLoadTickets() {
  return QStringLiteral("Cannot load tickets: ");
}
inline QString live() {
  return QStringLiteral("Live");
}
inline QString offline() {
  return QStringLiteral("Offline");
}
inline QString reconnecting() {
  return QStringLiteral("Reconnecting");
}
inline QString connecting() {
  return QStringLiteral("Connecting");
}
inline QString viewerReadOnly() {
  return QStringLiteral("Viewer (read only)");
}

// The menu bar
inline QString editMenu() {
  return QStringLiteral("Edit");
}
inline QString viewMenu() {
  return QStringLiteral("View");
}
inline QString windowMenu() {
  return QStringLiteral("Window");
}
inline QString aboutItem() {
  return QStringLiteral("About Norvale");
}
inline QString signOutItem() {
  return QStringLiteral("Sign Out");
}
inline QString quitItem() {
  return QStringLiteral("Quit Norvale");
}
inline QString findItem() {
  return QStringLiteral("Find");
}
inline QString hideSidebar() {
  return QStringLiteral("Hide Sidebar");
}
inline QString showSidebar() {
  return QStringLiteral("Show Sidebar");
}
inline QString reload() {
  return QStringLiteral("Reload");
}
inline QString enterFullScreen() {
  return QStringLiteral("Enter Full Screen");
}
inline QString exitFullScreen() {
  return QStringLiteral("Exit Full Screen");
}
inline QString minimize() {
  return QStringLiteral("Minimize");
}
inline QString zoom() {
  return QStringLiteral("Zoom");
}
inline QString bringAllToFront() {
  return QStringLiteral("Bring All to Front");
}
inline QString notifyNewTickets() {
  return QStringLiteral("Notify Me of New Tickets");
}
inline QString markAllAsRead() {
  return QStringLiteral("Mark All as Read");
}

// Desktop notifications
inline QString newTicket(const QString &id) {
  return QStringLiteral("New ticket ") + id;
}
inline QString routedTo(const QString &id, const QString &group) {
  return id + QStringLiteral(" routed to ") + group;
}
inline QString newTickets(int count) {
  return QString::number(count) + QStringLiteral(" new tickets");
}

} // namespace norvale::shell_texts
