#pragma once

#include "desk/state/announcement_pacer.h"
#include "desk/state/coalesced_call.h"
#include "desk/state/desk_preferences.h"
#include "desk/state/ticket_map.h"
#include "desk/state/unread_marks.h"
#include "platform/clock.h"
#include "platform/desktop_notifier.h"
#include "platform/launcher_badge.h"

#include <QObject>
#include <QPointer>
#include <QSettings>

#include <memory>

namespace norvale {

class Navigation;
class SessionController;
class Workspace;

// What the desk shows of itself on the desktop, outside its window, and what it keeps for the user.
// Nothing of it leaves the process unless given: the defaults notify nobody, show no badge and keep
// choices and seen tickets for the process only.
struct DesktopParts {
  std::unique_ptr<DesktopNotifier> notifier;
  std::unique_ptr<LauncherBadge> badge;
  // The user's settings; null keeps the choices for the process only.
  std::unique_ptr<QSettings> settings;
  // The folder of the app's data, where each user's seen tickets per desk are kept; empty keeps
  // them for the session only.
  QString dataFolder;
  // What paces the announcements, the badge and the writes of the marks.
  std::shared_ptr<Clock> clock = Clock::system();

  // This system's: its notifications, its launcher badge, the user's settings and data folder.
  static DesktopParts ofThisSystem();
};

// The desk on the desktop, for the life of the process, following the session controller from one
// signed-in workspace to the next:
// - new tickets are announced while the window is not the active one (a ticket the desk had not held
//   before arrives by push, or a ticket is routed to one of the user's groups, by someone else),
//   paced by AnnouncementPacer, unless the user turned announcements off; activating one brings the
//   window to the front and opens the ticket;
// - the launcher badge counts the desk's new tickets, updated kBadgeDelay after a change of the desk
//   for all the changes of that time (in a storm the store changes with every push, and each update
//   is a message on the bus that every dock handles);
// - the marks of changed tickets (UnreadMarks) of the signed-in user and this desk.
// The protocol knows no group members, so "the user's groups" are the groups named like one of the
// user's desk roles (by id or name), and a ticket assigned to the user counts as routed to them.
class DesktopPresence : public QObject {
  Q_OBJECT

public:
  static constexpr Clock::Duration kBadgeDelay = std::chrono::milliseconds(250);

  DesktopPresence(SessionController *session, Navigation *navigation, DesktopParts parts,
                  QObject *parent = nullptr);
  ~DesktopPresence() override;

  // The widget whose window is the app's main window (for whether it is active, and to raise it).
  void setAnchor(QWidget *anchor) { anchor_ = anchor; }

  DeskPreferences *preferences() const { return preferences_.get(); }
  // Where the user's data is kept; empty keeps it for the session only.
  const QString &dataFolder() const { return dataFolder_; }
  // The marks of the signed-in workspace; null while signed out.
  UnreadMarks *marks() const { return marks_.get(); }
  // Opens a ticket from a notification: the window to the front (with the desktop's activation
  // token of the click, when it gave one), the inbox, the ticket.
  void open(const QString &ticketId, const QString &activationToken = QString());

Q_SIGNALS:
  // marks() is another object now.
  void marksReplaced();

private:
  void onSession();
  void onPushed(const morvel::care::v1::Ticket &ticket, const TicketPtr &before);
  bool isNews(const morvel::care::v1::Ticket &ticket, const TicketPtr &before) const;
  bool windowActive() const;
  void showSummary(int count);
  void refreshBadge();

  QPointer<SessionController> session_;
  QPointer<Navigation> navigation_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::unique_ptr<LauncherBadge> badge_;
  std::unique_ptr<DeskPreferences> preferences_;
  QString dataFolder_;
  std::shared_ptr<Clock> clock_;
  AnnouncementPacer pacer_;
  CoalescedCall badgeRefresh_;
  QPointer<QWidget> anchor_;
  QPointer<Workspace> workspace_;
  std::unique_ptr<UnreadMarks> marks_;
};

} // namespace norvale
