#pragma once

#include "desk/api/desk_api_factory.h"
#include "desk/ui/start/desk_app.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace norvale {

class IdentitySignIn;
class KeychainSessionStore;

// The parts that start-up puts together. The defaults are this build's: the CA asset, the identity
// and desk services of the build's settings, the saved session in the registered secure store.
struct AppParts {
  std::function<QCoro::Task<QByteArray>()> loadCa;
  std::function<std::shared_ptr<IdentitySignIn>(const QByteArray &ca)> identity;
  std::function<DeskApiFactory(const QByteArray &ca)> deskApis;
  std::function<std::shared_ptr<KeychainSessionStore>()> sessionStore;
  std::shared_ptr<Clock> clock;
  // What the desk shows and keeps outside its window; none: nothing leaves the process.
  std::function<DesktopParts()> desktop;

  static AppParts ofThisBuild();
};

// The content of the main window. It runs start-up: loads the CA certificate, then makes the
// identity client, the saved-session store, the desk API factory and the session controller, once
// each for the process, and mounts the app root. A CA that cannot be loaded (missing, empty, not a
// certificate) shows the damaged-copy screen instead, and nothing is ever sent anywhere.
class StartupLoader : public QWidget {
  Q_OBJECT

public:
  explicit StartupLoader(AppParts parts = AppParts::ofThisBuild(), QWidget *parent = nullptr);

  // The app root once mounted; null before, and for good when start-up failed.
  DeskApp *app() const { return app_; }
  // The page shown now: the app root, the damaged-copy screen, or null while the CA loads.
  QWidget *page() const { return page_; }

Q_SIGNALS:
  // Start-up is over: the app root or the damaged-copy screen fills the window.
  void mounted();

private:
  static QCoro::Task<> run(QPointer<StartupLoader> self, AppParts parts);
  void mount(QWidget *page);

  QPointer<DeskApp> app_;
  QPointer<QWidget> page_;
};

} // namespace norvale
