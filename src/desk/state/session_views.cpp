/*
 * Reacts to the controller's changed() by comparing its workspace with the one last followed, and
 * rebuilds the views only when that differs; the constructor runs the same step once for a session
 * already open.
 */
#include "desk/state/session_views.h"

#include "desk/state/session_controller.h"
#include "desk/state/workspace.h"

namespace norvale {

SessionViews::SessionViews(SessionController *session, QString dataFolder, std::shared_ptr<Clock> clock,
                           QObject *parent)
    : QObject(parent), session_(session), dataFolder_(std::move(dataFolder)), clock_(std::move(clock)) {
  connect(session_, &SessionController::changed, this, &SessionViews::onSession);
  onSession();
}

SessionViews::~SessionViews() = default;

void SessionViews::onSession() {
  Workspace *now = session_ && session_->user() ? session_->workspace() : nullptr;
  // workspace_ becomes null by itself when the workspace is destroyed, so the pointers can match
  // while current_ still holds the old views; the second test catches that.
  if (now == workspace_ && (now != nullptr) == (current_ != nullptr)) {
    return;
  }
  workspace_ = now;
  current_.reset();
  if (now) {
    const QString user = now->user().username;
    const QString desk = SessionController::deskEndpoint().toString();
    const bool kept = !dataFolder_.isEmpty();
    current_ = std::make_unique<DeskViews>(
        now->store(), kept ? SavedViews::fileFor(dataFolder_, user, desk) : QString(),
        kept ? RecentEntries::fileFor(dataFolder_, user, desk) : QString(), clock_);
  }
  Q_EMIT replaced();
}

} // namespace norvale
