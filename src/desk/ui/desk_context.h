#pragma once

namespace norvale {

class AppCommands;
class Navigation;
class SessionController;

// The app-wide objects that the app root hands to every view below it. They outlive every view.
struct DeskContext {
  SessionController *session = nullptr;
  Navigation *navigation = nullptr;
  AppCommands *commands = nullptr;
};

} // namespace norvale
