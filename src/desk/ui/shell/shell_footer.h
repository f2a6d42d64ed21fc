#pragma once

#include "desk/state/watch_controller.h"
#include "desk/ui/desk_context.h"

#include <QPointer>
#include <QWidget>

namespace norvale {

class DeskStore;
class Workspace;
class MorvelLabel;
struct DeskUser;

// The foot of the sidebar: how the live watch is doing, who is signed in with what rights, and
// "Sign out".
class ShellFooter : public QWidget {
  Q_OBJECT

public:
  // The watch's state in words; the first that holds: live, stopped, paused, anything else.
  static QString statusText(WatchStatus status, bool paused);
  static bool statusIsGood(WatchStatus status, bool paused);
  // The user's roles (or the app's name when there are none) while they may change tickets,
  // otherwise that they may only read.
  static QString roleLine(const DeskUser &user, bool readOnly);

  ShellFooter(Workspace *workspace, DeskContext context, QWidget *parent = nullptr);

  // The colour of the status circle now.
  QColor statusColor() const;

private:
  void refreshStatus();
  void refreshRole();

  QPointer<Workspace> workspace_;
  QPointer<DeskStore> store_;
  QPointer<WatchController> watcher_;
  QWidget *dot_;
  MorvelLabel *status_;
  MorvelLabel *role_;
  bool liveReported_ = false;
};

} // namespace norvale
