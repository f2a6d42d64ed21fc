#pragma once

#include "desk/state/desk_views.h"
#include "platform/clock.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace norvale {

class SessionController;
class Workspace;

// Follows the session controller from one signed-in workspace to the next and holds the saved
// views and recent palette entries of its user on this desk, read from the app's data folder
// (nothing is kept across runs without one). replaced() follows every change of current().
class SessionViews : public QObject {
  Q_OBJECT

public:
  SessionViews(SessionController *session, QString dataFolder, std::shared_ptr<Clock> clock = Clock::system(),
               QObject *parent = nullptr);
  ~SessionViews() override;

  // Those of the signed-in workspace; null while signed out.
  DeskViews *current() const { return current_.get(); }

Q_SIGNALS:
  void replaced();

private:
  void onSession();

  QPointer<SessionController> session_;
  QString dataFolder_;
  std::shared_ptr<Clock> clock_;
  QPointer<Workspace> workspace_;
  std::unique_ptr<DeskViews> current_;
};

} // namespace norvale
