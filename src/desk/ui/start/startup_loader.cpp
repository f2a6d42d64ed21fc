/*
 * Brings the app up behind an empty widget: the constructor starts a coroutine that waits for the
 * CA certificate, then creates the services and mounts one page. The certificate gates the rest,
 * because the identity and desk factories both take it. Unless the widget is gone by then, a load
 * that succeeds and one that fails both end in mount, which announces the page.
 */
#include "desk/ui/start/startup_loader.h"

#include "desk/api/pilot_ca.h"
#include "desk/state/detached.h"
#include "desk/state/keychain_session_store.h"
#include "desk/state/session_controller.h"
#include "desk/ui/start/damaged_copy_screen.h"
#include "desk/ui/start/desk_app.h"
#include "identity/identity_sign_in.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

#include <exception>

namespace norvale {

namespace {
Q_LOGGING_CATEGORY(lcStart, "norvale.desk.ui.start", QtWarningMsg)
} // namespace

AppParts AppParts::ofThisBuild() {
  return AppParts{
      [] { return loadPilotCa(); },
      [](const QByteArray &ca) { return IdentitySignIn::grpc(ca); },
      [](const QByteArray &ca) { return grpcDeskApiFactory(ca); },
      [] { return std::make_shared<KeychainSessionStore>(); },
      Clock::system(),
      &DesktopParts::ofThisSystem,
  };
}

StartupLoader::StartupLoader(AppParts parts, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("app-start"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The coroutine runs at once up to its first wait, so the layout that mount uses must already be
  // set.
  startDetached(run(QPointer<StartupLoader>(this), std::move(parts)));
}

// Static, with a guarded pointer, because the widget may be destroyed during the wait; parts is
// held by value so that loadCa outlives its task.
QCoro::Task<> StartupLoader::run(QPointer<StartupLoader> self, AppParts parts) {
  QByteArray ca;
  // Both handlers leave ca empty, so a load that throws takes the same branch as an empty
  // certificate.
  try {
    QCoro::Task<QByteArray> loading = parts.loadCa();
    ca = co_await std::move(loading);
  } catch (const std::exception &error) {
    qCWarning(lcStart) << "cannot load the CA certificate:" << error.what();
  } catch (...) {
    qCWarning(lcStart) << "cannot load the CA certificate";
  }
  if (!self) {
    co_return;
  }
  if (ca.isEmpty()) {
    // Empty roots would make the channels trust every certificate of the system: never go on.
    self->mount(wrapPage(new DamagedCopyScreen(), DeskContext{}));
    co_return;
  }
  std::shared_ptr<IdentitySignIn> identity = parts.identity(ca);
  std::shared_ptr<KeychainSessionStore> store = parts.sessionStore();
  DeskApiFactory deskApis = parts.deskApis(ca);
  auto session = std::make_unique<SessionController>(std::move(deskApis), std::move(identity),
                                                     std::move(store), parts.clock);
  auto *app = new DeskApp(std::move(session), parts.desktop ? parts.desktop() : DesktopParts{});
  // Set before mount, so that a slot on mounted already finds app().
  self->app_ = app;
  self->mount(app);
}

void StartupLoader::mount(QWidget *page) {
  page_ = page;
  layout()->addWidget(page);
  page->show();
  Q_EMIT mounted();
}

} // namespace norvale
