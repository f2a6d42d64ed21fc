#pragma once

namespace norvale {

class AppCommands;
class DesktopPresence;
class Navigation;
class SessionController;

// The app-wide objects that the app root hands to every view below it. They outlive every view.
struct DeskContext {
  SessionController *session = nullptr;
  Navigation *navigation = nullptr;
  AppCommands *commands = nullptr;
  // The desk on the desktop: announcements, launcher badge, marks of changes, the user's choices.
  DesktopPresence *desktop = nullptr;
};

} // namespace norvale
