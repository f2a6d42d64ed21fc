#pragma once

#include "kit/morvel_scaffold.h"

namespace norvale {

class MorvelLabel;
class SessionController;

// The screen after a restore that failed while the saved session may still be good (typically an
// unreachable desk): the reason, "Try again" (restore once more) and "Sign in again" (forget the
// saved session).
class Unreachable : public MorvelScaffold {
  Q_OBJECT

public:
  explicit Unreachable(SessionController *session, QWidget *parent = nullptr);

  // Shows the controller's current restore error.
  void refresh();

private:
  SessionController *session_;
  MorvelLabel *reason_;
};

} // namespace norvale
