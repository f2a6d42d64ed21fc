#pragma once

#include "desk/ui/desk_context.h"
#include "desk/ui/presence/desktop_presence.h"
#include "desk/ui/shell/menu_bar.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace norvale {

class AppCommands;
class DeskMenuBar;
class MorvelApp;
class Navigation;
class Root;
class SessionController;
class SessionViews;
class Workspace;

// The top-level view of the app, for the life of the process. It owns the session controller, the
// navigation and the command bus and hands them to every view below; it starts the restore of the
// saved session as soon as it exists, and resets the navigation whenever a signed-in workspace ends
// (not when the first one begins). Every page sits inside the update host and the menu bar.
class DeskApp : public QWidget {
  Q_OBJECT

public:
  explicit DeskApp(std::unique_ptr<SessionController> session, DesktopParts desktop = {},
                   QWidget *parent = nullptr);
  ~DeskApp() override;

  SessionController *session() const { return session_.get(); }
  Navigation *navigation() const { return navigation_.get(); }
  AppCommands *commands() const { return commands_.get(); }
  DesktopPresence *desktop() const { return desktop_.get(); }
  SessionViews *views() const { return views_.get(); }
  DeskContext context() const {
    return {session_.get(), navigation_.get(), commands_.get(), desktop_.get(), views_.get()};
  }

  MorvelApp *frame() const { return frame_; }
  Root *root() const { return root_; }
  DeskMenuBar *menuBar() const { return menuBar_; }

private:
  void onSession();

  std::unique_ptr<SessionController> session_;
  std::unique_ptr<Navigation> navigation_;
  std::unique_ptr<AppCommands> commands_;
  std::unique_ptr<DesktopPresence> desktop_;
  std::unique_ptr<SessionViews> views_;
  // The workspace seen at the last notification of the controller (compared, never used).
  QPointer<Workspace> lastWorkspace_;
  bool hadWorkspace_ = false;

  MorvelApp *frame_;
  Root *root_;
  QPointer<DeskMenuBar> menuBar_;
};

// Wraps a page of the app: the menu bar outermost, then the update host, then the page. With no
// page, an empty box stands in its place.
QWidget *wrapPage(QWidget *page, DeskContext context);

} // namespace norvale
