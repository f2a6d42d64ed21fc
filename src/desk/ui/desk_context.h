#pragma once

namespace norvale {

class AppCommands;
class DesktopPresence;
class Navigation;
class SessionController;
class SessionViews;

// The app-wide objects that the app root hands to every view below it. They outlive every view.
struct DeskContext {
  SessionController *session = nullptr;
  Navigation *navigation = nullptr;
  AppCommands *commands = nullptr;
  // The desk on the desktop: announcements, launcher badge, marks of changes, the user's choices.
  DesktopPresence *desktop = nullptr;
  // The signed-in user's saved views and recent palette entries on this desk.
  SessionViews *views = nullptr;
};

} // namespace norvale
