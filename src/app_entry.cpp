#include "app_entry.h"

#include "desk/state/keychain_session_store.h"
#include "desk/ui/first_paint_probe.h"
#include "desk/ui/start/startup_loader.h"
#include "desk/ui/ui_language.h"
#include "platform/app_settings.h"
#include "platform/secure_store_qtkeychain.h"
#include "rpc/grpc_bridge.h"
#include "update/app_identity.h"
#include "update/helper_script.h"
#include "update/install_location.h"
#include "update/swap_journal.h"
#include "update/updater.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <memory>

namespace norvale {

namespace {

// When the launch check starts if the window has not been drawn by then.
constexpr std::chrono::seconds kLaunchCheckAtLatest(3);

// Where the saved-session store notes whether it holds a session. Settings without any entry are
// the first start of the app for this user, whose keychain holds no session of it: noted as none,
// so that the sign-in screen is drawn without asking the keychain. (An earlier build wrote the
// window's placement there at its first quit, so a user of it is asked for as before.)
std::shared_ptr<QSettings> savedSessionNotes() {
  std::shared_ptr<QSettings> notes = openAppSettings();
  if (notes->allKeys().isEmpty()) {
    notes->setValue(QLatin1String(KeychainSessionStore::kSavedNoteKey), false);
  }
  return notes;
}

} // namespace

QWidget *createAppView(QWidget *window) {
  // The language first: every text made from here on is in it.
  static const bool languageChosen = [] {
    UiLanguage::install();
    return true;
  }();
  Q_UNUSED(languageChosen)

  // The updater first, before any channel exists, so every call carries the app header and hands
  // its update hints to it. Its launch check brings up Qt Network, the TLS backend and OpenSSL's TLS
  // library, none of which the first screen shows: it starts once that screen is drawn, and runs in
  // the background; nothing below waits for it.
  if (!Updater::installed()) {
    Updater::install();
    afterFirstPaint(
        window,
        [] {
          if (Updater *updater = Updater::installed()) {
            updater->startLaunchCheck();
          }
        },
        kLaunchCheckAtLatest);
  }

  // Loads the CA, makes the identity client, the saved-session store and the session controller,
  // and mounts the app root (or the damaged-copy screen when the CA cannot be loaded).
  AppParts parts = AppParts::ofThisBuild();
  parts.sessionStore = [] { return std::make_shared<KeychainSessionStore>(savedSessionNotes()); };
  return new StartupLoader(std::move(parts), window);
}

void registerSecureStore() {
  SecureStore::registerStore(std::make_shared<QtKeychainSecureStore>());
}

std::optional<QString> executableAfterSwap(const QString &startedAs) {
  const std::optional<QString> app = appPathFromExecutable(startedAs);
  if (!app) {
    return std::nullopt;
  }
  const QString updateDirectory = updateDirFor(AppIdentity::current().bundleId);
  if (!SwapJournal::swapUnderWay(updateDirectory, *app)) {
    return std::nullopt;
  }
  // As long as the helper may wait for the app it replaces, and a minute for its copy.
  constexpr std::chrono::milliseconds kPoll(100);
  const std::chrono::milliseconds limit = kPoll * HelperScript::kWaitRounds + std::chrono::minutes(1);
  QElapsedTimer waited;
  waited.start();
  while (SwapJournal::swapUnderWay(updateDirectory, *app) && waited.elapsed() < limit.count()) {
    QThread::msleep(kPoll.count());
  }
  return *app + QStringLiteral("/Contents/MacOS/") + QFileInfo(startedAs).fileName();
}

void finishPendingCalls() {
  settleCalls(std::chrono::seconds(1));
}

} // namespace norvale
