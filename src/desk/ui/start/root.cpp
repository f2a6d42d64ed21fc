/*
 * Swaps one child widget for another when the session controller's state calls for a different
 * screen. The constructor mounts the first choice; after that each changed signal runs refresh,
 * which asks choose again and either keeps the current widget or replaces it through make. Nobody
 * tells this class which screen to show: that follows from the controller alone.
 */
#include "desk/ui/start/root.h"

#include "desk/state/session_controller.h"
#include "desk/ui/shell/shell.h"
#include "desk/ui/start/login_screen.h"
#include "desk/ui/start/start_texts.h"
#include "desk/ui/start/unreachable.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_scaffold.h"

#include <QVBoxLayout>

namespace norvale {

Root::Screen Root::choose(const SessionController &session) {
  // Busy comes first, so a retry shows the placeholder even if the error of an earlier restore is
  // still set.
  if (session.busy()) {
    return Screen::restoring;
  }
  if (session.workspace() && session.user()) {
    return Screen::shell;
  }
  if (session.restoreError()) {
    return Screen::unreachable;
  }
  return Screen::signIn;
}

Root::Root(DeskContext context, QWidget *parent) : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("root"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  connect(context_.session, &SessionController::changed, this, &Root::refresh);
  screen_ = choose(*context_.session);
  current_ = make(screen_);
  layout->addWidget(current_);
}

void Root::refresh() {
  const Screen next = choose(*context_.session);
  // current_ becomes null when its widget is destroyed elsewhere; the same choice is then made
  // anew.
  if (next == screen_ && current_) {
    if (auto *unreachable = qobject_cast<Unreachable *>(current_)) {
      unreachable->refresh();
    }
    return;
  }
  screen_ = next;
  // The old screen may be the one whose button started this change: it goes once that is over.
  if (current_) {
    // Deletion waits for the event loop, so the old screen is hidden now and never stands beside
    // the new one.
    current_->hide();
    layout()->removeWidget(current_);
    current_->deleteLater();
  }
  current_ = make(next);
  layout()->addWidget(current_);
  current_->show();
}

QWidget *Root::make(Screen screen) {
  switch (screen) {
  case Screen::restoring: {
    auto *placeholder =
        new MorvelScaffold(new MorvelEmpty(start_texts::signingIn(), true), std::nullopt, this);
    placeholder->setObjectName(QStringLiteral("signing-in"));
    placeholder->setAccessibleName(start_texts::signingIn());
    return placeholder;
  }
  case Screen::shell:
    return new Shell(context_, this);
  case Screen::unreachable:
    return new Unreachable(context_.session, this);
  case Screen::signIn:
    return new LoginScreen(context_.session, this);
  }
  return nullptr;
}

} // namespace norvale
