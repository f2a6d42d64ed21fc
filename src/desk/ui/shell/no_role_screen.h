#pragma once

#include "kit/morvel_scaffold.h"

namespace norvale {

class SessionController;

// Shown in place of the desk when the signed-in account has no desk role: says so and offers
// sign-out.
class NoRoleScreen : public MorvelScaffold {
  Q_OBJECT

public:
  explicit NoRoleScreen(SessionController *session, QWidget *parent = nullptr);
};

} // namespace norvale
